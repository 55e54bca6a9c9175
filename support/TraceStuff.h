#pragma once
// Trace log: time-stamped lines appended to "<base>.log", which wraps to its beginning once it
// passes TraceWrapLimit bytes, and "<base>.idx", whose first 9 bytes give the offset just past
// the newest line ("%.9d"). Any thread may write. While the log is closed WriteTrace does nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

inline constexpr std::int64_t TraceWrapLimit = 15'000'000;

// Appends "<stamp>: <text>\r\n" to the open log; returns at once when the log is closed.
// Errors of the file system are thrown as std::system_error.
void WriteTrace(const std::string& text);

// Hands every text given to WriteTrace to listener as well, whether or not the log is open,
// until another listener is set (an empty one stops it); a host uses it to show the store's
// error lines as they happen. The listener must not write to the trace itself.
void SetTraceListener(std::function<void(const std::string& text)> listener);

// Opens (creating when missing) "<baseName>.log" and "<baseName>.idx" in folder and continues
// after the newest line the index names; without a usable index, at the end of the log.
// An open log is closed first. Throws std::system_error when a file cannot be opened.
void OpenTrace(const std::filesystem::path& folder, const std::string& baseName);

// Stops writing and closes both files; does nothing when the log is closed.
void CloseTrace();

// The separator put between hour, minute and second of the stamp. OpenTrace takes it from
// the C library's LC_TIME locale; a host or a test may set another one after opening.
void SetTraceTimeSeparator(const std::string& separator);
