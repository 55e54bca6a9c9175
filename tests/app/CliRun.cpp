/*
 * Starts the built converter-cli with posix_spawn, sending its standard output and standard error
 * to two files named after the test process id and giving it /dev/null as standard input. It then
 * polls for the program's end every 20 ms until the time limit, and kills it with SIGKILL once the
 * limit passes. Both files are read into lines and removed afterwards, so each run starts from
 * emptied files. Two runs in one test process share these names and must not overlap.
 */
#include "tests/app/CliRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Waits for the process until the deadline; false when it is still running then.
bool Reaped(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline) {
    // Polls with WNOHANG instead of blocking, so the wait can stop at the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WaitForText(const std::string& path, const std::string& text) {
    // 6000 tries 10 ms apart give about a minute; when the text never shows, it returns quietly
    // and the caller goes on.
    for (int waited = 0; waited < 6000; ++waited) {
        if (ReadFile(path).find(text) != std::string::npos) return;
        usleep(10000);
    }
}

Finished RunCli(std::vector<std::string> arguments, const std::function<void(pid_t, const std::string&)>& whileRunning,
                std::chrono::seconds limit) {
    const std::string base =
        (std::filesystem::temp_directory_path() / ("converter-cli-" + std::to_string(getpid()))).string();
    const std::string outPath = base + ".out", errPath = base + ".err";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    arguments.insert(arguments.begin(), CONVERTER_CLI_PATH);
    std::vector<char*> argv;
    // The pointers come from the strings of the by-value arguments, which live until the spawn
    // returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CONVERTER_CLI_PATH, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Finished finished;
    // A failed spawn gives the defaults: status -1, inTime true and no lines.
    if (spawned != 0) return finished;
    if (whileRunning) whileRunning(pid, outPath);
    int status = 0;
    if (!Reaped(pid, status, std::chrono::steady_clock::now() + limit)) {
        finished.inTime = false;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // A process ended by a signal, including the SIGKILL above, reports -1.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.out = Split(ReadFile(outPath));
    finished.err = Split(ReadFile(errPath));
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return finished;
}
