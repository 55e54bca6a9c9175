#pragma once
// Where the store finds its credentials: any source that reads one text value by section,
// key and default (an INI file is the usual one).

#include <string>

class TSettingsSource {
public:
    virtual ~TSettingsSource() = default;

    // The value of key in section, or defaultValue when the source has none.
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const = 0;

    // Why the source has no values for section (its file is missing, unreadable, or lacks
    // the section), as a sentence for the log; empty when it has them.
    virtual std::string Problem(const std::string& section) const = 0;
};
