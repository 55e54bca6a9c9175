#pragma once
// SQLite databases, whichever engine opens them: what SQLite's result codes mean, and which
// file a session opened.

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Error.h"

namespace dbaccess {

class Session;

// SQLite's primary result codes the layer tells apart (the low byte of an extended code).
namespace sqlite_codes {
constexpr long kBusy = 5;
constexpr long kLocked = 6;
constexpr long kNoMemory = 7;
constexpr long kReadOnly = 8;
constexpr long kInterrupt = 9;
constexpr long kIoError = 10;
constexpr long kCorrupt = 11;
constexpr long kFull = 13;
constexpr long kCantOpen = 14;
constexpr long kNotADatabase = 26;
}  // namespace sqlite_codes

ErrorKind SqliteErrorKind(long code);

// The file of a session's main database; Unknown for a database in memory.
DatabaseIdentity SqliteIdentity(Session& session);

}  // namespace dbaccess
