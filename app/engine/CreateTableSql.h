#pragma once
// The CREATE TABLE statement of a destination table made like a source table: its columns in
// order with their destination types and nullability, and its primary key; no other index.

#include <string>
#include <vector>

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

struct NewColumn {
    std::string name;
    std::string type;  // in the destination's own words
    bool nullable = true;
    int keyPosition = 0;  // position in the primary key, from 1; 0: not in it
};

// Names are quoted as the destination quotes identifiers.
std::string CreateTableStatement(const dbaccess::Connection& destination, const std::string& table,
                                 const std::vector<NewColumn>& columns);

}  // namespace app
