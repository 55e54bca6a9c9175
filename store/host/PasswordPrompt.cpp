#include "PasswordPrompt.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <termios.h>
#include <unistd.h>

std::string ReadHostPassword()
{
    if (const char* fromEnvironment = std::getenv("NORVAK_PASSWORD"))
        return fromEnvironment;
    if (!isatty(STDIN_FILENO))
        return {};

    std::cerr << "Password: " << std::flush;
    termios saved{};
    const bool echoOff = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (echoOff) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
    return password;
}
