/*
 * Writes message lines to a given stream and, when standard error is a terminal, one progress line
 * on standard error, overwritten in place with a carriage return and erase-to-end-of-line. Every
 * message or SQL echo first clears that line so the two never share a row, and lineShown_ records
 * whether it is on screen. Once runStatus has been called, workers lines replace per-table lines
 * for the rest of the run. RunProgress keeps the timing both kinds of line are built from.
 */
#include "app/cli/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "app/progress/ProgressTexts.h"

namespace app {
namespace {

std::size_t TerminalWidth() {
    winsize size{};
    // One column is left free so a full-width line does not wrap; 79 when standard error has no
    // usable width.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1u;
    return 79;
}

}  // namespace

TerminalProgress::TerminalProgress(bool deleteFirst, bool verbose, std::FILE* lines)
    : deleteFirst_(deleteFirst), lines_(lines), verbose_(verbose), live_(isatty(STDERR_FILENO) != 0) {}

// Clears any progress line so the shell prompt does not land after its text.
TerminalProgress::~TerminalProgress() { clearProgressLine(); }

void TerminalProgress::appendLine(const std::string& line) {
    clearProgressLine();
    std::fwrite(line.data(), 1, line.size(), lines_);
    std::fputc('\n', lines_);
    std::fflush(lines_);
}

void TerminalProgress::runFinished(const RunResult& result) {
    for (const std::string& line : SummaryLines(result)) appendLine(line);
}

void TerminalProgress::tableStarted(const std::string& entry) {
    table_ = entry;
    progress_.tableStarted(Clock::now());
}

void TerminalProgress::setRunButtons(bool /*goEnabled*/, bool cancelEnabled) {
    if (cancelEnabled) return;
    progress_.tableEnded();
    clearProgressLine();
}

void TerminalProgress::rowCopied(const TableCounters& counters) {
    progress_.rowsDone(counters.attempted);
    // Rows are counted before this check, so elapsed time and ETA stay right even while nothing is
    // drawn.
    if (!live_ || severalWorkers_) return;
    const auto now = Clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    drawProgressLine(ProgressLine(table_, progress_, now, FormatCounters(counters), TerminalWidth()));
}

void TerminalProgress::runStatus(const RunStatus& status) {
    // Never reset, so after the first workers status rowCopied stops drawing.
    severalWorkers_ = true;
    progress_.runRows(status.rows, status.totalRows);
    if (live_) drawProgressLine(WorkersLine(status, progress_, Clock::now(), TerminalWidth()));
}

void TerminalProgress::sourceStatement(const std::string& sql) {
    if (!verbose_) return;
    clearProgressLine();
    std::fprintf(stderr, "%s\n", sql.c_str());
}

void TerminalProgress::drawProgressLine(const std::string& line) {
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    lineShown_ = true;
}

void TerminalProgress::clearProgressLine() {
    if (!lineShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    lineShown_ = false;
}

}  // namespace app
