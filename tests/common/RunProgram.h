#pragma once
// Runs a built program as an operator would from a shell, for end-to-end tests.

#include <string>
#include <utility>
#include <vector>

namespace tests {

struct ProgramRun {
    int status = -1;     // exit status; -1 when the program did not exit normally
    std::string output;  // what it wrote
};

enum class Streams { OutputAndErrors, OutputOnly };

// Runs program with args (each quoted for the shell), an empty standard input and the extra
// environment variables given, and collects its standard output, with or without its
// standard error.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      Streams streams = Streams::OutputAndErrors);

}  // namespace tests
