#include "cli/PasswordPrompt.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <termios.h>

namespace converter {

std::string ReadPassword(const char* environmentVariable, const std::string& prompt) {
    if (const char* value = std::getenv(environmentVariable)) return value;

    FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal)
        throw std::runtime_error(std::string("no terminal to ask for the password on; set ") + environmentVariable);
    std::fputs(prompt.c_str(), terminal);
    std::fflush(terminal);

    termios saved{};
    const int fd = fileno(terminal);
    const bool canHide = tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::string password;
    for (int c = std::fgetc(terminal); c != EOF && c != '\n'; c = std::fgetc(terminal)) password += static_cast<char>(c);
    if (canHide) tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputs("\n", terminal);
    std::fclose(terminal);
    return password;
}

}  // namespace converter
