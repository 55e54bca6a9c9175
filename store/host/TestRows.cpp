/*
 * Handles the rows a check run leaves behind, all through the given open connection.
 * NewTestCardNumber picks a test card from the highest earlier test receipt number.
 * FreeTransactionTime waits until the device has a free transaction second. DeleteTestRows removes
 * the test rows of earlier runs.
 */
#include "store/host/TestRows.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"

namespace store {

namespace {

constexpr int kReceiptLimit = 1'000'000;  // receipt numbers have six digits

// Runs one statement and returns execSql's result; DeleteTestRows stores that as the count of rows
// deleted.
std::int64_t Execute(dbaccess::Connection& connection, const std::string& sql, std::vector<dbaccess::Param> params) {
    dbaccess::Query query(&connection);
    query.setSql(sql);
    query.setParams(std::move(params));
    return query.execSql();
}

}  // namespace

std::string NewTestCardNumber(dbaccess::Connection& connection, const std::string& bankIdNbr,
                              const std::string& tranCode) {
    dbaccess::Query query(&connection);
    query.setSql("select receipt_nbr from transactions where tran_code=? and bank_id_nbr=?");
    query.setParams({dbaccess::Param::text(tranCode), dbaccess::Param::text(bankIdNbr)});
    query.open();
    int highest = 0;
    for (; !query.eof(); query.next()) {
        const std::string receipt = query.field(0).asString();
        int number = 0;
        // Only leading digits count, so "12ab" reads as 12. A receipt with no leading number, or
        // one too large for int, is skipped.
        if (std::from_chars(receipt.data(), receipt.data() + receipt.size(), number).ec == std::errc())
            highest = std::max(highest, number);
    }
    // A highest receipt of 41 gives "429999". A highest of 999999 wraps to 0 and gives "09999".
    // With no numeric receipt the result is "19999".
    return std::to_string((highest + 1) % kReceiptLimit) + "9999";
}

support::TDateTime FreeTransactionTime(dbaccess::Connection& connection, int devId) {
    dbaccess::Query query(&connection);
    query.setSql("select count(*) from transactions where dev_id=? and date_time=?");
    // Each pass reads the clock again, so the second it checks is always the current one.
    for (;;) {
        const support::TDateTime now = support::Now();
        // To the whole second, as the store writes and finds it.
        const support::TDateTime second = support::ParseDbDateTime(support::FormatDbDateTime(now));
        query.setParams({dbaccess::Param::integer(devId), dbaccess::Param::dateTime(second)});
        try {
            query.open();
        } catch (const dbaccess::Error&) {
            return now;  // a table that cannot be read fails the store's own posting, which says why
        }
        const bool taken = query.field(0).asInteger() > 0;
        query.close();
        if (!taken) return now;
        // The times count in days, so one second is 1/86400 and the duration type turns days into
        // real time. At 10.3 s past second 10, this sleeps about 0.7 s.
        std::this_thread::sleep_for(std::chrono::duration<double, std::ratio<86400>>(second + 1.0 / 86400 - now));
    }
}

DeletedTestRows DeleteTestRows(dbaccess::Connection& connection, const std::string& bankIdNbr,
                               const std::string& tranCode) {
    DeletedTestRows deleted;
    // The cards first, while the transactions still name them.
    deleted.cards =
        Execute(connection,
                "delete from cards where bank_id_nbr=? and card_nbr in "
                "(select card_nbr from transactions where tran_code=? and bank_id_nbr=?)",
                {dbaccess::Param::text(bankIdNbr), dbaccess::Param::text(tranCode), dbaccess::Param::text(bankIdNbr)});
    deleted.transactions = Execute(connection, "delete from transactions where tran_code=? and bank_id_nbr=?",
                                   {dbaccess::Param::text(tranCode), dbaccess::Param::text(bankIdNbr)});
    // Status rows match only on their raw text, so this removes every run's rows whatever the
    // bank, tran code or device.
    deleted.statuses =
        Execute(connection, "delete from dev_statuses where raw_status=?", {dbaccess::Param::text(kHostStatusText)});
    return deleted;
}

}  // namespace store
