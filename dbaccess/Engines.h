#pragma once
// Chooses the engine that serves a connection target and opens a session with it, and lists
// the data sources there are to choose from.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/ConnectTarget.h"
#include "dbaccess/Session.h"

namespace dbaccess {

std::unique_ptr<Session> OpenSession(const ConnectTarget& target);

// The data sources a connection can name, in the driver manager's order (user and system data
// sources alike, whichever engine then serves them); empty when it knows none.
std::vector<std::string> KnownDataSources();

}  // namespace dbaccess
