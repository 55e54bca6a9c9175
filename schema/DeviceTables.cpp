// devices, bill_counts, bill_hist, denoms and dev_statuses.

#include "schema/NorvakTables.h"

namespace schema {

// Every column up to monitor_site is in the create text, so a new table starts with those columns.
// Each upgrade entry names one column and the statements that add it, and they run only when the
// probe cannot find that column. dev_group and dev_site appear only as upgrade entries, so a table
// gets them only through the upgrade block. With more than one upgrade, the statements run on
// query2 while the probe stays open on query1.
const TableDefinition& DevicesTable() {
    // The function-local static is built once, on the first call; later calls return the same
    // object.
    static const TableDefinition table{
        "CheckDevicesTable",
        "devices",
        "(dev_id integer primary key, online integer, description varchar(40), encryption_key varchar(16), "
        "welcome1 varchar(80), welcome2 varchar(80), pct_bank_code varchar(10), dev_type varchar(20), "
        "load_file varchar(30), receipt_file varchar(30), ip_address varchar(50), coin_dev_id integer, "
        "camera_group varchar(30), use_pictera integer, pictera_addr varchar(30), pictera_port integer, "
        "pictera_location varchar(25), retries integer, round_to integer, round_method integer, "
        "maxcoin decimal(5,2), fitness varchar(100), fitness_dt datetime, config varchar(100), "
        "config_dt datetime, supplies varchar(100), supplies_dt datetime, comm_port integer, "
        "baud_rate integer, caution_flag integer, advanced_ndc integer, monitor_group varchar(20), "
        "monitor_site varchar(20))",
        {},
        {
            {"pct_bank_code", {"alter table devices add pct_bank_code varchar(10)"}},
            {"dev_type", {"alter table devices add dev_type varchar(20);"}},
            {"load_file", {"alter table devices add load_file varchar(30)"}},
            {"receipt_file", {"alter table devices add receipt_file varchar(30)"}},
            {"ip_address", {"alter table devices add ip_address varchar(50)"}},
            {"coin_dev_id", {"alter table devices add coin_dev_id integer"}},
            {"camera_group", {"alter table devices add camera_group varchar(30)"}},
            {"use_pictera", {"alter table devices add use_pictera integer"}},
            {"pictera_addr", {"alter table devices add pictera_addr varchar(30)"}},
            {"pictera_port", {"alter table devices add pictera_port integer"}},
            {"pictera_location", {"alter table devices add pictera_location varchar(25)"}},
            {"retries", {"alter table devices add retries integer"}},
            {"round_to", {"alter table devices add round_to integer"}},
            {"round_method", {"alter table devices add round_method integer"}},
            {"maxcoin", {"alter table devices add maxcoin decimal(5,2)"}},
            {"fitness", {"alter table devices add fitness varchar(100)"}},
            {"fitness_dt", {"alter table devices add fitness_dt datetime"}},
            {"config", {"alter table devices add config varchar(100)"}},
            {"config_dt", {"alter table devices add config_dt datetime"}},
            {"supplies", {"alter table devices add supplies varchar(100)"}},
            {"supplies_dt", {"alter table devices add supplies_dt datetime"}},
            {"comm_port", {"alter table devices add comm_port integer"}},
            {"baud_rate", {"alter table devices add baud_rate integer"}},
            {"caution_flag", {"alter table devices add caution_flag integer", "update devices set caution_flag=0"}},
            {"advanced_ndc", {"alter table devices add advanced_ndc integer", "update devices set advanced_ndc=0"}},
            {"monitor_group", {"alter table devices add monitor_group varchar(20)"}},
            {"monitor_site", {"alter table devices add monitor_site varchar(20)"}},
            {"dev_group", {"alter table devices add dev_group varchar(20)"}},
            {"dev_site", {"alter table devices add dev_site varchar(20)"}},
        },
    };
    return table;
}

// The unique index on (dev_id, cassette_id) sits in the after-create list, so it is built only
// when the create succeeds; after that, each device and cassette pair can hold only one row.
// status is upgraded in even though the create text lacks it, so a newly created table gets it
// from the upgrade block.
const TableDefinition& BillCountsTable() {
    static const TableDefinition table{
        "fCheckBillCounts",
        "bill_counts",
        "(host_start_count integer, host_cycle_count integer, dev_start_count integer, dev_cycle_count integer, "
        "dev_divert_count integer, added_count integer, old_added integer, dev_id integer, cassette_nbr integer, "
        "cassette_id integer)",
        {"create unique index bill_counts_pri on bill_counts(dev_id, cassette_id)"},
        {
            {"status", {"alter table bill_counts add status integer"}},
            {"added_count", {"alter table bill_counts add added_count integer"}},
        },
    };
    return table;
}

// With no upgrades, checking bill_hist means only the creation block: the create statement and an
// index on cut_dt alone.
const TableDefinition& BillHistTable() {
    // Later columns of bill_hist are added by the store's own bill-history check.
    static const TableDefinition table{
        "fCheckBillHist",
        "bill_hist",
        "(cut_dt datetime, old_start integer, old_term_cyc integer, old_host_cyc integer, added integer, "
        "replaced integer, new_start integer, cassette_id integer, dev_id integer)",
        {"create index bill_hist_dt on bill_hist (cut_dt)"},
        {},
    };
    return table;
}

// The single upgrade is marked When::Present, so the drop runs only while the probe still finds
// status. A table created from this text never has that column, so nothing runs for it.
const TableDefinition& DenomsTable() {
    // status is obsolete: dropped where an older table still has it.
    static const TableDefinition table{
        "fCheckDenomsTable",
        "denoms",
        "(denomination float, dev_id integer, cassette_nbr integer, cassette_id integer)",
        {"create unique index denoms_pri on denoms (dev_id, cassette_id)"},
        {{"status", {"alter table denoms drop column status"}, When::Present}},
    };
    return table;
}

// raw_status is missing from the create text, so a new dev_statuses table gets it only through its
// upgrade entry. The index orders rows by device and then by time.
const TableDefinition& DevStatusesTable() {
    static const TableDefinition table{
        "CheckDevStatusTable",
        "dev_statuses",
        "(dev_id integer, date_time datetime, status char(4))",
        {"create index dev_status_dt on dev_statuses (dev_id, date_time)"},
        {{"raw_status", {"alter table dev_statuses add raw_status varchar(80)"}}},
    };
    return table;
}

}  // namespace schema
