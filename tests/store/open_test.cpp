// Opening the store's own connection: credentials from the settings, the fixed data source,
// three attempts, and the log lines.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "dbaccess/ConnectionString.h"
#include "store/IniSettings.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "support/DateTime.h"
#include "support/PasswordScrambler.h"
#include "tests/common/ScratchFolder.h"
#include "tests/store/TraceCapture.h"

namespace {

using namespace std::chrono_literals;

// A scratch folder for settings files, and the standard pause restored after each test.
class OpenTest : public ::testing::Test {
protected:
    void SetUp() override { savedPause_ = store::StandardRetryPause(); }
    void TearDown() override { store::SetStandardRetryPause(savedPause_); }

    std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
        return folder_.Write(name, text);
    }

    tests::ScratchFolder folder_;
    std::chrono::milliseconds savedPause_{};
    TraceCapture trace_;
};

struct CredentialCase {
    std::string name;
    std::string ini;
    std::string userName;
    std::string password;
};

// A stored password as a settings file holds it: in quotes, since its characters may
// include blanks at either end.
std::string Stored(const std::string& clear) { return '"' + ScramblePassword(clear) + '"'; }

std::vector<CredentialCase> CredentialCases() {
    const std::string both = "Zazarova=zed\nVizPassword=" + Stored("viz-pw") + "\n";
    return {
        {"UserNameSet", "[Settings]\nUserName=abc\nUserPass=" + Stored("pw1") + "\n" + both, "abc", "pw1"},
        {"UserNameAbsent", "[Settings]\n" + both, "zed", "viz-pw"},
        {"UserNameEmpty", "[Settings]\nUserName=\nUserPass=" + Stored("pw1") + "\n" + both, "zed", "viz-pw"},
        {"NamesInOtherLetterCase", "[SETTINGS]\nusername=abc\nUSERPASS=" + Stored("pw1") + "\n", "abc", "pw1"},
        {"OtherSectionIgnored", "[Other]\nUserName=abc\n[Settings]\n" + both, "zed", "viz-pw"},
        {"UnquotedValue", "[Settings]\nUserName=abc\nUserPass=" + ScramblePassword("secret") + "\n", "abc", "secret"},
        // Its stored form holds " ;", which must not be taken for a comment.
        {"StoredFormLooksLikeAComment", "[Settings]\nUserName=abc\nUserPass=" + Stored("Pa1lx") + "\n", "abc", "Pa1lx"},
        {"BlanksAtBothEnds", "[Settings]\nUserName=abc\nUserPass=" + Stored("  pw  ") + "\n", "abc", "  pw  "},
        // Quoted in the connection string, so neither can end its value early or add attributes.
        {"SeparatorsInCredentials", "[Settings]\nUserName=a;b\nUserPass=" + Stored("x;Database=y}z") + "\n", "a;b",
         "x;Database=y}z"},
    };
}

TEST_F(OpenTest, ConnectionStringCarriesTheCredentialsOfTheSettings) {
    store::SetStandardRetryPause(1ms);
    for (const auto& c : CredentialCases()) {
        SCOPED_TRACE(c.name);
        TIniSettings settings(WriteFile("settings.ini", c.ini));
        TNorvakDB store;

        store.Open(settings);

        const auto pairs = dbaccess::ParseConnectionString(store.Connection->connectionString());
        const dbaccess::KeyValues expected = {{"Provider", "MSDASQL.1"}, {"Persist Security Info", "True"},
                                              {"Option", "149505"},      {"Data Source", "norvak"},
                                              {"User ID", c.userName},   {"Password", c.password}};
        EXPECT_EQ(pairs, expected);
    }
}

// Without a user name the driver would log in as its default account: the store refuses
// before any connection, and its one log line says what is missing.
TEST_F(OpenTest, IncompleteSettingsFailWithoutConnecting) {
    store::SetStandardRetryPause(1s);
    const struct {
        std::string name;
        std::filesystem::path file;
        std::string logLine;
    } cases[] = {
        {"missing", folder_ / "missing.ini", "settings file '" + (folder_ / "missing.ini").string() + "' not found"},
        {"empty", WriteFile("empty.ini", ""),
         "settings file '" + (folder_ / "empty.ini").string() + "' has no [Settings] section"},
        {"garbage", WriteFile("garbage.ini", "\x7f\x45LF\x02\x01\n"),
         "settings file '" + (folder_ / "garbage.ini").string() + "' has no [Settings] section"},
        {"no user", WriteFile("nouser.ini", "[Settings]\nUserPass=" + Stored("pw") + "\nZazarova=\n"),
         "no UserName in section [Settings] of the settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace_.clear();
        TIniSettings settings(c.file);
        TNorvakDB store;
        const support::TDateTime before = support::Now();
        const auto started = std::chrono::steady_clock::now();

        EXPECT_FALSE(store.Open(settings));

        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "no attempt, so no pause";
        EXPECT_EQ(trace_.lines(), std::vector<std::string>{"Error opening db: " + c.logLine});
        EXPECT_EQ(store.Connection->connectionString(), "") << "no connection was prepared";
        EXPECT_GE(store.LastActivity, before);
    }
}

TEST_F(OpenTest, RefusingDataSourceIsTriedThreeTimes) {
    store::SetStandardRetryPause(100ms);
    TIniSettings settings(WriteFile("settings.ini", "[Settings]\nUserName=abc\nUserPass=" + Stored("pw") + "\n"));
    TNorvakDB store;
    const support::TDateTime before = support::Now();
    const auto started = std::chrono::steady_clock::now();

    EXPECT_FALSE(store.Open(settings));

    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms) << "a pause follows each of the three failures";
    const auto lines = trace_.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) EXPECT_EQ(line.rfind("Error opening db: ", 0), 0u) << line;
    EXPECT_GE(store.LastActivity, before);
    EXPECT_LE(store.LastActivity, support::Now());
    EXPECT_FALSE(store.Connection->connected());
}

TEST_F(OpenTest, StandardPauseIsTwoSeconds) { EXPECT_EQ(store::StandardRetryPause(), 2000ms); }

// The data-access layer takes a data source name that names an existing file as an SQLite
// database: an empty file called "norvak" in the working folder stands in for the data source.
TEST_F(OpenTest, OpensTheNorvakDataSource) {
    WriteFile("norvak", "");
    const auto savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    TIniSettings settings(WriteFile("settings.ini", "[Settings]\nUserName=abc\nUserPass=" + Stored("p;w}") + "\n"));
    TNorvakDB store;
    const support::TDateTime before = support::Now();

    const bool opened = store.Open(settings);

    std::filesystem::current_path(savedFolder);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(store.Connection->connected());
    EXPECT_EQ(trace_.lines(), std::vector<std::string>{"Database opened."});
    EXPECT_GE(store.LastActivity, before);
    store.Close();
    EXPECT_FALSE(store.Connection->connected());
}

}  // namespace
