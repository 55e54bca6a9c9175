#pragma once
// Chooses the engine that serves a connection target and opens a session with it.

#include <memory>

#include "dbaccess/ConnectTarget.h"
#include "dbaccess/Session.h"

namespace dbaccess {

std::unique_ptr<Session> OpenSession(const ConnectTarget& target);

}  // namespace dbaccess
