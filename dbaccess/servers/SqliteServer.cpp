/*
 * Turns SQLite result codes into the layer's error kinds and finds the file of a session's main
 * database.
 */
#include "dbaccess/servers/SqliteServer.h"

#include "dbaccess/Session.h"

namespace dbaccess {

ErrorKind SqliteErrorKind(long code) {
    using namespace sqlite_codes;
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ, 266 or 0x10A,
    // masks to 10, an I/O error.
    switch (code & 0xff) {
        case kFull: return ErrorKind::Full;
        case kReadOnly: return ErrorKind::ReadOnly;
        case kBusy:
        case kLocked: return ErrorKind::Timeout;
        case kInterrupt: return ErrorKind::Lost;
        case kNoMemory:
        case kIoError:
        case kCorrupt:
        case kCantOpen:
        case kNotADatabase: return ErrorKind::Broken;
        default: return ErrorKind::Refused;
    }
}

DatabaseIdentity SqliteIdentity(Session& session) {
    const std::unique_ptr<Cursor> cursor = session.query("PRAGMA database_list", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    // Column 1 holds the schema name and column 2 its file, so attached schemas are passed over.
    while (row.size() >= 3 && cursor->fetch(row))
        if (row[1].asString() == "main") return FileIdentity(row[2].asString());
    return {};
}

}  // namespace dbaccess
