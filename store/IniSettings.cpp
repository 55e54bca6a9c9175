#include "store/IniSettings.h"

#include <ini.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Unquoted(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string KeyOf(const std::string& section, const std::string& key) { return Lower(section) + '\n' + Lower(key); }

}  // namespace

TIniSettings::TIniSettings(const std::filesystem::path& file) {
    ini_parse(file.c_str(), &TIniSettings::OnValue, this);
}

int TIniSettings::OnValue(void* self, const char* section, const char* key, const char* value) {
    static_cast<TIniSettings*>(self)->values_.emplace(KeyOf(section, key), Unquoted(value));  // the first value stays
    return 1;
}

std::string TIniSettings::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
    auto found = values_.find(KeyOf(section, key));
    return found == values_.end() ? defaultValue : found->second;
}
