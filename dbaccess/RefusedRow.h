#pragma once
// A row the destination refused: the server's message and SQLSTATE, and the text that names
// the row by its key ("capture_seq_nbr=700", "a=1, b=2").

#include <string>

namespace db {

struct RefusedRow {
    std::string message;
    std::string sqlState;
    std::string key;
};

}  // namespace db
