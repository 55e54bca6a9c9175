// The reject file: each refused row as a JSON line naming its table and key, with the
// server's SQLSTATE and message and the row's values, whichever way the row was refused.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/engine/RejectFile.h"
#include "app/engine/Sha256.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Param.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/SqlTypes.h"

using Json = nlohmann::json;

namespace {

// The process id keeps test processes running side by side from sharing a file.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("converter-tests-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// Each line must be one JSON document; Json::parse throws on a malformed line, which fails the
// test.
std::vector<Json> ReadLines(const std::string& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

}  // namespace

class RejectFileTest : public EngineTest {
protected:
    // Removes the file before the base teardown. The throwing overload of remove does not throw
    // when the file is absent.
    void TearDown() override {
        std::filesystem::remove(path_);
        EngineTest::TearDown();
    }
    const std::string path_ = TempPath("rejects.jsonl");
};

TEST_P(RejectFileTest, EachRefusedRowIsALineWithItsKeyAndValues) {
    createTables(app::kPictera);
    const std::string blob = tests::kBlobType.on(backend());
    // images is rebuilt on both sides. The source holds qty as text, while the destination has a
    // primary key and an integer qty.
    tests::Exec(source(), "DROP TABLE images");
    tests::Exec(source(),
                "CREATE TABLE images (capture_seq_nbr INTEGER, name VARCHAR(40), qty VARCHAR(10), "
                "price DOUBLE PRECISION, photo " +
                    blob + ")");
    tests::Exec(destination(), "DROP TABLE images");
    tests::Exec(destination(),
                "CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, name VARCHAR(40), "
                "qty INTEGER, price DOUBLE PRECISION, photo " +
                    blob + ")");
    // Keys 5 and 7 already exist in the destination, so those source rows hit the primary key.
    tests::Exec(destination(), "INSERT INTO images (capture_seq_nbr, name) VALUES (5, 'there'), (7, 'there')");
    // Built with an explicit length of 7 because the bytes include a zero, where the
    // single-argument string constructor would stop.
    const std::string photo("\x89PNG\0\x01\xff", 7);
    {
        dbaccess::Connection connection;
        tests::Connect(connection, source());
        dbaccess::Query insert(&connection);
        insert.setSql("INSERT INTO images VALUES (?, ?, ?, ?, ?)");
        for (int key = 1; key <= 10; ++key) {
            // Key 9's "many" cannot become an integer. Key 5 carries the quotes, the non-ASCII
            // name and the only photo.
            insert.setParams({dbaccess::Param::integer(key), dbaccess::Param::text(key == 5 ? "O'Brien \"é\"" : "row"),
                              dbaccess::Param::text(key == 9 ? "many" : "3"), dbaccess::Param::floating(12.5),
                              key == 5 ? dbaccess::Param::bytes(photo) : dbaccess::Param::null()});
            insert.execSql();
        }
    }
    app::RejectFile rejects(path_, false);

    const auto result = run(app::RunOptions{.rejects = &rejects});

    // Three refusals, for keys 5, 7 and 9; the other seven rows post.
    EXPECT_EQ(result.errors, 3);
    const std::vector<Json> lines = ReadLines(path_);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(progress.lines);
    std::vector<std::string> keys;
    for (const Json& line : lines) {
        EXPECT_EQ(line["table"], "images");
        EXPECT_FALSE(line["message"].get<std::string>().empty());
        // The message is the one the row's line shows.
        EXPECT_THAT(tableLines("images"), ::testing::Contains(line["message"].get<std::string>() + " (images " +
                                                              line["key"].get<std::string>() + ")"));
        keys.push_back(line["key"]);
    }
    std::sort(keys.begin(), keys.end());
    // Keys are written as column=value.
    EXPECT_THAT(keys, ::testing::ElementsAre("capture_seq_nbr=5", "capture_seq_nbr=7", "capture_seq_nbr=9"));

    // Refused by the server: the values as written, numbers as numbers, blobs by length and digest.
    const auto byKey = [&](const std::string& key) {
        // The three keys were checked above, so each lookup finds its line.
        return *std::find_if(lines.begin(), lines.end(), [&](const Json& line) { return line["key"] == key; });
    };
    const Json five = byKey("capture_seq_nbr=5");
    EXPECT_FALSE(five["sqlstate"].get<std::string>().empty());
    EXPECT_EQ(five["values"]["capture_seq_nbr"], 5);
    EXPECT_EQ(five["values"]["name"], "O'Brien \"é\"");
    // Written as the number 3, the value sent to the integer column, though the source held the
    // text "3".
    EXPECT_EQ(five["values"]["qty"], 3);
    EXPECT_EQ(five["values"]["price"], 12.5);
    // Blob content is not written; only its length and SHA-256 hex appear.
    EXPECT_EQ(five["values"]["photo"], Json({{"length", 7}, {"sha256", app::Sha256Hex(photo)}}));
    // A value the destination column could not take: the source row as read.
    const Json nine = byKey("capture_seq_nbr=9");
    // Key 9 failed before being written, so its values are the source's: qty as the string "many"
    // and photo as null.
    EXPECT_EQ(nine["values"]["qty"], "many");
    EXPECT_EQ(nine["values"]["photo"], nullptr);
}

INSTANTIATE_BACKENDS(RejectFileTest);

TEST(RejectFile, ANewRunEmptiesTheFileAndAResumedRunAppends) {
    const std::string path = TempPath("append.jsonl");
    dbaccess::RefusedRow row{"duplicate key", "23000", "id=1", {}};
    // Each pass opens, writes one row and closes. The final non-append pass truncates the three
    // earlier lines, so one line is left.
    for (const bool append : {false, true, true, false}) app::RejectFile(path, append).write("cameras", row);
    const std::vector<Json> lines = ReadLines(path);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0],
        Json::parse(R"({"table":"cameras","key":"id=1","sqlstate":"23000","message":"duplicate key","values":{}})"));
    // The constructor throws when the folder does not exist, before any write.
    EXPECT_THROW(app::RejectFile("/nonexistent-folder/rejects.jsonl", false), std::runtime_error);
}

