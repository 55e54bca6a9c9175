/*
 * Tests the password scrambling pair and its command-line tool. UnscramblePassword maps each
 * stored character through PasswordTable, and ScramblePassword inverts that over the printable
 * range and throws std::invalid_argument for anything else. The program named by SCRAMBLE_TOOL
 * reads a password on standard input and prints its stored form, which is checked against the
 * in-process ScramblePassword.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/PasswordScrambler.h"
#include "support/PasswordTable.h"

namespace {

// Every character from FirstPrintable to LastPrintable inclusive, used as a single round-trip
// input.
std::string AllPrintables() {
    std::string text;
    for (char c = FirstPrintable; c <= LastPrintable; ++c) text += c;
    return text;
}

// The output starts with unrelated text, so every expectation also shows that UnscramblePassword
// replaces it rather than appending to it.
std::string Unscrambled(const std::string& stored) {
    std::string clear = "previous content";
    UnscramblePassword(stored, clear);
    return clear;
}

TEST(UnscramblePassword, SubstitutesEachCharacterThroughTheTable) {
    const char first = PasswordTable.front();
    const char last = PasswordTable.back();
    // As the expectations show, the table's first entry unscrambles to a space and its last to a
    // tilde. Any stored byte outside the table, such as a control code, DEL, a high byte or a
    // newline, becomes OutsideTableCode without disturbing its neighbours.
    const struct {
        std::string stored;
        std::string clear;
    } cases[] = {
        {"", ""},
        {std::string(3, first), "   "},
        {std::string(2, last), "~~"},
        {std::string{first, last, first}, " ~ "},
        {std::string("\x01\t\x7f\x80\xff", 5), std::string(5, OutsideTableCode)},
        {std::string{last, '\n', first}, std::string{'~', OutsideTableCode, ' '}},
    };
    for (const auto& c : cases) EXPECT_EQ(Unscrambled(c.stored), c.clear);
}

TEST(UnscramblePassword, ReversesScramblePasswordForEveryPrintableCharacter) {
    const std::string clear = AllPrintables();
    const std::string stored = ScramblePassword(clear);
    // The stored form must differ from the clear text, so an identity mapping would fail here.
    EXPECT_NE(stored, clear);
    EXPECT_EQ(Unscrambled(stored), clear);
}

TEST(UnscramblePassword, OutputMayBeTheInput) {
    std::string text = ScramblePassword("s3cret pass");
    // Source and destination are the same string, yet the clear text must still come back whole.
    UnscramblePassword(text, text);
    EXPECT_EQ(text, "s3cret pass");
}

TEST(ScramblePassword, RefusesCharactersOutsideTheTable) {
    for (const char* clear : {"tab\there", "del\x7f", "\xe9t\xe9"})
        EXPECT_THROW(ScramblePassword(clear), std::invalid_argument) << clear;
}

struct ToolRun {
    std::string output;
    int exitCode;
};

// Pipes the input and a newline through a shell into the tool, with stderr discarded, then
// collects all of stdout. The exit code is -1 when the process did not exit normally.
ToolRun RunTool(const std::string& arguments, const std::string& input) {
    const std::string command = "printf '%s\\n' '" + input + "' | " SCRAMBLE_TOOL " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{"", -1};
    char buffer[256];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, count);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ScramblePasswordTool, PrintsTheStoredFormOfThePasswordOnStandardInput) {
    const ToolRun run = RunTool("", "pa ss");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ScramblePassword("pa ss") + "\n");
}

TEST(ScramblePasswordTool, TakesNoPasswordFromTheCommandLine) {
    // A password given as an argument makes the tool fail and print nothing, even though standard
    // input also holds one.
    const ToolRun run = RunTool("secret", "pa ss");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

}  // namespace
