// cards, used_cards, transactions, bank_ids, change_log, password_rules, user_roles and
// auth_params.

#include "schema/NorvakTables.h"

namespace schema {
namespace {

// One processing rule row of auth_params; every seeded rule is for device 0.
struct RuleRow {
    const char* name;
    const char* description;
    // Written as active_flag.
    int active;
    const char* val1Desc;
    int val1;
    const char* val2Desc;
    int val2;
    const char* val3Desc;
    int val3;
    // Written as clone_flag, the table's last column.
    int cloneFlag;
    bool seededWithTable;  // inserted by the creation block of a new table
    bool required;         // inserted on every run when no row of that name exists
};

// The two flags split the rules: the first four are written only when auth_params is created.
// max_short and card_on_file are written at creation and also restored on any run that finds them
// missing. one_bundle is never in the creation block and is added only by the every-run check.
const RuleRow kRules[] = {
    {"exp_rule", "Card Expiration", 1, "Days (0=midnight same day)", 1, "", 0, "", 0, 0, true, false},
    {"max_disp", "Max transaction value", 0, "Dollars", 10000, "", 0, "", 0, 1, true, false},
    {"force_denom", "Always dispense", 0, "Denom", 2, "at least this many bills", 1, "if transaction over", 2, 1, true,
     false},
    {"denom_thresh", "Do not dispense", 0, "Denom", 100, "unless transaction over", 5000, "", 0, 1, true, false},
    {"max_short", "Maximum underdispense", 0, "Dollars", 0, "", 0, "", 0, 1, true, true},
    {"card_on_file", "Require card to be on file", 0, "", 0, "", 0, "", 0, 1, true, true},
    {"one_bundle", "Require reswipe after first bundle", 0, "", 0, "", 0, "", 0, 1, false, true},
};

// Gives values by position, so their order must follow auth_params' declared column order; the
// literal 0 fills dev_id, and the val columns are float although the rule holds ints.
std::string InsertRule(const RuleRow& r) {
    return "insert into auth_params values (" + Quoted(r.name) + "," + Quoted(r.description) + "," +
           std::to_string(r.active) + ",0," + Quoted(r.val1Desc) + "," + std::to_string(r.val1) + "," +
           Quoted(r.val2Desc) + "," + std::to_string(r.val2) + "," + Quoted(r.val3Desc) + "," + std::to_string(r.val3) +
           "," + std::to_string(r.cloneFlag) + ")";
}

// The initial operator accounts. pwd_hash is the MD5 digest, in lower-case hex, of the
// account's initial password; operators are told to change both after installation.
struct Account {
    const char* userName;
    const char* pwdHash;
    // Written as user_role_index.
    int roleIndex;
};
const Account kAccounts[] = {
    {"administrator", "10f029343f1af6532136944f79df80aa", 5},
    {"nv", "b203bd4f573314b795e6679dcf074dcb", 1},
};

// Names its columns, so pwd_last_changed, win_auth, dev_group and dev_site stay null;
// pwd_needs_change is written as 0.
std::string InsertAccount(const Account& a) {
    return "insert into user_roles (user_name, pwd_hash, user_role_index, pwd_needs_change) values (" +
           Quoted(a.userName) + "," + Quoted(a.pwdHash) + "," + std::to_string(a.roleIndex) + ",0)";
}

}  // namespace

// Each table definition holds a check name, the table name, the column list, the index statements,
// and per column the statements that add it to an older table. A function-local static is built
// once, on first call, and each later call returns the same object.
const TableDefinition& CardsTable() {
    static const TableDefinition table{
        "CheckCardsTable",
        "cards",
        "(bank_id_nbr decimal(12,2) not null, card_nbr decimal(12,2) not null, dev_id integer, card_amt decimal(12,2), "
        "avail_amt decimal(12,2), card_status char(2), issued_date datetime, last_activity_date datetime, "
        "receipt_nbr varchar(10))",
        {
            "create unique index cards_pri on cards (bank_id_nbr, card_nbr)",
            "create index cards_avail on cards(avail_amt)",
            "create index cards_issued on cards(issued_date)",
        },
        {{"receipt_nbr", {"alter table cards add receipt_nbr varchar(10)"}}},
    };
    return table;
}

const TableDefinition& UsedCardsTable() {
    static const TableDefinition table{
        "fCheckUsedCards",
        "used_cards",
        "(bank_id_nbr decimal(12,2) not null, card_nbr decimal(12,2) not null, card_status char(2), "
        "issued_date datetime, last_activity_date datetime)",
        {"create unique index used_cards_pri on used_cards (bank_id_nbr, card_nbr);"},
        {},
    };
    return table;
}

const TableDefinition& TransactionsTable() {
    // The coin_disp upgrade fills existing rows from amt_auth: 12.75 - FLOOR(12.75) gives 0.75.
    // The receipt_nbr upgrade also adds that column's row to tran_field_desc.
    static const TableDefinition table{
        "CheckTransactionTable",
        "transactions",
        "(date_time datetime, dev_id integer, tran_status integer, error_code integer, tran_code char(4), "
        "card_nbr decimal(12,2), receipt_nbr varchar(10), amt_req decimal(12,2), amt_auth decimal(12,2), "
        "cassette_1_disp integer, cassette_2_disp integer, cassette_3_disp integer, cassette_4_disp integer, "
        "cassette_5_disp integer, cassette_6_disp integer, track2 varchar(50), bank_id_nbr decimal(12,2), "
        "coin_disp decimal(5,2))",
        {
            "create index transactions_pri on transactions (dev_id, date_time)",
            "create index transactions_dt on transactions (date_time)",
            "create index transactions_crd on transactions (card_nbr)",
        },
        {
            {"receipt_nbr",
             {"alter table transactions add receipt_nbr varchar(10);",
              "insert into tran_field_desc values ('receipt_nbr','Receipt');"}},
            // The coin part of each authorised amount becomes its coin_disp.
            {"coin_disp",
             {"alter table transactions add coin_disp decimal(5,2);",
              "update transactions set coin_disp=amt_auth-FLOOR(amt_auth)"}},
        },
    };
    return table;
}

const TableDefinition& BankIdsTable() {
    static const TableDefinition table{
        "CheckBankIds",
        "bank_ids",
        "(bank_id_nbr decimal(12,2) primary key, bank_id_len integer, description varchar(80))",
        {},
        {},
    };
    return table;
}

const TableDefinition& ChangeLogTable() {
    static const TableDefinition table{
        "fCheckChangeLog",
        "change_log",
        "(user_name varchar(40), change_time datetime, change_type char(1), table_name varchar(20), "
        "field_name varchar(20), old_value varchar(100), new_value varchar(100))",
        {},
        {},
    };
    return table;
}

const TableDefinition& PasswordRulesTable() {
    static const TableDefinition table{"fCheckPasswordRules", "password_rules", "(pwd_expires_days integer)", {}, {}};
    return table;
}

const TableDefinition& UserRolesTable() {
    // Built in a lambda because afterCreate is filled from kAccounts after the rest is set.
    static const TableDefinition table = [] {
        TableDefinition t{
            "fCheckUserRoles",
            "user_roles",
            "(user_name varchar(40) primary key, pwd_hash varchar(40), user_role_index integer, "
            "pwd_needs_change integer, pwd_last_changed datetime, win_auth integer, dev_group varchar(20), "
            "dev_site varchar(20))",
            {},
            {
                {"dev_group", {"alter table user_roles add dev_group varchar(20)"}},
                {"dev_site", {"alter table user_roles add dev_site varchar(20)"}},
                {"win_auth", {"alter table user_roles add win_auth integer", "update user_roles set win_auth=0"}},
            },
        };
        // The accounts go only into the creation block, so a run on an existing user_roles adds no
        // accounts.
        for (const Account& account : kAccounts) t.afterCreate.push_back(InsertAccount(account));
        return t;
    }();
    return table;
}

const TableDefinition& AuthParamsTable() {
    static const TableDefinition table = [] {
        TableDefinition t{
            "fCheckAuthParams",
            "auth_params",
            "(param_name varchar(20), description varchar(80), active_flag integer, dev_id integer, "
            "val1_desc varchar(40), val1 float, val2_desc varchar(40), val2 float, val3_desc varchar(40), "
            "val3 float, clone_flag integer)",
            {"create unique index ap_pri on auth_params(param_name, dev_id, val1)"},
            {},
        };
        // Rules without seededWithTable, here one_bundle, stay out of the creation block.
        for (const RuleRow& rule : kRules)
            if (rule.seededWithTable) t.afterCreate.push_back(InsertRule(rule));
        return t;
    }();
    return table;
}

// Each required rule gives a probe and an insert. card_on_file, for example, gives the probe
// "select * from auth_params where param_name='card_on_file'" and the insert is InsertRule's
// statement with ";" added.
const std::vector<RequiredRow>& RequiredAuthParamsRows() {
    static const std::vector<RequiredRow> rows = [] {
        std::vector<RequiredRow> result;
        for (const RuleRow& rule : kRules)
            if (rule.required)
                result.push_back({std::string("select * from auth_params where param_name='") + rule.name + "'",
                                  InsertRule(rule) + ";"});
        return result;
    }();
    return rows;
}

}  // namespace schema
