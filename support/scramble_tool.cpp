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

namespace {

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

int main(int argc, char**) {
    if (argc != 1) {
        std::cerr << "usage: scramble-password  (the password is read from the terminal or standard input)\n";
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
