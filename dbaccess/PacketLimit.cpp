/*
 * Estimates a row's size as one packet and explains a refusal when it exceeds the server's limit.
 */
#include "dbaccess/PacketLimit.h"

#include <algorithm>

namespace dbaccess {

std::optional<std::string> PacketLimit::refusal(const std::vector<ColumnInfo>& columns,
                                                const std::vector<BoundValue>& values) const {
    if (limit_ == 0) return std::nullopt;
    constexpr std::size_t kStatementOverhead = 1024, kValueOverhead = 16;
    std::size_t bytes = kStatementOverhead, largest = 0;
    const ColumnInfo* largestColumn = nullptr;
    for (std::size_t c = 0; c < values.size(); ++c) {
        // A null counts 0 bytes and any other value at least 8, each plus 16 overhead: two 8-byte
        // values give 1024 + 24 + 24 = 1072.
        const std::size_t size = values[c].null ? 0 : std::max<std::size_t>(values[c].storage.bytes.size(), 8);
        bytes += size + kValueOverhead;
        // With >= the last of equally large values is named; with no values at all, "no value" is
        // named.
        if (size >= largest) {
            largest = size;
            largestColumn = &columns[c];
        }
    }
    if (bytes <= limit_) return std::nullopt;
    return "Row too large for the server: " + std::to_string(bytes) + " bytes to send (" +
           (largestColumn ? largestColumn->name : std::string("no value")) + ": " + std::to_string(largest) +
           " bytes), the server accepts " + std::to_string(limit_) + " bytes in one packet (max_allowed_packet)";
}

}  // namespace dbaccess
