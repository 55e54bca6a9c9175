#pragma once
// Settings read from an INI file, the way the kiosk keeps its credentials:
//
//   [Settings]
//   UserName=kiosk
//   UserPass="<scrambled password>"
//
// Section and key names match without regard to letter case; when a key appears twice in a
// section, the first value counts. Lines that begin with ";" or "#" are comments. Blanks
// around a value are dropped. A value enclosed in double or single quotes loses only that
// outer pair and keeps everything between verbatim: blanks at its ends, ";", "#" and quotes
// of either kind, so every scrambled password survives. In a value that is not quoted, a
// ";" after a blank starts a comment. The file is read once, when the object is made.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "store/Settings.h"

class TIniSettings : public TSettingsSource {
public:
    // A missing or unreadable file gives a source without values, and Problem says why;
    // a line that is neither a section, a key nor a comment is skipped.
    explicit TIniSettings(const std::filesystem::path& file);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const override;
    std::string Problem(const std::string& section) const override;

private:
    std::filesystem::path file_;
    std::string readError_;                      // why the file could not be read; empty when it was
    std::set<std::string> sections_;             // lower case
    std::map<std::string, std::string> values_;  // "section\nkey", both lower case
};
