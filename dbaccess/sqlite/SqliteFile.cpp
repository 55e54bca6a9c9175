/*
 * Checks a data source before the SQLite driver opens it. LooksLikeSqliteFile sorts file paths
 * from data source names by a slash or a known suffix. CheckSqliteFile opens the file, reads up to
 * its first 16 bytes and compares them with the SQLite header. Every failure becomes a
 * dbaccess::Error that carries the path, through Fail or FailWithErrno.
 */
#include "dbaccess/sqlite/SqliteFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dbaccess/Error.h"

namespace dbaccess {
namespace {

constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: the first 16 bytes
// sizeof counts the terminating zero, so this is 16: the header's 15 letters plus the zero byte
// stored in the file.
constexpr std::size_t kHeaderSize = sizeof kHeader;

bool EndsWith(const std::string& text, const std::string& end) {
    // Only the text's letters are lowered, so `end` must already be lower case; "Data.DB" then
    // matches ".db".
    return text.size() >= end.size() && std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

[[noreturn]] void Fail(const std::string& path, std::string reason) {
    throw Error("cannot open SQLite database '" + path + "': " + reason);
}

[[noreturn]] void FailWithErrno(const std::string& path, int code) {
    std::string reason = std::generic_category().message(code);
    // Lowers the first letter so the system message reads on after the colon in Fail's text.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    Fail(path, reason);
}

}  // namespace

bool LooksLikeSqliteFile(const std::string& source) {
    return source.find('/') != std::string::npos || EndsWith(source, ".db") || EndsWith(source, ".sqlite") ||
           EndsWith(source, ".sqlite3");
}

void CheckSqliteFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FailWithErrno(path, errno);
    char header[kHeaderSize] = {};
    ssize_t length = 0;
    do length = ::read(fd, header, sizeof header);
    while (length < 0 && errno == EINTR);
    // Saved before close, which may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (length < 0) FailWithErrno(path, readError);
    // A read of 0 bytes is an empty file and passes; any other length short of 16, or 16 bytes
    // that differ from the header, is refused.
    if (length != 0 && (length != static_cast<ssize_t>(kHeaderSize) || std::memcmp(header, kHeader, kHeaderSize) != 0))
        Fail(path, "not an SQLite database");
}

}  // namespace dbaccess
