/*
 * Compares one table across two connections by row count and an order-independent checksum.
 * CompareTables reads both sides' column lists and keeps the shared columns that neither reader
 * marks inexact. It records the other shared columns with their reason, and Digest then reads each
 * side in full over the kept columns. Each row is hashed on its own, and the first 16 bytes of
 * each row hash are summed as two 64-bit words.
 */
#include "app/engine/TableChecksum.h"

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "app/engine/CanonicalValue.h"
#include "app/engine/Sha256.h"
#include "dbaccess/Names.h"
#include "dbaccess/TableReader.h"

namespace app {
namespace {

// Positions of `names` among a reader's columns.
std::vector<std::size_t> Positions(const std::vector<dbaccess::ColumnInfo>& columns,
                                   const std::vector<std::string>& names) {
    // Names with no match are skipped, so the result can be shorter than names; the first matching
    // column wins.
    std::vector<std::size_t> positions;
    for (const std::string& name : names)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (dbaccess::SameName(columns[c].name, name)) {
                positions.push_back(c);
                break;
            }
    return positions;
}

TableDigest Digest(dbaccess::TableReader& reader, const std::vector<std::size_t>& columns) {
    Sha256 sha;
    std::uint64_t high = 0, low = 0;  // sums of the row hashes' first two 64-bit words
    TableDigest digest;
    while (reader.next()) {
        sha.begin();
        for (std::size_t c : columns) {
            const dbaccess::Field& field = reader.row()[c];
            if (field.isNull()) {
                // A null is one zero byte, and a value starts with byte 1 and its length. So null,
                // an empty string and values split differently across columns ("ab","c" against
                // "a","bc") all hash differently.
                sha.add(std::string_view("\0", 1));
                continue;
            }
            const std::string text = CanonicalText(field);
            const std::uint64_t length = text.size();
            sha.add("\1");
            sha.add(std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
            sha.add(text);
        }
        const Sha256Digest row = sha.end();
        std::uint64_t words[2];
        std::memcpy(words, row.data(), sizeof words);
        // The sums wrap modulo 2^64, so the order of the rows does not change them, while a
        // repeated row adds its hash twice.
        high += words[0];
        low += words[1];
        ++digest.rows;
    }
    digest.checksum = fmt::format("{:016x}{:016x}", high, low);
    return digest;
}

}  // namespace

TableComparison CompareTables(dbaccess::Connection& source, dbaccess::Connection& destination,
                              const std::string& table) {
    // One side is read at a time, so at most one result is held open.
    dbaccess::TableReader sourceReader(source, table);
    // The destination is opened first only for its column list and closed again, so while
    // digesting, only the source's result is open.
    dbaccess::TableReader destinationReader(destination, table);
    destinationReader.openAll();
    const std::vector<dbaccess::ColumnInfo> destinationColumns = destinationReader.columns();
    destinationReader.close();
    sourceReader.openAll();
    const std::vector<dbaccess::ColumnInfo> sourceColumns = sourceReader.columns();

    TableComparison comparison;
    std::vector<std::string> common;
    for (const dbaccess::ColumnInfo& column : sourceColumns) {
        const std::vector<std::size_t> there = Positions(destinationColumns, {column.name});
        if (there.empty()) continue;
        // When both sides give a reason, the source's reason is used.
        const std::string& reason = column.inexact.empty() ? destinationColumns[there[0]].inexact : column.inexact;
        if (reason.empty())
            common.push_back(column.name);
        else
            comparison.inexact.push_back({column.name, reason});
    }

    comparison.source = Digest(sourceReader, Positions(sourceColumns, common));
    destinationReader.openAll();
    comparison.destination = Digest(destinationReader, Positions(destinationColumns, common));
    return comparison;
}

}  // namespace app
