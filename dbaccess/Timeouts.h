#pragma once
// How long a connection waits for a server before it gives up, so that a frozen server or a
// held lock ends a call with an error instead of hanging it.

#include <chrono>

namespace dbaccess {

struct Timeouts {
    // Reaching the server and logging in.
    std::chrono::seconds connect{15};
    // The server's answer to one call, read or write (SQLite: a lock held by another connection).
    std::chrono::seconds io{60};
};

}  // namespace dbaccess
