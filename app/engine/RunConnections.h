#pragma once
// The connections of a run's workers: the run's own pair first, then a pair per further worker,
// each opened as the run's own were (their connection strings, timeouts and credentials; nobody
// is asked again). A cancel interrupts a call blocked on any of them.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

class RunConnections {
public:
    RunConnections(dbaccess::Connection& source, dbaccess::Connection& destination);
    ~RunConnections();
    RunConnections(const RunConnections&) = delete;
    RunConnections& operator=(const RunConnections&) = delete;

    // Opens further pairs until there are `pairs`, or one fails to open: its error then.
    std::optional<std::string> open(int pairs);
    int pairs() const;
    dbaccess::Connection& source(int pair);
    dbaccess::Connection& destination(int pair);

    // From any thread.
    void interrupt();
    // Closes the further pairs; the run's own stay open.
    void closeFurther();

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<dbaccess::Connection*, dbaccess::Connection*>> pairs_;
    std::vector<std::unique_ptr<dbaccess::Connection>> further_;
};

}  // namespace app
