#pragma once
// Field-by-field copy of one query row into another, and the delimited-field extractor.

#include <string>

namespace dbaccess {

class Query;

// For each destination field, in order: the first source field of the same name (letter case
// ignored) whose value is not null is assigned to it. Other destination fields keep their value.
void CopyMatchingFields(Query& source, Query& destination);

// Field `number` (counted from 1) of `text` split at `delimiter`; empty when absent or number < 1.
std::string ExtractField(const std::string& text, int number, char delimiter);

}  // namespace dbaccess
