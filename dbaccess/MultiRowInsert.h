#pragma once
// One INSERT that lists many rows: servers that run it faster than a parameter array of the
// same rows get appended rows this way.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace dbaccess {

// A statement holds at most this many markers (MariaDB's and PostgreSQL's limit).
constexpr std::size_t kMaxMarkers = 65535;

// "INSERT INTO t (a, b) VALUES (?, ?)" with its value group repeated `rows` times.
std::string MultiRowSql(const std::string& insertSql, std::size_t rows);

// Runs `write` on consecutive parts of `rows` (pointers to rows of values), each as many rows
// as one statement's markers take; false as soon as `write` returns false for a part.
template <class Rows, class Write>
bool WriteInStatementParts(const Rows& rows, Write&& write) {
    const std::size_t width = std::max<std::size_t>(rows.empty() ? 1 : rows.front()->size(), 1);
    const std::size_t perStatement = std::max<std::size_t>(kMaxMarkers / width, 1);
    for (std::size_t first = 0; first < rows.size(); first += perStatement) {
        const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
        const Rows part(begin, begin + static_cast<std::ptrdiff_t>(std::min(perStatement, rows.size() - first)));
        if (!write(part)) return false;
    }
    return true;
}

}  // namespace dbaccess
