#include "support/TraceStuff.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>

#include "support/LocaleTime.h"
#include "support/TraceTimeStamp.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TraceFile = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t IndexDigits = 9;

std::atomic<bool> TraceEnabled{false};
// The lock outlives every open and close, so a writer that saw TraceEnabled set just before
// a close still has a lock to wait on; it then finds the log closed and writes nothing.
std::mutex TraceLock;
TraceFile TraceStream;
TraceFile TraceIndexStream;
std::int64_t TraceTotal = 0;
std::string TraceTimeSeparator = ":";
std::mutex TraceListenerLock;
std::function<void(const std::string&)> TraceListener;

[[noreturn]] void ThrowFileError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(std::FILE* file, const std::string& bytes, const char* what) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ThrowFileError(what);
}

void SeekTo(std::FILE* file, std::int64_t offset, const char* what) {
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) ThrowFileError(what);
}

// Opens an existing file for reading and writing or creates it; unbuffered, so every line
// reaches the file at once.
TraceFile OpenReadWrite(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr && errno == ENOENT) file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) ThrowFileError("Cannot open trace file " + path.string());
    std::setvbuf(file, nullptr, _IONBF, 0);
    return TraceFile(file);
}

// The offset the index file records, or -1 when it holds no 9-digit number.
std::int64_t ReadIndexOffset(std::FILE* index) {
    char digits[IndexDigits];
    if (std::fread(digits, 1, IndexDigits, index) != IndexDigits) return -1;
    std::int64_t offset = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9') return -1;
        offset = offset * 10 + (digit - '0');
    }
    return offset;
}

std::string CurrentStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return support::FormatTraceStamp(local, TraceTimeSeparator);
}

void CloseUnderLock() {
    TraceEnabled = false;
    TraceStream.reset();
    TraceIndexStream.reset();
    TraceTotal = 0;
}

}  // namespace

void WriteTrace(const std::string& text) {
    {
        std::lock_guard lock(TraceListenerLock);
        if (TraceListener) TraceListener(text);
    }
    if (!TraceEnabled) return;
    std::lock_guard lock(TraceLock);
    if (!TraceEnabled) return;

    const std::string line = CurrentStamp() + ": " + text + "\r\n";
    WriteAll(TraceStream.get(), line, "Cannot write the trace log");
    TraceTotal += static_cast<std::int64_t>(line.size());

    char index[32];
    std::snprintf(index, sizeof index, "%.9lld", static_cast<long long>(TraceTotal));
    SeekTo(TraceIndexStream.get(), 0, "Cannot seek the trace index");
    WriteAll(TraceIndexStream.get(), std::string(index, IndexDigits), "Cannot write the trace index");

    const off_t position = ftello(TraceStream.get());
    if (position < 0) ThrowFileError("Cannot read the trace log position");
    if (position > TraceWrapLimit) {
        SeekTo(TraceStream.get(), 0, "Cannot seek the trace log");
        TraceTotal = 0;
    }
}

void SetTraceListener(std::function<void(const std::string& text)> listener) {
    std::lock_guard lock(TraceListenerLock);
    TraceListener = std::move(listener);
}

void OpenTrace(const std::filesystem::path& folder, const std::string& baseName) {
    std::lock_guard lock(TraceLock);
    CloseUnderLock();

    TraceFile log = OpenReadWrite(folder / (baseName + ".log"));
    TraceFile index = OpenReadWrite(folder / (baseName + ".idx"));

    // Continue after the newest line when the index names a place inside the log; otherwise
    // append at the end.
    if (fseeko(log.get(), 0, SEEK_END) != 0) ThrowFileError("Cannot seek the trace log");
    const std::int64_t logSize = ftello(log.get());
    const std::int64_t newest = ReadIndexOffset(index.get());
    const std::int64_t start = newest >= 0 && newest <= logSize ? newest : logSize;
    SeekTo(log.get(), start, "Cannot seek the trace log");

    TraceStream = std::move(log);
    TraceIndexStream = std::move(index);
    TraceTotal = start;
    TraceTimeSeparator = support::LocaleTimeSeparator();
    TraceEnabled = true;
}

void CloseTrace() {
    TraceEnabled = false;
    std::lock_guard lock(TraceLock);
    CloseUnderLock();
}

void SetTraceTimeSeparator(const std::string& separator) {
    std::lock_guard lock(TraceLock);
    TraceTimeSeparator = separator;
}
