#pragma once
// MariaDB and MySQL servers, whichever engine reaches them: what their error numbers mean, and
// what a fresh session asks of the server. A session is put in strict mode on the way, so that
// a value too long or a missing NOT NULL value is refused instead of cut or made up.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Error.h"
#include "dbaccess/Field.h"

namespace dbaccess {

class Session;

// Server errors (ER_...) and client errors (CR_...) the layer tells apart.
namespace mariadb_errors {
constexpr long kDiskFull = 1021;             // ER_DISK_FULL
constexpr long kOpenAsReadOnly = 1036;       // ER_OPEN_AS_READONLY
constexpr long kTableFull = 1114;            // ER_RECORD_FILE_FULL
constexpr long kTableAccessDenied = 1142;    // ER_TABLEACCESS_DENIED_ERROR: no INSERT privilege
constexpr long kLockWaitTimeout = 1205;      // ER_LOCK_WAIT_TIMEOUT
constexpr long kReadOnlyOption = 1290;       // ER_OPTION_PREVENTS_STATEMENT: --read-only
constexpr long kReadOnlyTransaction = 1792;  // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION
constexpr long kConnectionError = 2002;      // CR_CONNECTION_ERROR
constexpr long kHostError = 2003;            // CR_CONN_HOST_ERROR
constexpr long kServerGone = 2006;           // CR_SERVER_GONE_ERROR
constexpr long kServerLost = 2013;           // CR_SERVER_LOST (also a read or write timeout)
constexpr long kServerLostExtended = 2055;   // CR_SERVER_LOST_EXTENDED
constexpr long kNetRead = 5013;              // CR_ERR_NET_READ: the socket closed under a read
constexpr long kNetWrite = 5014;             // CR_ERR_NET_WRITE: the socket closed under a write
}  // namespace mariadb_errors

ErrorKind MariaDbErrorKind(long code);

// How a bit(n) column's values are held: as integers, or as decimal text where they may pass
// the signed 64-bit range.
FieldType BitColumnType(std::uint64_t bits);
// Stores a bit(n) value as the server sends it, its bytes with the highest first, as the number
// they make, in the form its column's type holds.
void StoreBitValue(std::string_view bytes, FieldType type, Field::Storage& storage);

struct MariaDbFacts {
    DatabaseIdentity identity;
    std::size_t maxPacketBytes = 0;
};

// Adds STRICT_ALL_TABLES to the session's sql_mode and reads the server's facts.
MariaDbFacts SetUpMariaDbSession(Session& session);

}  // namespace dbaccess
