#pragma once
// The rows a check run leaves in the database: test transactions (the run's tran code and
// bank), their cards, and the status rows the tool marks with kHostStatusText. Each run gets
// a test card of its own, so that its transaction has a receipt number of its own.

#include <cstdint>
#include <string>

#include "support/DateTime.h"

namespace dbaccess {
class Connection;
}

namespace store {

// The raw status text of the status row a run writes.
inline constexpr const char* kHostStatusText = "norvak-host check";

// A card number whose receipt number is one past the highest of the earlier test
// transactions of this tran code and bank: receipt r gives card r followed by "9999".
std::string NewTestCardNumber(dbaccess::Connection& connection, const std::string& bankIdNbr,
                              const std::string& tranCode);

// The current time, or the first later whole second, at which the device has no transaction:
// the store finds a transaction by device and second, so a test transaction that shared them
// with another would overwrite it.
support::TDateTime FreeTransactionTime(dbaccess::Connection& connection, int devId);

struct DeletedTestRows {
    std::int64_t transactions = 0;
    std::int64_t cards = 0;
    std::int64_t statuses = 0;
};

// Deletes the test transactions of this tran code and bank, the cards they name and every
// status row a run wrote.
DeletedTestRows DeleteTestRows(dbaccess::Connection& connection, const std::string& bankIdNbr,
                               const std::string& tranCode);

}  // namespace store
