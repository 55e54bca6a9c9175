/*
 * Derives the kind of an Error raised without one, and cuts statement text for messages.
 */
#include "dbaccess/Error.h"

#include "dbaccess/ErrorKinds.h"

namespace dbaccess {

Error::Error(const std::string& message, std::string sqlState, long nativeCode)
    : Error(message, sqlState, nativeCode, KindOf(ErrorCodes::Generic, sqlState, nativeCode)) {}

std::string StatementContext(const std::string& action, const std::string& sql) {
    constexpr std::size_t kShown = 300;
    // A 1000-character statement keeps 300 characters plus "...".
    return action + " " + (sql.size() > kShown ? sql.substr(0, kShown) + "..." : sql);
}

}  // namespace dbaccess
