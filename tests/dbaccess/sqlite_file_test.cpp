// A data source text that names an SQLite file is checked before the driver sees it: a
// missing file is reported, never created; a file that is not a database fails at open;
// an unreadable one says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/sqlite/SqliteFile.h"
#include "tests/common/ScratchFolder.h"
#include "tests/common/TestDatabase.h"

namespace {

class SqliteFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes).string(); }

    // Opens path as the system's connection strings name it; the error text, or "" on success.
    static std::string OpenError(const std::string& path) {
        dbaccess::Connection connection;
        connection.setConnectionString(dbaccess::SystemConnectionString(path));
        try {
            connection.open();
            dbaccess::Query query(&connection);
            query.setSql("select count(*) from sqlite_master");
            query.open();
            return "";
        } catch (const dbaccess::Error& e) {
            return e.what();
        }
    }

    tests::ScratchFolder folder_;
};

TEST(SqliteFileNames, FilePathsAreToldFromDataSourceNames) {
    const struct {
        const char* source;
        bool file;
    } cases[] = {
        {"/srv/data/shop", true}, {"build/demo.x", true}, {"demo.db", true},
        {"DEMO.SQLITE3", true},   {"a.sqlite", true},     {"mariadb_test", false},
        {"shop.dbx", false},      {"db", false},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dbaccess::LooksLikeSqliteFile(c.source), c.file) << c.source;
}

TEST_F(SqliteFileTest, FilesThatAreNoDatabaseFailAtOpen) {
    std::filesystem::create_directories(folder_ / "folder.db");
    const std::string missing = (folder_ / "missing.db").string();
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {missing, "no such file or directory"},
        {(folder_ / "no-folder" / "x.db").string(), "no such file or directory"},
        {Write("text.db", "Just some text, long enough to fill a header."), "not an SQLite database"},
        {Write("short.db", "SQLite"), "not an SQLite database"},
        {Write("nearly.db", std::string("SQLite format 4", 16)), "not an SQLite database"},
        {(folder_ / "folder.db").string(), "is a directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenError(c.path), "cannot open SQLite database '" + c.path + "': " + c.reason) << c.path;
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing file must not be created";
}

TEST_F(SqliteFileTest, EmptyFilesAndDatabasesOpen) {
    const std::string empty = Write("empty.db", "");
    EXPECT_EQ(OpenError(empty), "");
    // Once a table is written the file carries the SQLite header, and still opens.
    dbaccess::Connection connection;
    connection.setConnectionString(dbaccess::SystemConnectionString(empty));
    connection.open();
    dbaccess::Query query(&connection);
    query.setSql("create table t (x int)");
    query.execSql();
    connection.close();
    EXPECT_NO_THROW(dbaccess::CheckSqliteFile(empty));
    EXPECT_EQ(OpenError(empty), "");
}

TEST_F(SqliteFileTest, UnreadableFileSaysPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = Write("locked.db", "");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_EQ(OpenError(path), "cannot open SQLite database '" + path + "': permission denied");
}

}  // namespace
