#pragma once
// Writes rows appended or edited through a query: an INSERT of the assigned columns (prepared
// once and reused while the same columns are assigned), or an UPDATE that names the row by
// its primary key or a unique index, else by its original values, and refuses to change no row or several.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Binding.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Field.h"
#include "dbaccess/InsertBatch.h"

namespace db {

struct StoredRow {
    std::vector<Field::Storage> values;
    std::vector<bool> nulls;
};

class RowWriter {
public:
    RowWriter(Connection& connection, std::string table);

    void insert(const std::vector<Field>& fields);
    // Queues an appended row for a batched write (writing the queue first when the assigned
    // columns differ from the queued rows'), and writes the queue.
    void queue(const std::vector<Field>& fields, std::int64_t sequence, std::vector<RefusedRow>& refused);
    void flush(std::vector<RefusedRow>& refused);
    std::size_t queuedRows() const { return batch_ ? batch_->rows() : 0; }
    std::size_t queuedBytes() const { return batch_ ? batch_->bytes() : 0; }
    void update(const std::vector<Field>& fields, const StoredRow& original);

private:
    std::string insertSql(const std::vector<Field>& fields, const std::vector<size_t>& columns) const;
    std::string whereClause(const std::vector<Field>& fields, const StoredRow& original,
                            std::vector<size_t>& keyColumns);
    void bindKeys(SQLHSTMT stmt, SQLUSMALLINT first, const std::vector<Field>& fields, const StoredRow& original,
                  const std::vector<size_t>& keyColumns, std::vector<ParamSlot>& slots);

    Connection& connection_;
    std::string table_;
    OdbcHandle insertStmt_;
    std::vector<size_t> insertColumns_;
    std::vector<ParamSlot> insertSlots_;
    std::optional<std::vector<std::string>> uniqueKey_;
    std::unique_ptr<InsertBatch> batch_;
    std::vector<size_t> batchColumns_;
};

}  // namespace db
