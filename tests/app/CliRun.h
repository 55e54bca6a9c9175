#pragma once
// Runs the built converter-cli as a script would, for end-to-end tests: its standard output
// and standard error each in a file, a callback while it runs (to signal it, to freeze a
// server), and a time limit after which it is killed.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct Finished {
    int status = -1;     // the exit status; -1 when it did not exit
    bool inTime = true;  // false when it was killed at the time limit
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// `whileRunning` gets the process id and the file its standard output goes to; the program is
// given `limit` from then on to end.
Finished RunCli(std::vector<std::string> arguments,
                const std::function<void(pid_t, const std::string&)>& whileRunning = nullptr,
                std::chrono::seconds limit = std::chrono::seconds(600));

std::vector<std::string> Split(const std::string& text);
std::string ReadFile(const std::string& path);
// Waits (up to a minute) until the file holds `text`.
void WaitForText(const std::string& path, const std::string& text);
