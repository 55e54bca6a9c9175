// scramble-password: prints the stored form of a database password for the "UserPass" or
// "VizPassword" setting. The clear password is read from the terminal without echo (typed
// twice), or as the first line of standard input when that is not a terminal; never from
// the command line, where other users could see it.

#include <unistd.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/HiddenInput.h"
#include "support/PasswordScrambler.h"
#include "support/Version.h"

namespace {

const char* const kUsage =
    "Usage: scramble-password [--help | --version]\n"
    "Prints the stored form of a database password: the value of the UserPass (or VizPassword)\n"
    "setting of the kiosk's settings file. The password is read from the terminal without echo,\n"
    "typed twice, or as the first line of standard input when that is not a terminal; never from\n"
    "the command line, where other users could see it. It may hold printable ASCII characters only.\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the program's version\n"
    "\n"
    "Exit status:\n"
    "  0  the stored form was printed\n"
    "  1  no password was read, the two typed differ, or the password holds other characters\n"
    "  2  a wrong command line\n";

std::optional<std::string> ReadPassword() {
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        return std::getline(std::cin, line) ? std::optional(line) : std::nullopt;
    }
    const auto first = support::ReadHiddenLine("Password: ");
    const auto second = first ? support::ReadHiddenLine("Password again: ") : std::nullopt;
    if (second != first) {
        std::cerr << "The passwords differ.\n";
        return std::nullopt;
    }
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc == 2 ? argv[1] : "";
    if (option == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (option == "--version") {
        std::cout << support::VersionLine("scramble-password") << '\n';
        return 0;
    }
    if (argc != 1) {
        std::cerr << kUsage;
        return 2;
    }
    const auto password = ReadPassword();
    if (!password) return 1;
    try {
        std::cout << ScramblePassword(*password) << '\n';
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
