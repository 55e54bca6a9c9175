#pragma once
// The fixed table lists of the two database types and the facts the copy run needs about
// each table: whether it is read in key windows, and the name its statements use.

#include <array>
#include <string>
#include <string_view>

namespace app {

// Database types, as the radio index of the main window gives them.
enum DatabaseType : int { kPictera = 0, kNorvak = 1 };

using TableList = std::array<std::string_view, 9>;

// The nine tables of a database type, in copy order. Throws std::invalid_argument for an
// unknown type.
const TableList& TableListFor(int type);
// The type's name as the window's radio group shows it ("Pictera", "Norvak").
std::string_view TypeName(int type);

// The key column of the batch tables and the width of one key window.
inline constexpr std::string_view kBatchKey = "capture_seq_nbr";
inline constexpr long long kKeyWindow = 500;

// Whether a (reduced) table name is read in key windows; exact, with case.
bool IsBatchTable(std::string_view name);

// A qualified list entry reduced to a bare name: while it holds a ".", it is replaced by its
// second "."-separated field ("db.cards" -> "cards", "a.b.c" -> "b", "a." -> "").
std::string ReduceTableName(std::string name);

}  // namespace app
