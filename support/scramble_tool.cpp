// scramble-password: prints the stored form of a database password for the "UserPass" or
// "VizPassword" setting. The clear password is read from the terminal without echo (typed
// twice), or as the first line of standard input when that is not a terminal; never from
// the command line, where other users could see it.

#include "PasswordScrambler.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Reads one line from the terminal with echo switched off; nothing when input ends.
std::optional<std::string> PromptHidden(const char* prompt)
{
    std::cerr << prompt << std::flush;
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
    return read ? std::optional(line) : std::nullopt;
}

std::optional<std::string> ReadPassword()
{
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        return std::getline(std::cin, line) ? std::optional(line) : std::nullopt;
    }
    const auto first = PromptHidden("Password: ");
    const auto second = first ? PromptHidden("Password again: ") : std::nullopt;
    if (second != first) {
        std::cerr << "The passwords differ.\n";
        return std::nullopt;
    }
    return first;
}

}  // namespace

int main(int argc, char**)
{
    if (argc != 1) {
        std::cerr << "usage: scramble-password  (the password is read from the terminal or standard input)\n";
        return 2;
    }
    const auto password = ReadPassword();
    if (!password)
        return 1;
    try {
        std::cout << ScramblePassword(*password) << '\n';
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
