#pragma once
// The system's general error class. Every failure of the data-access layer, and every
// conversion error of the value helpers, is raised as a db::Error carrying a message text;
// callers that catch "any database error" catch this class.

#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    // SQLSTATE of the first diagnostic record, empty when the error did not come from ODBC.
    const std::string& sqlState() const { return sqlState_; }

    // 08xxx and HYT01: the connection to the server was lost or could not be made.
    bool isConnectionFailure() const { return sqlState_.rfind("08", 0) == 0 || sqlState_ == "HYT01"; }

private:
    std::string sqlState_;
};

}  // namespace db
