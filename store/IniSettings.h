#pragma once
// Settings read from an INI file. Section and key names match without regard to letter case;
// when a key appears twice in a section, the first value counts. The file is read once, when
// the object is made.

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

    // Whether the file could be read at all.
    bool loaded() const { return loaded_; }

private:
    static int OnValue(void* self, const char* section, const char* key, const char* value);

    std::map<std::string, std::string> values_;  // "section\nkey", both lower case
    bool loaded_ = false;
};
