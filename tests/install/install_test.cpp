// What `cmake --install` gives an operator and the kiosk software's developers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Fixture whose tests share one installation: the install runs once per suite into a temporary
// prefix, and every test reads or runs from that prefix.
class InstallTest : public ::testing::Test {
protected:
    // Runs before any test in the suite; the prefix it sets is the one all tests and the teardown
    // use.
    static void SetUpTestSuite() {
        // The process id in the folder name keeps two runs of the suite at the same time from
        // installing over each other.
        prefix_ = fs::temp_directory_path() / ("converter-install-" + std::to_string(getpid()));
        const auto run = tests::RunProgram(CMAKE_PATH, {"--install", BUILD_DIR, "--prefix", prefix_.string()});
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // Removes the whole prefix, including the kiosk source and program that
    // StoreLibraryBuildsIntoAKioskProgram writes into it.
    static void TearDownTestSuite() { fs::remove_all(prefix_); }

    // Runs a shell command with the installed programs first on PATH.
    static tests::ProgramRun Shell(const std::string& command) {
        // The installed bin folder goes before the inherited PATH, so a bare program name finds
        // the installed copy before any other program of the same name.
        const std::string path = (prefix_ / "bin").string() + ":" + std::getenv("PATH");
        // PKG_CONFIG_PATH points at the installed pkgconfig folder, so `pkg-config ...
        // norvak-store` in the kiosk test reads the installed file.
        return tests::RunProgram("/bin/sh", {"-c", command},
                                 {{"PATH", path}, {"PKG_CONFIG_PATH", (prefix_ / "lib/pkgconfig").string()}});
    }

    // Shared by every test in the suite; it stays empty until SetUpTestSuite runs.
    static fs::path prefix_;
};

fs::path InstallTest::prefix_;

TEST_F(InstallTest, ProgramsRunByTheirNames) {
    // The shell gives a pipeline the status of its last command, so the third case checks
    // scramble-password's own status after it reads "pw" from standard input.
    for (const char* command : {"converter-cli --help", "norvak-host --help", "echo pw | scramble-password"}) {
        const auto run = Shell(command);
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    }
    // The window program, its desktop entry and its icon are expected only when the build enables
    // WITH_WINDOW.
    if (WITH_WINDOW) {
        EXPECT_TRUE(fs::exists(prefix_ / "bin/converter"));
        EXPECT_TRUE(fs::exists(prefix_ / "share/applications/converter.desktop"));
        EXPECT_TRUE(fs::exists(prefix_ / "share/icons/hicolor/scalable/apps/converter.svg"));
    }
}

// Each program tells the project's release, and its manual page and the completion come with it.
TEST_F(InstallTest, ProgramsTellTheReleaseAndComeWithManualPages) {
    std::vector<std::string> programs{"converter-cli", "norvak-host", "scramble-password"};
    if (WITH_WINDOW) programs.push_back("converter");
    for (const std::string& program : programs) {
        // The offscreen platform lets a Qt program start without a display, and stderr is thrown
        // away so that only stdout is compared.
        const auto run = Shell("QT_QPA_PLATFORM=offscreen " + program + " --version 2>/dev/null");
        EXPECT_EQ(run.status, 0) << program;
        // The output must be exactly "<program> <version>" and a newline, with nothing else.
        EXPECT_EQ(run.output, program + " " + PROJECT_VERSION + "\n");
        EXPECT_TRUE(fs::exists(prefix_ / "share/man/man1" / (program + ".1.gz"))) << program;
    }
    // Only these two programs are expected to install a bash completion.
    for (const char* program : {"converter-cli", "norvak-host"})
        EXPECT_TRUE(fs::exists(prefix_ / "share/bash-completion/completions" / program)) << program;
}

TEST_F(InstallTest, PasswordTableStaysOut) {
    // The scrambler's header is installed for developers, but the table header it is built from
    // must not be.
    EXPECT_TRUE(fs::exists(prefix_ / "include/norvak/support/PasswordScrambler.h"));
    EXPECT_FALSE(fs::exists(prefix_ / "include/norvak/support/PasswordTable.h"));
}

// A kiosk program built from the installed headers and libraries alone opens the store; with
// no settings file it refuses before connecting.
TEST_F(InstallTest, StoreLibraryBuildsIntoAKioskProgram) {
    // The source goes inside the prefix so that TearDownTestSuite removes it with everything else.
    const fs::path source = prefix_ / "kiosk.cpp";
    std::ofstream(source) << "#include \"store/IniSettings.h\"\n"
                             "#include \"store/NorvakDB.h\"\n"
                             "int main(int, char** argv) {\n"
                             "    TIniSettings settings(argv[1]);\n"
                             "    TNorvakDB store;\n"
                             "    return store.Open(settings) ? 0 : 3;\n"
                             "}\n";
    const fs::path program = prefix_ / "kiosk";
    // The shell expands `$(pkg-config ...)`, so the include and library flags come only from the
    // installed norvak-store file.
    const auto build = Shell(std::string(CXX_PATH) + " -std=c++20 " + CONSUMER_FLAGS + " " + source.string() + " -o " +
                             program.string() + " $(pkg-config --cflags --libs norvak-store)");
    // ASSERT stops the test here, so a failed build is not followed by running a program that does
    // not exist.
    ASSERT_EQ(build.status, 0) << build.output;

    // Nothing creates missing.ini, so Open must fail and main returns 3; a crash or a success
    // gives another status and fails the test.
    const auto run = tests::RunProgram(program.string(), {(prefix_ / "missing.ini").string()});
    EXPECT_EQ(run.status, 3) << run.output;
}

}  // namespace
