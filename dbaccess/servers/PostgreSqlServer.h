#pragma once
// PostgreSQL servers, whichever engine reaches them: what their SQLSTATEs mean beyond the
// standard classes, and which database a session reached.

#include <string>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Error.h"

namespace dbaccess {

class Session;

// The server's own states the layer tells apart.
namespace postgresql_states {
inline constexpr const char* kAdminShutdown = "57P01";  // the server ended the session
inline constexpr const char* kCrashShutdown = "57P02";
inline constexpr const char* kCannotConnectNow = "57P03";
inline constexpr const char* kDiskFull = "53100";
inline constexpr const char* kQueryCanceled = "57014";  // a statement cancelled at its timeout
}  // namespace postgresql_states

ErrorKind PostgreSqlErrorKind(const std::string& sqlState);

// The database a session reached, by its cluster's own identifier.
DatabaseIdentity PostgreSqlIdentity(Session& session);

}  // namespace dbaccess
