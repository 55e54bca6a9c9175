#pragma once
// A MariaDB server of a test's own (scripts/mariadb-server.sh in a folder of its own), for tests
// that stop, freeze or reconfigure a server and so must disturb no other test. Its data source
// is added to the ODBC configuration the process reads, beside the data sources already there.

#include <filesystem>
#include <string>

namespace tests {

class PrivateServer {
public:
    // Names its data source (database convtest, user convtest); the server is not started yet.
    explicit PrivateServer(std::string dataSource);
    // Stops the server (thawing it first) and removes its folder.
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const std::string& dataSource() const { return dataSource_; }
    bool start();
    bool stop();
    // Stops the server process where it is (SIGSTOP), as a hung server; thaw() lets it go on.
    void freeze();
    void thaw();

private:
    int control(const std::string& action);

    std::string dataSource_;
    std::filesystem::path folder_;
};

}  // namespace tests
