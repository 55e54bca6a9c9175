#pragma once
// Reading a secret typed at the terminal, with echo switched off, so that passwords never
// have to go on a command line where other users can see them.

#include <optional>
#include <string>

namespace support {

// Shows `prompt` on the controlling terminal and reads one line from it without echo.
// Nothing when there is no terminal or the input ends.
std::optional<std::string> ReadHiddenLine(const std::string& prompt);

}  // namespace support
