/*
 * Builds one shell command from the environment assignments, the program and its arguments, each
 * single-quoted, with standard input from /dev/null and standard error merged or discarded. popen
 * runs it, and every byte of output is read until end of file. pclose then gives the exit status.
 */
#include "tests/common/RunProgram.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace tests {
namespace {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // An embedded quote closes the quoting, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment, Streams streams) {
    std::string command;
    for (const auto& [name, value] : environment) command += name + '=' + ShellQuoted(value) + ' ';
    command += ShellQuoted(program);
    for (const auto& arg : args) command += ' ' + ShellQuoted(arg);
    command += streams == Streams::OutputAndErrors ? " 2>&1 </dev/null" : " 2>/dev/null </dev/null";

    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, status stays -1 and output stays empty.
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // A program ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace tests
