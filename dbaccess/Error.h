#pragma once
// The system's general error class. Every failure of the data-access layer, and every
// conversion error of the value helpers, is raised as a dbaccess::Error carrying a message text;
// callers that catch "any database error" catch this class. An error of an engine carries the
// server's SQLSTATE and native code, and what it means for the work after it.

#include <stdexcept>
#include <string>

namespace dbaccess {

// What an error means for the statements after it.
enum class ErrorKind {
    Refused,   // this statement was refused (a constraint, a value); the session goes on
    ValueCut,  // the row was written, but a value was cut to fit (a truncation warning)
    Lost,      // the connection is gone, or the call was interrupted
    Timeout,   // no answer within the time allowed: the server is frozen or a lock is held
    Full,      // the database cannot grow: disk, file or table full
    ReadOnly,  // the database, or this session, takes no writes
    Broken,    // the database failed: an I/O error, corruption, no memory
};

class Error : public std::runtime_error {
public:
    // Without a kind, the SQLSTATE tells it: 08xxx and HYT01 a lost connection, HYT00 a
    // timeout, 25006 a read-only transaction, anything else a refused statement.
    explicit Error(const std::string& message, std::string sqlState = {}, long nativeCode = 0);
    Error(const std::string& message, std::string sqlState, long nativeCode, ErrorKind kind)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode), kind_(kind) {}

    // SQLSTATE of the first diagnostic record, empty when the error did not come from a server.
    const std::string& sqlState() const { return sqlState_; }
    // The server's or the client library's own code for the error; 0 when there is none.
    long nativeCode() const { return nativeCode_; }
    ErrorKind kind() const { return kind_; }

    // The connection to the server was lost, could not be made, or gave no answer in time.
    bool isConnectionFailure() const { return kind_ == ErrorKind::Lost || kind_ == ErrorKind::Timeout; }
    // Later writes through the session would fail the same way, so writing more is pointless.
    bool endsWrites() const { return kind_ != ErrorKind::Refused && kind_ != ErrorKind::ValueCut; }
    // The transaction the statement ran in went with the error (SQLSTATE class 40: a deadlock,
    // a serialization failure, or a database that rolled it back by itself).
    bool rolledBackTransaction() const { return sqlState_.rfind("40", 0) == 0; }

private:
    std::string sqlState_;
    long nativeCode_ = 0;
    ErrorKind kind_;
};

// What an error says it was doing with a statement: `action` and the statement, cut after 300
// characters ("executing INSERT INTO images ...").
std::string StatementContext(const std::string& action, const std::string& sql);

}  // namespace dbaccess
