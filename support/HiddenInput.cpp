/*
 * Reads one line from the controlling terminal with echo cleared during the read. The saved
 * terminal settings are restored before the terminal is closed.
 */
#include "support/HiddenInput.h"

#include <termios.h>

#include <cstdio>

namespace support {

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
    FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal) return std::nullopt;
    std::fputs(prompt.c_str(), terminal);
    std::fflush(terminal);

    const int fd = fileno(terminal);
    termios saved{};
    // When the settings cannot be read, the line is read with echo on.
    const bool canHide = tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::string line;
    int c = std::fgetc(terminal);
    // Only input that ends before its first character gives nothing; characters ended by end of
    // input are returned.
    const bool ended = c == EOF;
    for (; c != EOF && c != '\n'; c = std::fgetc(terminal)) line += static_cast<char>(c);
    if (canHide) tcsetattr(fd, TCSAFLUSH, &saved);
    // Moves past the Enter that was not echoed.
    std::fputs("\n", terminal);
    std::fclose(terminal);
    if (ended) return std::nullopt;
    return line;
}

}  // namespace support
