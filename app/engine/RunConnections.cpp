/*
 * Keeps the run's connection pairs. The first pair is the caller's and only borrowed; further
 * pairs are opened like it and owned in further_. A mutex guards both lists, so interrupt can
 * reach every connection from another thread while pairs are added or closed. closeFurther shrinks
 * the set back to the first pair.
 */
#include "app/engine/RunConnections.h"

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"

namespace app {

RunConnections::RunConnections(dbaccess::Connection& source, dbaccess::Connection& destination)
    : pairs_{{&source, &destination}} {}

// Destruction closes only the owned pairs; the first pair stays with the caller.
RunConnections::~RunConnections() { closeFurther(); }

std::optional<std::string> RunConnections::open(int pairs) {
    // Opens pairs until the count is reached. The first failure returns its message and keeps the
    // pairs already opened.
    while (this->pairs() < pairs) {
        auto source = std::make_unique<dbaccess::Connection>();
        auto destination = std::make_unique<dbaccess::Connection>();
        try {
            source->openLike(*pairs_.front().first);
            destination->openLike(*pairs_.front().second);
        } catch (const dbaccess::Error& e) {
            return e.what();
        }
        // The lock is taken only for the append, so the opening, which may be slow, does not hold
        // up interrupt.
        const std::lock_guard<std::mutex> lock(mutex_);
        pairs_.emplace_back(source.get(), destination.get());
        further_.push_back(std::move(source));
        further_.push_back(std::move(destination));
    }
    return std::nullopt;
}

int RunConnections::pairs() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(pairs_.size());
}

dbaccess::Connection& RunConnections::source(int pair) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return *pairs_.at(static_cast<std::size_t>(pair)).first;
}

dbaccess::Connection& RunConnections::destination(int pair) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return *pairs_.at(static_cast<std::size_t>(pair)).second;
}

void RunConnections::interrupt() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto [source, destination] : pairs_) {
        source->interrupt();
        destination->interrupt();
    }
}

void RunConnections::closeFurther() {
    std::vector<std::unique_ptr<dbaccess::Connection>> further;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Pointers to the further connections are removed under the lock before those connections
        // are destroyed, so interrupt never reaches a closed one.
        pairs_.resize(1);
        further.swap(further_);
    }
    further.clear();  // outside the lock, which an interrupt waits for
}

}  // namespace app
