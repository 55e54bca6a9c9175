/*
 * Records which database a connection reached, so that two can be compared and named in messages.
 * A file is known by the device and inode from stat, so two paths to one file compare equal. A
 * server database is known by server, port, data folder and database name.
 */
#include "dbaccess/DatabaseIdentity.h"

#include <sys/stat.h>

namespace dbaccess {

bool DatabaseIdentity::sameAs(const DatabaseIdentity& other) const {
    // Unknown matches nothing, not even another Unknown.
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::File: return device == other.device && inode == other.inode;
        case Kind::Server:
            return server == other.server && port == other.port && dataFolder == other.dataFolder &&
                   database == other.database;
        case Kind::Unknown: break;
    }
    return false;
}

std::string DatabaseIdentity::describe() const {
    switch (kind) {
        case Kind::File: return "SQLite file " + path;
        case Kind::Server:
            return "database " + database + " on server " + server + (port != 0 ? ":" + std::to_string(port) : "");
        case Kind::Unknown: break;
    }
    return "unknown database";
}

DatabaseIdentity FileIdentity(const std::string& path) {
    struct stat info {};
    DatabaseIdentity identity;
    // An empty path or a failing stat gives an Unknown identity.
    if (path.empty() || stat(path.c_str(), &info) != 0) return identity;
    identity.kind = DatabaseIdentity::Kind::File;
    identity.path = path;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    return identity;
}

}  // namespace dbaccess
