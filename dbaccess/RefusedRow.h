#pragma once
// A row the destination refused: the server's message and SQLSTATE, the text that names the
// row by its key ("capture_seq_nbr=700", "a=1, b=2"), and the row's values, so that it can be
// mended and loaded again: the values written (the destination's columns that were assigned),
// or the source row's when one of its values could not be converted. A row written with a
// value cut to fit is an error too, though the row is in the destination: it is marked kept.

#include <string>
#include <vector>

#include "dbaccess/Field.h"

namespace dbaccess {

struct RefusedRow {
    std::string message;
    std::string sqlState;
    std::string key;
    std::vector<Field> values;
    bool kept = false;
};

}  // namespace dbaccess
