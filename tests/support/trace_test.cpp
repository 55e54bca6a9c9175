/*
 * Tests the trace log. OpenTrace(folder, name) uses name.log and name.idx, and WriteTrace writes a
 * 16-byte stamp prefix, the text and CRLF. After each write the index holds the newest line's end
 * offset as nine zero-padded digits. Opening resumes at that offset, and once a line has ended
 * past TraceWrapLimit the next one starts at 0. An optional listener sees every text, and after
 * CloseTrace writes do nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LocaleTime.h"
#include "support/TraceStuff.h"
#include "support/TraceTimeStamp.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The %.9lld precision pads to at least nine digits with zeros, so 47 becomes "000000047".
std::string IndexText(std::int64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9lld", static_cast<long long>(offset));
    return text;
}

// True when line starts with "mm-dd hh<sep>nn<sep>ss: " (digits where the letters stand).
bool HasStamp(const std::string& line, char separator = ':') {
    const std::string pattern = std::string("00-00 00") + separator + "00" + separator + "00: ";
    if (line.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digitWanted = pattern[i] == '0';
        if (digitWanted ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
    }
    return true;
}

class TraceLog : public testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, and any leftovers from an earlier run are
        // removed first.
        Folder = fs::temp_directory_path() / ("trace_test_" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        // The trace is closed before its files are removed, so no test leaves the log open for the
        // next one.
        CloseTrace();
        fs::remove_all(Folder);
    }

    void Open() { OpenTrace(Folder, "trace"); }
    fs::path LogPath() const { return Folder / "trace.log"; }
    fs::path IndexPath() const { return Folder / "trace.idx"; }
    std::string Log() const { return ReadFile(LogPath()); }
    std::string Index() const { return ReadFile(IndexPath()); }

    fs::path Folder;
};

// tm_mon counts from zero, so 2 prints as 03; the separator goes between hour, minute and second,
// and an empty one joins them.
TEST(TraceStamp, FormatsMonthDayAndTimeWithTheGivenSeparator) {
    std::tm time{};
    time.tm_mon = 2;  // March
    time.tm_mday = 6;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    const struct {
        const char* separator;
        const char* stamp;
    } cases[] = {{":", "03-06 14:05:09"}, {".", "03-06 14.05.09"}, {"", "03-06 140509"}};
    for (const auto& c : cases)
        EXPECT_EQ(support::FormatTraceStamp(time, c.separator), c.stamp) << "separator '" << c.separator << "'";
}

// No locale is set in this process, so it runs in the C locale.
TEST(TraceStamp, CLocaleSeparatorIsColon) { EXPECT_EQ(support::LocaleTimeSeparator(), ":"); }

TEST_F(TraceLog, ClosedLogWritesNothing) {
    // Writes while closed, including empty and multi-line text, must not throw and must leave both
    // files unchanged; the index still names the end of the "kept" line.
    WriteTrace("before any open");
    Open();
    WriteTrace("kept");
    const std::string log = Log();
    CloseTrace();
    for (const char* text : {"", "after close", "a\r\nb"}) EXPECT_NO_THROW(WriteTrace(text));
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Index(), IndexText(static_cast<std::int64_t>(log.size())));
}

TEST_F(TraceLog, ListenerHearsEveryTextWhetherOrNotTheLogIsOpen) {
    std::vector<std::string> heard;
    // The listener gets the raw text, with no stamp or line end, even while the log is closed;
    // setting an empty function removes it.
    SetTraceListener([&](const std::string& text) { heard.push_back(text); });
    WriteTrace("closed");
    Open();
    WriteTrace("open");
    SetTraceListener({});
    WriteTrace("after the listener");
    EXPECT_EQ(heard, (std::vector<std::string>{"closed", "open"}));
    EXPECT_NE(Log().find("open\r\n"), std::string::npos) << "the log still gets its line";
}

// Each length is 16 stamp bytes plus the text plus 2 for CRLF: "Database opened." gives 16 + 16 +
// 2 = 34. Embedded CRLF and non-ASCII bytes pass through unchanged.
TEST_F(TraceLog, WritesStampTextAndLineEndAndIndexesTheEnd) {
    const struct {
        std::string text;
        std::size_t lineLength;
    } cases[] = {
        {"", 18},
        {"Database opened.", 34},
        {"two\r\nlines", 28},
        {std::string("\xE9t\xE9", 3), 21},
    };
    for (const auto& c : cases) {
        // Removing both files makes each case start a fresh log at offset 0.
        fs::remove(LogPath());
        fs::remove(IndexPath());
        Open();
        WriteTrace(c.text);
        CloseTrace();
        const std::string log = Log();
        ASSERT_EQ(log.size(), c.lineLength) << c.text;
        EXPECT_TRUE(HasStamp(log)) << log;
        EXPECT_EQ(log.substr(16), c.text + "\r\n");
        EXPECT_EQ(Index(), IndexText(static_cast<std::int64_t>(c.lineLength)));
    }
}

TEST_F(TraceLog, TimeSeparatorReplacesColonsOfTheStampOnly) {
    Open();
    // Only the two separators inside the time change; the ": " ending the stamp stays, as HasStamp
    // with '.' checks.
    SetTraceTimeSeparator(".");
    WriteTrace("x");
    const std::string log = Log();
    EXPECT_TRUE(HasStamp(log, '.')) << log;
    EXPECT_EQ(log.substr(16), "x\r\n");
}

TEST_F(TraceLog, LinesFollowEachOtherAndIndexPointsPastTheNewest) {
    Open();
    WriteTrace("first");
    WriteTrace("second");
    const std::string log = Log();
    // "first" takes 16 + 5 + 2 = 23 bytes and "second" takes 16 + 6 + 2 = 24, so the index reads
    // 47.
    ASSERT_EQ(log.size(), 23u + 24u);
    EXPECT_EQ(log.substr(16, 7), "first\r\n");
    EXPECT_EQ(log.substr(23 + 16), "second\r\n");
    EXPECT_EQ(Index(), "000000047");
}

// The log is pre-sized (sparse) and opened at a chosen offset, so each case writes only a few
// lines. An 18-byte line written at start ends at start + 18.
TEST_F(TraceLog, WrapsOnlyWhenALinePassesTheLimit) {
    const struct {
        std::int64_t start;
        bool wraps;
    } cases[] = {
        {TraceWrapLimit - 18, false},  // ends exactly at the limit
        {TraceWrapLimit - 17, true},   // ends one byte past it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        fs::remove(LogPath());
        WriteFile(LogPath(), "");
        // resize_file fills with zero bytes, and the index names start, so Open resumes writing
        // there.
        fs::resize_file(LogPath(), static_cast<std::uintmax_t>(c.start));
        WriteFile(IndexPath(), IndexText(c.start));
        Open();

        WriteTrace("");
        const std::int64_t boundaryEnd = c.start + 18;
        EXPECT_EQ(Index(), IndexText(boundaryEnd));
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(LogPath())), boundaryEnd);

        WriteTrace("next");  // 22 bytes
        const std::string log = Log();
        // At start limit−17 the empty line ends at limit+1, past the limit, so "next" starts at 0
        // and the index reads 22; bytes 22–23 are zeros from the pre-sizing.
        if (c.wraps) {
            EXPECT_EQ(Index(), IndexText(22));
            EXPECT_EQ(static_cast<std::int64_t>(log.size()), boundaryEnd);  // never truncated
            EXPECT_EQ(log.substr(16, 6), "next\r\n");
            EXPECT_EQ(log.substr(22, 2), std::string(2, '\0'));  // older bytes left after the newest
        } else {
            // At start limit−18 the empty line ends exactly at the limit, which does not wrap, so
            // "next" follows it and ends at limit+22.
            EXPECT_EQ(static_cast<std::int64_t>(log.size()), boundaryEnd + 22);
            EXPECT_EQ(log.substr(static_cast<std::size_t>(boundaryEnd) + 16), "next\r\n");
            // That line passed the limit, so the following one starts over at 0.
            WriteTrace("");
            EXPECT_EQ(Index(), IndexText(18));
            EXPECT_EQ(ReadFile(LogPath()).substr(16, 2), "\r\n");
        }
        CloseTrace();
    }
}

TEST_F(TraceLog, OpenContinuesAfterTheNewestLineTheIndexNames) {
    // The index is used only when it holds digits and does not point past the log's 100 bytes;
    // otherwise writing continues at the log's end.
    const std::string oldLog(100, 'o');
    const struct {
        const char* index;  // nullptr: no index file
        std::size_t expectedStart;
    } cases[] = {
        {"000000020", 20},                                  // after a wrap the newest line ends inside the file
        {"000000100", 100},                                 // at the end
        {nullptr, 100},     {"", 100}, {"000000500", 100},  // beyond the log: the index belongs to another log
        {"00000x020", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index ? c.index : "no index");
        WriteFile(LogPath(), oldLog);
        fs::remove(IndexPath());
        if (c.index) WriteFile(IndexPath(), c.index);
        Open();
        WriteTrace("x");
        CloseTrace();
        const std::string log = Log();
        // At start 20 the 19-byte line overwrites bytes 20–38 and the rest stays, so the length is
        // 100; at start 100 it grows to 119.
        EXPECT_EQ(log.size(), std::max<std::size_t>(oldLog.size(), c.expectedStart + 19));
        EXPECT_EQ(log.substr(0, c.expectedStart), oldLog.substr(0, c.expectedStart));
        EXPECT_EQ(log.substr(c.expectedStart + 16, 3), "x\r\n");
        EXPECT_EQ(Index(), IndexText(static_cast<std::int64_t>(c.expectedStart + 19)));
    }
}

TEST_F(TraceLog, ReopenedLogContinuesWhereItStopped) {
    Open();
    WriteTrace("one");
    CloseTrace();
    Open();
    WriteTrace("two");
    const std::string log = Log();
    // The reopened log resumes at the index, so the two 21-byte lines sit back to back.
    ASSERT_EQ(log.size(), 42u);
    EXPECT_EQ(log.substr(16, 5), "one\r\n");
    EXPECT_EQ(log.substr(21 + 16), "two\r\n");
    EXPECT_EQ(Index(), "000000042");
}

TEST_F(TraceLog, ConcurrentWritersNeverInterleave) {
    constexpr int Threads = 4;
    constexpr int LinesEach = 300;
    Open();
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int n = 0; n < LinesEach; ++n)
                WriteTrace("writer " + std::to_string(t) + " line " + std::to_string(n) + std::string(40, '.'));
        });
    }
    for (auto& writer : writers) writer.join();
    CloseTrace();

    const std::string log = Log();
    EXPECT_EQ(Index(), IndexText(static_cast<std::int64_t>(log.size())));
    std::vector<int> nextLine(Threads, 0);
    std::size_t begin = 0;
    // Splits the log at each CRLF; begin ending exactly at log.size() shows no partial line
    // follows the last CRLF.
    for (std::size_t end; (end = log.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        const std::string text = log.substr(begin, end - begin);
        ASSERT_TRUE(HasStamp(text)) << text;
        int writer = -1;
        int number = -1;
        ASSERT_EQ(std::sscanf(text.c_str() + 16, "writer %d line %d", &writer, &number), 2) << text;
        ASSERT_TRUE(writer >= 0 && writer < Threads) << text;
        EXPECT_EQ(text, text.substr(0, 16) + "writer " + std::to_string(writer) + " line " + std::to_string(number) +
                            std::string(40, '.'));
        // Each writer's numbers must run 0, 1, 2… with no gap or repeat, and the last check
        // requires all 300 from each of the 4 writers.
        EXPECT_EQ(number, nextLine[writer]++);
    }
    EXPECT_EQ(begin, log.size());
    EXPECT_EQ(nextLine, std::vector<int>(Threads, LinesEach));
}

}  // namespace
