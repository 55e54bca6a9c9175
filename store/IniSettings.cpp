/*
 * Reads an INI-style settings file once, in the constructor, into a map keyed by lowercased
 * section and key, and a set of the section names seen. Blank and comment lines are skipped,
 * values lose outer quotes and trailing comments, and the first value of a key wins. ReadString
 * then looks keys up without regard to case; Problem reports a read failure before a missing
 * section.
 */
#include "store/IniSettings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <system_error>

#include "support/LetterCase.h"

namespace {

constexpr const char* kBlanks = " \t";

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsQuoted(const std::string& value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// The value as the file means it: a quoted value is taken whole, between its outer quotes;
// in any other value a ";" after a blank starts a comment.
std::string ValueOf(const std::string& raw) {
    std::string value = Trim(raw);
    if (IsQuoted(value)) return value.substr(1, value.size() - 2);
    // Scanning starts at 1 because a ';' needs a blank before it: "abc ;x" gives abc, while "a;b"
    // stays whole.
    for (std::size_t i = 1; i < value.size(); ++i)
        if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            value = Trim(value.substr(0, i));
            break;
        }
    // Quotes are checked again after the comment goes: "'x y' ; c" gives x y.
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

std::string KeyOf(const std::string& section, const std::string& key) {
    // Lines are split on newlines, so no section or key holds one, and the joined key cannot
    // collide.
    return support::Lower(section) + '\n' + support::Lower(key);
}

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

// The whole file, or the reason it could not be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& content, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (stream) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0;) content.append(buffer, n);
        if (!std::ferror(stream.get())) return true;
    }
    // ENOENT gets its own message; any other errno is described by the system category.
    const int code = errno;
    error = code == ENOENT ? "settings file " + Quoted(file) + " not found"
                           : "cannot read settings file " + Quoted(file) + ": " + std::generic_category().message(code);
    return false;
}

}  // namespace

TIniSettings::TIniSettings(const std::filesystem::path& file) : file_(file) {
    std::string content;
    // On a read error the maps stay empty, so ReadString returns defaults and Problem reports the
    // error.
    if (!ReadWholeFile(file, content, readError_)) return;
    if (content.rfind("\xEF\xBB\xBF", 0) == 0)  // a byte order mark left by some editors
        content.erase(0, 3);

    std::istringstream lines(content);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text[0] == '[') {
            const auto close = text.find(']');
            if (close != std::string::npos) {
                // Keys before any header go under an empty section name; a line starting with '['
                // but lacking ']' is ignored and the previous section goes on.
                section = support::Lower(Trim(text.substr(1, close - 1)));
                sections_.insert(section);
            }
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        // A key repeated in a later block of the same section is dropped too.
        values_.emplace(KeyOf(section, Trim(text.substr(0, equals))),
                        ValueOf(text.substr(equals + 1)));  // the first value stays
    }
}

std::string TIniSettings::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
    auto found = values_.find(KeyOf(section, key));
    return found == values_.end() ? defaultValue : found->second;
}

std::string TIniSettings::Problem(const std::string& section) const {
    if (!readError_.empty()) return readError_;
    if (!sections_.contains(support::Lower(section)))
        return "settings file " + Quoted(file_) + " has no [" + section + "] section";
    return {};
}
