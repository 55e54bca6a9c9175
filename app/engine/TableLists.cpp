/*
 * Holds the fixed table lists and names of the two database types, both indexed by the type value.
 * It also holds the set of batch tables and the reduction of qualified names that the lists'
 * entries go through.
 */
#include "app/engine/TableLists.h"

#include <algorithm>
#include <stdexcept>

#include "dbaccess/RecordHelpers.h"

namespace app {
namespace {

// The index is the type value (kPictera 0, kNorvak 1), and each list's order is the copy order.
constexpr std::array<TableList, 2> kTableLists{{
    {"cameras", "camgroups", "contracts", "invtags", "licenses", "rt_lookup", "shipments", "signatures", "images"},
    {"cards", "transactions", "auth_params", "bill_counts", "bill_hist", "denoms", "dev_statuses", "devices",
     "user_roles"},
}};

constexpr std::array<std::string_view, 2> kTypeNames{"Pictera", "Norvak"};

// These are matched exactly, and all five are in the Pictera list.
constexpr std::array<std::string_view, 5> kBatchTables{"images", "shipments", "licenses", "invtags", "signatures"};

}  // namespace

const TableList& TableListFor(int type) {
    if (type < 0 || type >= static_cast<int>(kTableLists.size()))
        throw std::invalid_argument("unknown database type " + std::to_string(type));
    return kTableLists[static_cast<std::size_t>(type)];
}

std::string_view TypeName(int type) {
    // Called only for its throw on an unknown type.
    TableListFor(type);  // refuses an unknown type
    return kTypeNames[static_cast<std::size_t>(type)];
}

bool IsBatchTable(std::string_view name) {
    return std::find(kBatchTables.begin(), kBatchTables.end(), name) != kBatchTables.end();
}

std::string ReduceTableName(std::string name) {
    while (name.find('.') != std::string::npos) name = dbaccess::ExtractField(name, 2, '.');
    return name;
}

}  // namespace app
