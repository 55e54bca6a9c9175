/*
 * Parses and builds connection strings. ParseConnectionString walks the key=value pairs separated
 * by ';'. Braced or double-quoted values go to ReadQuoted, which undoubles the closing character;
 * bare values run to the next ';' without trimming. Builders quote only the values that need it,
 * in QuoteOdbcValue's brace form. FindKey compares keys without regard to letter case and returns
 * the first match.
 */
#include "dbaccess/ConnectionString.h"

#include "dbaccess/Names.h"

namespace dbaccess {
namespace {

// Trims spaces and tabs only; an all-blank text gives empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Reads a value enclosed in `open`/`close` starting at text[pos] (the opening character);
// a doubled closing character stands for itself. Returns the position after the closing one.
size_t ReadQuoted(const std::string& text, size_t pos, char close, std::string& value) {
    // For example, "{a}}b}" gives a}b: the doubled brace adds one '}', and the single one ends the
    // value.
    for (size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != close) {
            value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == close) {
            value += close;
            ++i;
        } else {
            return i + 1;
        }
    }
    // An unterminated value takes the rest of the text.
    return text.size();
}

// Values without ODBC punctuation go bare: some drivers (SQLite's) do not strip braces.
std::string QuotedWhereNeeded(const std::string& value) {
    // "my db" goes bare, " x" and "a;b" go braced, and an empty value becomes {}.
    const bool needsQuotes = value.find_first_of("[]{}(),;?*=!@\"") != std::string::npos || value.empty() ||
                             value.front() == ' ' || value.back() == ' ';
    return needsQuotes ? QuoteOdbcValue(value) : value;
}

}  // namespace

KeyValues ParseConnectionString(const std::string& text) {
    KeyValues pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        // Text after the last '=' that holds no further '=' is dropped.
        if (eq == std::string::npos) break;
        std::string key = Trim(text.substr(pos, eq - pos));
        size_t valueStart = text.find_first_not_of(" \t", eq + 1);
        std::string value;
        if (valueStart != std::string::npos && (text[valueStart] == '{' || text[valueStart] == '"')) {
            pos = ReadQuoted(text, valueStart, text[valueStart] == '{' ? '}' : '"', value);
            // Anything between the closing quote and the next ';' is skipped.
            pos = text.find(';', pos);
            pos = pos == std::string::npos ? text.size() : pos + 1;
        } else {
            const size_t semi = text.find(';', eq + 1);
            const size_t end = semi == std::string::npos ? text.size() : semi;
            // A bare value keeps its blanks: "A= b ;" gives " b ".
            value = text.substr(eq + 1, end - eq - 1);
            pos = end + 1;
        }
        // Empty keys are dropped; duplicates are kept in order, and FindKey returns the first.
        if (!key.empty()) pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

std::string QuoteOdbcValue(const std::string& value) {
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        // "a}b" becomes "{a}}b}".
        if (c == '}') quoted += '}';
    }
    return quoted + "}";
}

std::string BuildOdbcString(const KeyValues& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) out += key + "=" + QuotedWhereNeeded(value) + ";";
    return out;
}

std::string SystemConnectionString(const std::string& dataSource, const KeyValues& extras) {
    std::string text =
        "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=" + QuotedWhereNeeded(dataSource);
    for (const auto& [key, value] : extras) text += ";" + key + "=" + QuotedWhereNeeded(value);
    return text;
}

std::string FindKey(const KeyValues& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (SameName(k, key)) return v;
    return {};
}

}  // namespace dbaccess
