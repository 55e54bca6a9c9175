#pragma once
// What each server the layer knows does, by its product name. Every engine starts its
// session's description here and adds what only it knows (the packet limit it asked for, what
// its driver changes).

#include <string>

#include "dbaccess/ServerTraits.h"

namespace dbaccess {

// The description of the server a product name belongs to ("SQLite", "MariaDB", "MySQL",
// "PostgreSQL", "Microsoft SQL Server", in any letter case and with anything around them);
// an unknown product gets the plain SQL defaults under its own name.
ServerTraits DescribeServer(const std::string& product);

}  // namespace dbaccess
