#pragma once
// Which database a session reached, as the database itself tells it: two connections that
// reach the same database have equal identities whatever paths, data source names or host
// names led them there.

#include <cstdint>
#include <string>

namespace dbaccess {

struct DatabaseIdentity {
    enum class Kind { Unknown, File, Server };
    Kind kind = Kind::Unknown;
    // File: the database file, by the path it was opened with and by device and inode.
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Server: the server's host and port, its data folder where it tells it (two servers on
    // one host differ there), and the database.
    std::string server;
    unsigned port = 0;
    std::string dataFolder;
    std::string database;

    // True when both name the same database; an unknown identity is the same as nothing.
    bool sameAs(const DatabaseIdentity& other) const;
    // For messages: "SQLite file /srv/a.db", "database shop on server db1:3306".
    std::string describe() const;
};

// The identity of a database file; Unknown when the file cannot be found.
DatabaseIdentity FileIdentity(const std::string& path);

}  // namespace dbaccess