TEST(RejectFile, ValuesAreWrittenByTheirKind) {
    // Builds a Field with no query: it fills the raw storage and then loads it the way a read
    // would.
    const auto field = [](const char* name, dbaccess::FieldType type, auto assign) {
        dbaccess::ColumnInfo info;
        info.name = name;
        info.type = type;
        dbaccess::Field value(nullptr, info);
        assign(value.storage());
        value.loadValue();
        return value;
    };
    // This field is never loaded, so it is null and is written as JSON null.
    dbaccess::ColumnInfo nullInfo;
    nullInfo.name = "nothing";
    dbaccess::RefusedRow row{
        "refused",
        "HY000",
        "id=1",
        {
            field("id", dbaccess::FieldType::Integer, [](auto& s) { s.integer = -9007199254740993; }),
            field("ratio", dbaccess::FieldType::Float, [](auto& s) { s.real = 0.25; }),
            field("amount", dbaccess::FieldType::Decimal, [](auto& s) { s.bytes = "12.50"; }),
            field("whole", dbaccess::FieldType::Decimal, [](auto& s) { s.bytes = "-7.000"; }),
            field("huge", dbaccess::FieldType::Decimal, [](auto& s) { s.bytes = "123456789012345678901.5"; }),
            field("note", dbaccess::FieldType::LongText, [](auto& s) { s.bytes = "line 1\n\"quoted\""; }),
            field("at", dbaccess::FieldType::DateTime, [](auto& s) { s.stamp = {2024, 3, 5, 14, 7, 9, 0}; }),
            field("raw", dbaccess::FieldType::Bytes, [](auto& s) { s.bytes = ""; }),
            dbaccess::Field(nullptr, nullInfo),
        }};
    const std::string text = app::RejectFile::Line("cameras", row);
    const Json line = Json::parse(text);
    // Comparing JSON objects ignores key order, which is why the raw text's order is checked
    // separately below.
    EXPECT_EQ(line["values"], Json::parse(R"({"id":-9007199254740993,"ratio":0.25,"amount":12.5,"whole":-7,)"
                                          R"("huge":"123456789012345678901.5","note":"line 1\n\"quoted\"",)"
                                          R"("at":"2024-03-05 14:07:09","raw":{"length":0,"sha256":")" +
                                          app::Sha256Hex("") + R"("},"nothing":null})"));
    // Columns stay in row order, after the row's names.
    EXPECT_THAT(text, ::testing::StartsWith(R"({"table":"cameras","key":"id=1","sqlstate":"HY000","message":"refused",)"
                                            R"("values":{"id":-9007199254740993,"ratio":0.25,"amount":12.5,)"));
}
