#pragma once
// The Norvak transaction store: TTransactionDB on one database connection and two queries,
// plus the schema check that brings a database up to the tables the kiosk software expects.
//
// The store makes its own connection and releases only that one. A caller may point
// Connection (and both queries) at a connection of its own, as the converter does with its
// destination; that connection stays the caller's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "store/Retry.h"
#include "store/TransactionDB.h"
#include "support/DateTime.h"

class TNorvakDB : public TTransactionDB {
public:
    // Creates the store's own connection (closed) and both queries bound to it.
    TNorvakDB();
    ~TNorvakDB() override;
    TNorvakDB(const TNorvakDB&) = delete;
    TNorvakDB& operator=(const TNorvakDB&) = delete;

    // Empty or "dbo.": put before the table name of every create-table statement.
    std::string SchemaPrefix;
    // The connection every statement goes through.
    dbaccess::Connection* Connection = nullptr;
    // The store's two queries; the caller may rebind them (while closed) to another connection.
    std::unique_ptr<dbaccess::Query> Query1;
    std::unique_ptr<dbaccess::Query> Query2;
    // Local time of the last successful database operation.
    support::TDateTime LastActivity = 0;
    // Kept for the host; none of the store's operations reads it.
    std::int32_t ReservedInterval = 3600;

    // Connects to the fixed data source "norvak" with the credentials of section "Settings".
    // Settings that are missing, unreadable or name no user fail at once, with a log line
    // saying what is missing: no connection is tried.
    bool Open(TSettingsSource& settings) override;
    bool InitTran(TTranRec& tran) override;
    bool InsertUpdateTran(TTranRec tran) override;
    bool ReservedOpA() override;
    bool InsertUpdateNeg(TTranRec& tran) override;
    bool InsertUpdateCard(const TTranRec& tran) override;
    bool LoadCard(TTranRec& tran) override;
    support::Currency GetAvailAmt(const TTranRec& tran) override;
    bool UpdateTermTotals(TDevice& device) override;
    bool UpdateHostTotals(TDevice& device) override;
    bool LoadCashSat(TDevice& device) override;
    bool ReadATMKey(TDevice& device) override;
    bool PostStartCounts(TDevice& device, const std::string& tranCode, support::TDateTime at) override;
    void InsertStatus(TDevice& device, const std::string& status, const std::string& rawStatus) override;
    bool ReservedOpB() override;
    bool ReadProcessingRules(TDevice& device) override;
    bool ReadWelcomeText(TDevice& device, std::string& welcome1, std::string& welcome2) override;
    void SetOnline(TDevice& device, std::uint8_t online) override;
    void Close() override;
    bool LogCashHist(TDevice& device, std::int32_t extra, support::TDateTime cutDt,
                     const std::string& userName) override;
    void CheckBillHist() override;
    void SetCaution(TDevice& device, const std::vector<std::string>& codes, const std::string& status) override;

    void ClearFitness(TDevice& device);

    // Creates the Norvak tables that are missing, upgrades older ones and fills the rows
    // they need (schema::CheckNorvakSchema on Connection), and keeps the prefix it used in
    // SchemaPrefix. Connection must be open; both queries are closed first.
    void CheckTables();

private:
    // The retry pattern on this store's connection: after a failed attempt the connection is
    // closed, so that the next statement reconnects with the stored connection string.
    bool Retrying(const std::string& errorLine, const std::function<void()>& attempt,
                  store::RetryPause pause = store::RetryPause::Standard);
    void CloseAfterError();

    // The connection the store made itself; the only one it releases.
    std::unique_ptr<dbaccess::Connection> ownConnection_;
};
