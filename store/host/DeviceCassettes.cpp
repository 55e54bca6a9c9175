/*
 * Reads a device's cassette ids and their terminal cycle counts with one query object on the given
 * connection. The ids come from the caller or from the denoms table, and the counts come from
 * bill_counts.
 */
#include "store/host/DeviceCassettes.h"

#include <map>
#include <string>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"

namespace store {

namespace {

void OpenForDevice(dbaccess::Query& query, const std::string& sql, int devId) {
    query.setSql(sql);
    query.setParams({dbaccess::Param::integer(devId)});
    query.open();
}

}  // namespace

std::vector<DeviceCassette> ReadDeviceCassettes(dbaccess::Connection& connection, int devId,
                                                const std::vector<int>& ids) {
    dbaccess::Query query(&connection);
    // With no ids given, the device's denoms rows decide both the cassettes and their order.
    std::vector<int> chosen = ids;
    if (chosen.empty())
        for (OpenForDevice(query, "select cassette_id from denoms where dev_id=? order by cassette_nbr, cassette_id",
                           devId);
             !query.eof(); query.next())
            chosen.push_back(query.field(0).asInteger());

    std::map<int, int> termCycles;
    for (OpenForDevice(query, "select cassette_id, dev_cycle_count from bill_counts where dev_id=?", devId);
         !query.eof(); query.next())
        termCycles.emplace(query.field(0).asInteger(), query.field(1).asInteger());

    std::vector<DeviceCassette> cassettes;
    // An id without a bill_counts row gets 0: ids {3, 5} with only 3→120 stored give {3, 120} and
    // {5, 0}.
    for (int id : chosen) cassettes.push_back({id, termCycles.contains(id) ? termCycles.at(id) : 0});
    return cassettes;
}

}  // namespace store
