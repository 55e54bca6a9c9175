#pragma once
// Writing a table ended with an error, and `lostRows` of the rows counted as written are not in
// the destination (0 when every one is): a failed commit, a database that rolled the open
// transaction back, or an error that ends writes (a full or read-only database, a lost
// connection) with rows queued or uncommitted.

#include <string>

#include "dbaccess/Error.h"

namespace dbaccess {

class UnkeptRowsError : public Error {
public:
    UnkeptRowsError(const std::string& message, long long lostRows, const Error& cause)
        : Error(message, cause.sqlState(), cause.nativeCode(), cause.kind()), lostRows_(lostRows) {}
    long long lostRows() const { return lostRows_; }

private:
    long long lostRows_;
};

}  // namespace dbaccess
