#pragma once
// Copies inside a MariaDB or MySQL server: another database of the same server, named by its
// name in a statement, and a table's columns as declared, each with the values the engine reads
// and writes back unchanged (see MariaDbCursor and the layer's values): date-times to the
// second, times of one day, signed 64-bit integers; texts, binary data, exact and floating point
// numbers whole. Column types the engine does not read that way (bit, spatial types and the
// like) rule a copy inside the server out.

#include <optional>
#include <string>
#include <vector>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Session.h"

namespace dbaccess {

// The other database's name as a prefix, when it is another database of the server `own` is on.
std::optional<SiblingNames> MariaDbSibling(const DatabaseIdentity& own, const DatabaseIdentity& other);

std::vector<DeclaredColumn> MariaDbDeclaredColumns(Session& session, const std::string& table);

}  // namespace dbaccess
