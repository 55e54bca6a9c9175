#pragma once
// The cassettes of a device as the database holds them, for a cycle that has no dispenser to
// ask: their ids, and the terminal cycle counts the dispenser last reported, which the cycle
// writes back unchanged.

#include <cstdint>
#include <vector>

namespace dbaccess {
class Connection;
}

namespace store {

struct DeviceCassette {
    std::int32_t id = 0;
    std::int32_t termCycles = 0;
};

// The cassettes with the given ids, in that order; with no ids, those of the device's denoms
// rows in cassette number order.
std::vector<DeviceCassette> ReadDeviceCassettes(dbaccess::Connection& connection, int devId,
                                                const std::vector<int>& ids);

}  // namespace store
