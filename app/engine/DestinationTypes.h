#pragma once
// The destination's own type for a source column: a table of rules per destination server
// (SQLite, MariaDB/MySQL, PostgreSQL, SQL Server), each kind of value to the smallest type of
// that server that holds every value of it exactly, and the operator's own rules
// (--map-type 'enum=varchar(64)') before them.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/PortableType.h"

namespace dbaccess {
struct CatalogColumn;
}  // namespace dbaccess

namespace app {

// An operator's rule: a source type, by its name ("enum") or its whole declaration
// ("tinyint(1)"), to a destination type written as the destination writes it.
struct TypeRule {
    std::string sourceType;
    std::string destinationType;
};

// "enum=varchar(64)" as a rule; throws std::invalid_argument for text that is none.
TypeRule ParseTypeRule(const std::string& text);

// The destination type of `column` (read from a `sourceProduct` server) on a `destinationProduct`
// server, products as ServerTraits names them; nothing when no rule maps it faithfully. The
// operator's rules come first, the last matching one counting.
std::optional<std::string> DestinationType(const std::string& sourceProduct, const std::string& destinationProduct,
                                           const dbaccess::CatalogColumn& column, const std::vector<TypeRule>& rules);

// The type a rule of the destination's table gives `type`, for the README's table and the tests.
std::optional<std::string> DestinationTypeOf(const std::string& destinationProduct, const PortableType& type,
                                             const std::string& declared = {});

}  // namespace app
