/*
 * Runs a MariaDB server of the test's own through the MARIADB_SERVER_SCRIPT control script, in a
 * folder named by data source and process id so parallel test processes never share one. The
 * constructor writes an odbc.ini holding the file ODBCINI already named plus a section for this
 * data source over the folder's socket, then points ODBCINI at it. start() and stop() succeed only
 * when the script exits 0. freeze() and thaw() signal the pid in mysqld.pid, and the destructor
 * thaws before stopping because a stopped process runs nothing until SIGCONT.
 */
#include "tests/common/PrivateServer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tests {
namespace {

// A missing file yields an empty string, so freeze() and thaw() read pid 0 and send no signal.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PrivateServer::PrivateServer(std::string dataSource)
    : dataSource_(std::move(dataSource)),
      folder_(std::filesystem::temp_directory_path() / ("converter-" + dataSource_ + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    const char* current = std::getenv("ODBCINI");
    // Copying the current file's text first keeps every data source already configured reachable
    // once ODBCINI points here.
    std::ofstream(folder_ / "odbc.ini") << (current ? ReadFile(current) : std::string()) << "\n[" << dataSource_
                                        << "]\nDriver=MariaDB\nSOCKET=" << (folder_ / "mysqld.sock").string()
                                        << "\nDATABASE=convtest\nUSER=convtest\nPASSWORD=convtest\n";
    setenv("ODBCINI", (folder_ / "odbc.ini").c_str(), 1);
}

PrivateServer::~PrivateServer() {
    thaw();
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool PrivateServer::start() { return control("start") == 0; }
bool PrivateServer::stop() { return control("stop") == 0; }

void PrivateServer::freeze() {
    if (const pid_t pid = std::atoi(ReadFile(folder_ / "mysqld.pid").c_str()); pid > 0) kill(pid, SIGSTOP);
}

void PrivateServer::thaw() {
    if (const pid_t pid = std::atoi(ReadFile(folder_ / "mysqld.pid").c_str()); pid > 0) kill(pid, SIGCONT);
}

// The script's output and errors are appended to control.log in the folder.
int PrivateServer::control(const std::string& action) {
    const std::string command = "CONVERTER_MARIADB_DIR='" + folder_.string() + "' '" + MARIADB_SERVER_SCRIPT + "' " +
                                action + " >>'" + (folder_ / "control.log").string() + "' 2>&1";
    return std::system(command.c_str());
}

}  // namespace tests
