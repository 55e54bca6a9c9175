#pragma once
// The release of the converter and its tools, set once in the top CMakeLists.txt (project
// VERSION); every program's --version and the window's About line show it.

#include <string>

namespace support {

const char* Version();

// "PROGRAM VERSION", the first line of every program's --version.
std::string VersionLine(const std::string& program);

}  // namespace support
