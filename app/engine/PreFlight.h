#pragma once
// What a run looks at before it changes anything: that the source and the destination are two
// databases, and that every table of the chosen type is in the source (a missing one most often
// means the wrong type was chosen); then, once the destination has its tables, which of the
// source's columns it lacks.

#include <optional>
#include <string>
#include <vector>

namespace db {
class Connection;
}  // namespace db

namespace converter {

// Why the run must not start, or nothing.
std::optional<std::string> RefusalBeforeRun(db::Connection& source, db::Connection& destination, int type);

// A warning line for each table on both sides whose destination lacks some source columns.
std::vector<std::string> MissingColumnWarnings(db::Connection& source, db::Connection& destination, int type);

}  // namespace converter
