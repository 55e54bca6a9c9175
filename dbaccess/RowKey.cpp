/*
 * Chooses the source columns that name a row and formats their values as "name=value" pairs joined
 * by commas.
 */
#include "dbaccess/RowKey.h"

#include "dbaccess/Names.h"

namespace dbaccess {

RowKey::RowKey(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns) {
    for (const std::string& key : keyColumns)
        for (std::size_t s = 0; s < source.size(); ++s)
            if (SameName(source[s].name, key)) {
                columns_.push_back(s);
                break;
            }
    // Falling back to the first column still names a row when no key column matches. An empty
    // source leaves no columns, and text then returns an empty string.
    if (columns_.empty() && !source.empty()) columns_.push_back(0);
}

std::string RowKey::text(const std::vector<Field>& sourceRow) const {
    std::string text;
    for (std::size_t s : columns_) {
        const Field& field = sourceRow[s];
        text += (text.empty() ? "" : ", ") + field.name() + "=" + (field.isNull() ? "NULL" : field.asString());
    }
    return text;
}

}  // namespace dbaccess
