#pragma once
// The text that names a row of a bulk copy in an error line and the reject file:
// "capture_seq_nbr=700", "a=1, b=2", "id=NULL".

#include <cstddef>
#include <string>
#include <vector>

#include "dbaccess/Field.h"

namespace dbaccess {

class RowKey {
public:
    RowKey() = default;
    // The source columns named by `keyColumns` (letter case ignored), in that order; the first
    // source column when none of them is there.
    RowKey(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns);

    std::string text(const std::vector<Field>& sourceRow) const;

private:
    std::vector<std::size_t> columns_;
};

}  // namespace dbaccess
