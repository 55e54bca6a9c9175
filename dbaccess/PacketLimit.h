#pragma once
// The largest packet a server accepts (MariaDB's max_allowed_packet) bounds one statement with
// its values: a larger row would make the server drop the connection, so it is refused before
// it is sent, naming its size, its largest value and the server's limit.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Value.h"

namespace dbaccess {

class PacketLimit {
public:
    // 0: the server has no such limit.
    explicit PacketLimit(std::size_t maxPacketBytes) : limit_(maxPacketBytes) {}

    // Why a row of these values (of these columns) cannot be sent; nothing when it can.
    std::optional<std::string> refusal(const std::vector<ColumnInfo>& columns,
                                       const std::vector<BoundValue>& values) const;
    // The most bytes of values a batch of rows sent together may hold: half the packet, since
    // the values travel with lengths and indicators; `budget` where the server has no limit.
    std::size_t batchBudget(std::size_t budget) const { return limit_ == 0 ? budget : std::min(budget, limit_ / 2); }

private:
    std::size_t limit_;
};

}  // namespace dbaccess
