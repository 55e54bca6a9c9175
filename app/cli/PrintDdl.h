#pragma once
// --print-ddl: the statements --create-tables would run, for an operator to review, edit and run
// before a copy without it. Changes nothing.

#include <ostream>
#include <vector>

#include "app/engine/DestinationTypes.h"

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

// Writes a CREATE TABLE statement, ended by ";", for each table of `type` the destination lacks
// to `out`, and returns 0; or, refused as a run would be, writes the refusal line to `refusals`
// and returns the refused run's exit status.
int PrintDdl(dbaccess::Connection& source, dbaccess::Connection& destination, int type,
             const std::vector<TypeRule>& rules, std::ostream& out, std::ostream& refusals);

}  // namespace app
