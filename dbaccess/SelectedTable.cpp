#include "dbaccess/SelectedTable.h"

#include <cctype>
#include <vector>

#include "dbaccess/Names.h"

namespace dbaccess {
namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

// The statement's words at the outermost level, each a name (quoted names with their quotes),
// a keyword or a punctuation character; texts in quotes and everything in parentheses are left
// out, a parenthesis standing for them.
std::vector<std::string> OuterWords(const std::string& sql) {
    std::vector<std::string> words;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'') {  // a text, with '' for a quote inside it
            for (++i; i < sql.size(); ++i)
                if (sql[i] == '\'' && !(i + 1 < sql.size() && sql[i + 1] == '\''))
                    break;
                else if (sql[i] == '\'')
                    ++i;
            ++i;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            if (depth == 0 || (c == '(' && depth == 1)) words.emplace_back("(");
            ++i;
        } else {
            std::size_t end = i + 1;
            const char close = c == '"' ? '"' : c == '[' ? ']' : c == '`' ? '`' : '\0';
            if (close != '\0') {
                end = sql.find(close, i + 1);
                end = end == std::string::npos ? sql.size() : end + 1;
            } else if (IsNameChar(c)) {
                while (end < sql.size() && (IsNameChar(sql[end]) || sql[end] == '.')) ++end;
            }
            if (depth == 0) words.push_back(sql.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> keywords) {
    for (const char* keyword : keywords)
        if (SameName(word, keyword)) return true;
    return false;
}

}  // namespace

std::string SelectedTable(const std::string& sql) {
    const std::vector<std::string> words = OuterWords(sql);
    if (words.empty() || !SameName(words.front(), "select")) return {};
    std::size_t from = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (IsOneOf(words[i], {"union", "intersect", "except", "join"})) return {};
        if (from == 0 && SameName(words[i], "from")) from = i;
    }
    if (from == 0 || from + 1 >= words.size() || words[from + 1] == "(") return {};
    // After the table: nothing, an alias, then a clause; never a second table.
    std::size_t next = from + 2;
    const auto endsTable = [&](std::size_t i) {
        return i >= words.size() || IsOneOf(words[i], {"where", "order", "group", "having", "limit", "for", "option"});
    };
    if (!endsTable(next) && SameName(words[next], "as")) ++next;
    if (!endsTable(next) && IsNameChar(words[next].front())) ++next;
    return endsTable(next) ? words[from + 1] : std::string();
}

}  // namespace dbaccess
