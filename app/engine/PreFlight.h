#pragma once
// What a run looks at before it changes anything: that the source and the destination are two
// databases, and that every table of the chosen type is in the source (a missing one most often
// means the wrong type was chosen); then, once the destination has its tables, which of the
// source's columns it lacks.

#include <optional>
#include <string>
#include <vector>

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

// Why the run must not start, or nothing.
std::optional<std::string> RefusalBeforeRun(dbaccess::Connection& source, dbaccess::Connection& destination, int type);

// A warning line for each table on both sides whose destination lacks some source columns.
std::vector<std::string> MissingColumnWarnings(dbaccess::Connection& source, dbaccess::Connection& destination,
                                               int type);

}  // namespace app
