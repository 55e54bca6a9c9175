#include "store/NorvakDB.h"

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "schema/CheckTables.h"
#include "store/Settings.h"
#include "support/PasswordScrambler.h"
#include "support/TraceStuff.h"

namespace {

const std::string kSettingsSection = "Settings";
const std::string kDataSource = "norvak";

// User name and clear password from the settings: "UserName"/"UserPass" when a user name is
// set there, otherwise the older "Zazarova"/"VizPassword" pair.
struct Credentials {
    std::string userName;
    std::string password;
};

Credentials ReadCredentials(const TSettingsSource& settings) {
    Credentials result;
    result.userName = settings.ReadString(kSettingsSection, "UserName", "");
    std::string passwordKey = "UserPass";
    if (result.userName.empty()) {
        result.userName = settings.ReadString(kSettingsSection, "Zazarova", "");
        passwordKey = "VizPassword";
    }
    UnscramblePassword(settings.ReadString(kSettingsSection, passwordKey, ""), result.password);
    return result;
}

// Why the settings cannot give the credentials; empty when they can. Without a user name the
// driver would log in as whatever its default account is, so no connection is tried.
std::string MissingCredentials(const TSettingsSource& settings, const Credentials& credentials) {
    std::string problem = settings.Problem(kSettingsSection);
    if (problem.empty() && credentials.userName.empty())
        problem = "no UserName in section [" + kSettingsSection + "] of the settings";
    return problem;
}

}  // namespace

TNorvakDB::TNorvakDB() : ownConnection_(std::make_unique<dbaccess::Connection>()) {
    Connection = ownConnection_.get();
    Query1 = std::make_unique<dbaccess::Query>(Connection);
    Query2 = std::make_unique<dbaccess::Query>(Connection);
}

TNorvakDB::~TNorvakDB() {
    Query1.reset();
    Query2.reset();
    ownConnection_.reset();
}

bool TNorvakDB::Open(TSettingsSource& settings) {
    const Credentials credentials = ReadCredentials(settings);
    if (const std::string missing = MissingCredentials(settings, credentials); !missing.empty()) {
        WriteTrace("Error opening db: " + missing);
        LastActivity = support::Now();
        return false;
    }
    // Quoted so that a ";" or "}" in a name or password cannot end the value or add attributes.
    Connection->setConnectionString(dbaccess::SystemConnectionString(
        kDataSource, {{"User ID", credentials.userName}, {"Password", credentials.password}}));
    const bool opened = store::RetryAttempts(
        "Error opening db: ",
        [this] {
            Connection->open();
            WriteTrace("Database opened.");
        },
        [] {});
    LastActivity = support::Now();
    return opened;
}

void TNorvakDB::Close() {
    try {
        Connection->close();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error while closing: ") + e.what());
    }
}

void TNorvakDB::CheckTables() {
    // The check runs on queries of its own; an open result of the store's would keep the
    // connection busy on engines that stream rows.
    Query1->close();
    Query2->close();
    SchemaPrefix = schema::CheckNorvakSchema(*Connection);
}

bool TNorvakDB::ReservedOpA() { return false; }

bool TNorvakDB::ReservedOpB() { return false; }

bool TNorvakDB::Retrying(const std::string& errorLine, const std::function<void()>& attempt, store::RetryPause pause) {
    return store::RetryAttempts(
        errorLine, attempt, [this] { CloseAfterError(); }, pause);
}

void TNorvakDB::CloseAfterError() {
    try {
        Connection->close();
    } catch (const dbaccess::Error&) {
        // The connection is being dropped after a failure; the next statement reconnects.
    }
}
