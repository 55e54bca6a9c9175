#pragma once
// The native MariaDB/MySQL engine's cursor: the rows of an executed prepared statement in the
// binary protocol, so every value arrives in its own type (doubles exact, blobs as bytes,
// date-times and times with their microseconds, zero dates as they are, bit values as their bits,
// unsigned 64-bit integers whole, as decimal text).
// Streamed, rows are read from the network as they are fetched and memory stays flat;
// buffered, the whole result is read first and the connection is free for other statements.

#include <mysql.h>

#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/mariadb/MariaDbCall.h"

namespace dbaccess {

class MariaDbCursor : public Cursor {
public:
    MariaDbCursor(StatementHandle stmt, ReadMode mode);

    const std::vector<ColumnInfo>& columns() const override { return info_; }
    std::string baseTable() const override { return baseTable_; }
    bool fetch(std::vector<Field>& fields) override;

private:
    struct Slot {
        std::vector<char> buffer;
        unsigned long length = 0;
        my_bool null = 0;
        my_bool error = 0;
        long long integer = 0;
        double real = 0;
        MYSQL_TIME time{};
    };
    void bindResults();
    void load(Field& field, size_t column);
    void readWhole(std::string& out, size_t column);

    StatementHandle stmt_;
    std::vector<ColumnInfo> info_;
    std::vector<enum_field_types> wire_;  // per column: the form its values are fetched in
    std::vector<bool> bitValues_;         // per column: a bit(n) column, fetched as its bytes
    std::string baseTable_;
    std::vector<Slot> slots_;
    std::vector<MYSQL_BIND> binds_;
    bool done_ = false;
    bool rebind_ = false;  // a buffer grew while the current row was read
};

}  // namespace dbaccess
