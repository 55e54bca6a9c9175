#include "support/Version.h"

namespace support {

// CONVERTER_VERSION is defined for this file alone, so a new version rebuilds one file.
const char* Version() { return CONVERTER_VERSION; }

std::string VersionLine(const std::string& program) { return program + " " + Version(); }

}  // namespace support
