#pragma once
// Settings read from an INI file. Section and key names match without regard to letter case;
// when a key appears twice in a section, the first value counts. Blanks around a value are
// dropped; a value enclosed in double or single quotes loses them, so a value that must keep
// a leading or trailing blank is written in quotes. A ";" after a blank starts a comment.
// The file is read once, when the object is made.

#include <filesystem>
#include <map>
#include <string>

#include "store/Settings.h"

class TIniSettings : public TSettingsSource {
public:
    // A missing or unreadable file gives a source without values; a syntax error in a line
    // skips that line only.
    explicit TIniSettings(const std::filesystem::path& file);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const override;

private:
    static int OnValue(void* self, const char* section, const char* key, const char* value);

    std::map<std::string, std::string> values_;  // "section\nkey", both lower case
};
