// The settings file the kiosk keeps its credentials in: every stored password read back as
// written, the INI forms people write by hand, and why a file gives no settings.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/IniSettings.h"
#include "support/PasswordScrambler.h"
#include "tests/common/ScratchFolder.h"

namespace {

// gtest builds a new fixture for every test, so each test gets its own folder_. Write and Read are
// thin helpers over it.
class SettingsFileTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& text, const std::string& name = "settings.ini") {
        return folder_.Write(name, text);
    }

    std::string Read(const std::string& text, const std::string& key = "UserPass") {
        return TIniSettings(Write(text)).ReadString("Settings", key, "<none>");
    }

    tests::ScratchFolder folder_;
};

// Gives all 95 printable ASCII characters from space to tilde, in order or reversed. One stored
// value therefore holds every quote, semicolon, hash and equals sign at once.
std::string Printables(bool reversed) {
    std::string text;
    for (int c = ' '; c <= '~'; ++c) text += static_cast<char>(c);
    return reversed ? std::string(text.rbegin(), text.rend()) : text;
}

// Stored passwords are any run of printable characters; written between double quotes, each
// must come back exactly. Those that look like comments, quotes or blanks matter most.
TEST_F(SettingsFileTest, EveryStoredPasswordReadsBackWhole) {
    // The last entry is whatever ScramblePassword produces, so the characters of a scrambled
    // password are covered too.
    std::vector<std::string> stored = {Printables(false),
                                       Printables(true),
                                       " ;",
                                       "U0 ;{",
                                       "a ; b ; c",
                                       "a\t;b",
                                       " lead",
                                       "trail ",
                                       "  both  ",
                                       " ",
                                       "#x",
                                       "x #y",
                                       "\"",
                                       "'",
                                       "\"\"",
                                       "'x\"",
                                       "\"a\" ; b",
                                       "=",
                                       "a=b",
                                       "[Settings]",
                                       ScramblePassword("Pa1lx")};
    // Each printable character is also stored alone, so a one-character value that is itself a
    // quote or comment sign is checked on its own.
    for (int c = ' '; c <= '~'; ++c) stored.push_back(std::string(1, static_cast<char>(c)));

    std::string file = "[Settings]\n";
    // Each value gets its own key, Pass0, Pass1 and so on, and is put between double quotes with
    // nothing escaped. For example, entry 12 becomes Pass12=""" and must read back as one double
    // quote, not as an empty value.
    for (std::size_t i = 0; i < stored.size(); ++i) file += "Pass" + std::to_string(i) + "=\"" + stored[i] + "\"\n";
    const TIniSettings settings(Write(file));

    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(settings.ReadString("Settings", "Pass" + std::to_string(i), "<none>"), stored[i])
            << "[" << stored[i] << "]";
    // An empty Problem means the file was found, could be read and has the section.
    EXPECT_EQ(settings.Problem("Settings"), "");
}

// Unquoted values lose surrounding blanks, and lose a comment only when the ; follows a space or
// tab. A ; or # inside a word stays. Single and double quotes both delimit. An unmatched opening
// quote is kept as text, and a carriage return after a closing quote is dropped.
TEST_F(SettingsFileTest, ValueForms) {
    const struct {
        const char* line;
        const char* value;
    } cases[] = {
        {"UserPass=abc", "abc"},
        {"UserPass =   abc  ", "abc"},
        {"UserPass=abc ; a comment", "abc"},
        {"UserPass=abc\t; a comment", "abc"},
        {"UserPass=a;b", "a;b"},
        {"UserPass=a#b", "a#b"},
        {"UserPass='a ; b'", "a ; b"},
        {"UserPass=\"abc\" ; a comment", "abc"},
        {"UserPass=\"\"", ""},
        {"UserPass=", ""},
        {"UserPass=\"abc", "\"abc"},
        {"UserPass=\"abc'", "\"abc'"},
        {"UserPass=a=b", "a=b"},
        {"UserPass=\"x\"\r", "x"},
    };
    // Each case is a one-line file under the Settings header, and the line is printed when it
    // fails.
    for (const auto& c : cases) EXPECT_EQ(Read(std::string("[Settings]\n") + c.line + "\n"), c.value) << c.line;
}

// Covers comment lines that start with ; or # after blanks, the first of repeated keys winning,
// and section and key names matched in any letter case and with blanks inside the brackets. A
// repeated section is read as a continuation. A byte order mark, CRLF line ends, a missing final
// newline and malformed lines are all tolerated.
TEST_F(SettingsFileTest, FileLayout) {
    const struct {
        const char* name;
        std::string file;
        const char* value;
    } cases[] = {
        {"comment lines", "[Settings]\n; UserPass=x\n  # UserPass=y\nUserPass=z\n", "z"},
        {"first value counts", "[Settings]\nUserPass=first\nUserPass=second\n", "first"},
        {"letter case", "[ settings ]\nUSERPASS=up\n", "up"},
        {"other section", "[Other]\nUserPass=x\n[Settings]\nUserName=u\n", "<none>"},
        {"section given twice", "[Settings]\nUserName=u\n[Other]\nUserPass=x\n[Settings]\nUserPass=y\n", "y"},
        {"Windows line ends and byte order mark", "\xEF\xBB\xBF[Settings]\r\nUserPass=\" w \"\r\n", " w "},
        {"no line end at the end", "[Settings]\nUserPass=last", "last"},
        {"garbage lines skipped", "[Settings]\nnot a setting\n=nokey\n[broken\nUserPass=ok\n", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.file), c.value) << c.name;
}

TEST_F(SettingsFileTest, ProblemNamesWhatIsMissing) {
    // A directory with a settings-like name, so reading it fails on its type rather than on its
    // absence.
    std::filesystem::create_directories(folder_ / "folder.ini");
    const struct {
        const char* name;
        std::filesystem::path file;
        std::string problem;
    } cases[] = {
        {"missing", folder_ / "missing.ini", "settings file '" + (folder_ / "missing.ini").string() + "' not found"},
        {"a folder", folder_ / "folder.ini",
         "cannot read settings file '" + (folder_ / "folder.ini").string() + "': Is a directory"},
        {"empty", Write("", "empty.ini"),
         "settings file '" + (folder_ / "empty.ini").string() + "' has no [Settings] section"},
        {"garbage", Write("\x01\x02 binary\xff\n=\n", "garbage.ini"),
         "settings file '" + (folder_ / "garbage.ini").string() + "' has no [Settings] section"},
        {"other section", Write("[Other]\nUserName=u\n", "other.ini"),
         "settings file '" + (folder_ / "other.ini").string() + "' has no [Settings] section"},
        {"complete", Write("[Settings]\nUserName=u\n", "good.ini"), ""},
    };
    // Missing files report "not found", and unreadable paths report the system error text. Files
    // that can be read but lack the section all give the same "no [Settings] section" message, and
    // only a present section gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(TIniSettings(c.file).Problem("Settings"), c.problem) << c.name;
}

TEST_F(SettingsFileTest, UnreadableFileSaysPermissionDenied) {
    // root can read a file that has no permission bits, so the expected error would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto file = Write("[Settings]\nUserName=u\n");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(TIniSettings(file).Problem("Settings"),
              "cannot read settings file '" + file.string() + "': Permission denied");
    // A file that cannot be read gives the default for every key, as a missing key does.
    EXPECT_EQ(TIniSettings(file).ReadString("Settings", "UserName", "<none>"), "<none>");
}

}  // namespace
