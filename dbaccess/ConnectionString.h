#pragma once
// Translates the system's ADO-style connection string into an ODBC connection string for
// SQLDriverConnect. Every value handed to the driver is quoted by the ODBC rules
// ({...} with "}" doubled), so values holding ";" or "}" cannot add attributes.

#include <string>
#include <utility>
#include <vector>

namespace dbaccess {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Splits "k=v;k2=v2" into pairs. Values may be {braced} (with "}}" for "}") or "double-quoted"
// (with "" for "); keys are trimmed, values kept as written.
KeyValues ParseConnectionString(const std::string& text);

// Quotes one value for an ODBC connection string.
std::string QuoteOdbcValue(const std::string& value);

// Joins pairs as "k=v;..." for the driver manager, braces around values that need them.
std::string BuildOdbcString(const KeyValues& pairs);

// The system's connection string for a data source (a DSN or an SQLite file path), with further
// attributes for the driver after it:
//   "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=NAME[;KEY=VALUE...]"
// Values are quoted by the ODBC rules where they need it, so a name or value cannot add keys.
std::string SystemConnectionString(const std::string& dataSource, const KeyValues& extras = {});

// The value of a key (compared without regard to letter case), or empty.
std::string FindKey(const KeyValues& pairs, const std::string& key);

}  // namespace dbaccess
