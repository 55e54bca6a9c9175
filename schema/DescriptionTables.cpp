// error_desc, tran_status_desc, tran_field_desc, card_field_desc and status_desc, with their rows.

#include <cstddef>
#include <string>
#include <vector>

#include "schema/NorvakTables.h"

namespace schema {
namespace {

// One row of a code-keyed description table: the integer code, a short caption and a longer
// explanation. kErrorCodes and kTranStatuses both use it, but different formatters turn their rows
// into statements.
struct CodeText {
    // Each code must be unique within its array because it becomes the table's integer primary
    // key, so a repeated code would make that row's insert fail.
    int code;
    const char* shortDesc;
    const char* longDesc;
};

// One row of a caption table, pairing a column name with its short caption. Both tran_field_desc
// and card_field_desc use it.
struct FieldCaption {
    const char* fieldName;
    const char* shortDesc;
};

// One status_desc row: the status code as text, its short description, and the value written into
// caution_flag.
struct StatusRow {
    // Goes into a char(4) primary key column, so a code may be at most four characters; the
    // two-character codes such as "47" and "4A" also fit.
    const char* status;
    const char* shortDesc;
    // Is 0 or 1 in every row here; std::to_string writes it into the statement as a bare number.
    int cautionFlag;
    const char* tail = "";  // a few rows end their statement with "; "
};

// Seed rows for error_desc, one insert each, in array order. short_desc must fit varchar(80);
// long_desc is a text column, so the create text puts no length limit on the long explanations.
const CodeText kErrorCodes[] = {
    {0, "Success", "No errors during processing."},
    {65, "Invalid BIN", "The Bank ID number is invalid. Cashlume cards should use bin 1111101."},
    {92, "Timeout", "The transaction timed out while waiting for a response from the dispenser."},
    {93, "Timeout", "The transaction timed out while waiting for a response from the coin dispenser."},
    {101, "Database error", "There was an error while trying to access the database. Processing was aborted."},
    {112, "Nothing remaining on card", "If the amount to dispense is decoded as 0, this error will be generated."},
    {113, "Nothing remaining on card", "This card has no remaining balance."},
    {114, "Invalid card", "This card has a bad status (not an active card)."},
    {115, "Cannot pay due to card status.", "Card has a status that is something other than active."},
    {116, "Card cancelled", "The card has been voided."},
    {117, "Card not on file.", "Card not on file, but require card on file rule in effect."},
    {153, "Card expired",
     "The date on the card is too old based on the allowed time to use the card. Check the expiration period in the "
     "software."},
    {154, "Card locked", "The card is currently being processed."},
    {316, "Invalid date", "There was an invalid date encoded onto the card."},
    {317, "Invalid Track 2",
     "This error code indicates that the track 2 did not decode properly. Possible causes include encoding with the "
     "incorrect key, a card read or write error, etc."},
    {318, "Database error", "The database engine reported an error during the transaction."},
    {319, "Unknown Transaction", "An unknown supervisor transaction was detected."},
    {602, "Unable to dispense with available currency",
     "Amount requested could not be dispensed using available currencies. Check to ensure that cassettes have "
     "necessary denominations."},
    {603, "Amount exceeds maximum", "Amount requested exceeds the maximum amount specified in the settings."},
    {604, "Partial Dispense",
     "Some but not all of the amount requested was dispensed before the allowed number of retries was exceeded. Most "
     "likely, the dispenser is out of one or more currencies."},
    {605, "Bills Retracted",
     "Some or all of the notes presented were not taken in the allowed time and were retracted. There is no way to "
     "know if some or all of the notes were retracted without balancing the machine or checking the reject bin."},
    {606, "Partial Dispense",
     "Could not pay the entire amount in one bundle. Requires the card to be re-inserted to pay remaining amount."},
    {607, "Amount exceeds one bundle",
     "Amount requested could not be dispensed in one bundle, and the settings do not allow multiple bundles to be "
     "dispensed."},
    {608, "Transaction took too long", "The dispenser could not dispense in a reasonable time, usually one minute."},
    {609, "Partial Dispense", "Coin changer did not pay entire amount of change due."},
    {610, "Coin dispenser not available", "Coin changer is disconnected or not in service."},
    {611, "Amount exceeds one bundle. Please reswipe.",
     "Amount requested could not be dispensed in one bundle. Reswipe required to dispense remaining amount."},
    {614, "No dispense",
     "No cash was dispensed before the allowed number of retries was exceeded. There could be a jam in the dispenser, "
     "or one or more cassettes could be out of bills."},
    {615, "Coin changer busy",
     "Could not process the transaction while the coin changer was busy with the previous transaction."},
    {701, "Could not get signature.", "There was an error while attempting to get the signature."},
};

// Seed rows for tran_status_desc, codes 10 through 15. Each long text must stay within
// varchar(255), and each one here is well under that.
const CodeText kTranStatuses[] = {
    {10, "New request",
     "This status indicates a transaction is being processed. If it stays a type 10, there was a problem during "
     "processing."},
    {11, "Authorized",
     "This indicates an authorized transaction that has not yet gotten a response from the ATM or dispenser to "
     "indicate success or failure of the dispense."},
    {12, "Completed", "This is an authorized transaction that the dispenser has indicated was a successful dispense."},
    {13, "Void",
     "The transaction failed. Some or all of the amount requested could not be dispensed. See the error_code for more "
     "detail."},
    {14, "Partial",
     "Some of the amount requested could not be dispensed. This is usually due to a multi-bundle transaction."},
    {15, "Reversed",
     "The transaction was authorized, but the dispenser or ATM could not dispense some or all of the cash. See the "
     "error_code for more detail."},
};

// Captions for transaction columns, written into tran_field_desc. Field names must fit varchar(30)
// and captions must fit varchar(15); the longest here are "cassette_1_disp" at 15 characters and
// "Err Code" or "Amt Auth" at 8.
const FieldCaption kTranFields[] = {
    {"tran_status", "Status"},     {"error_code", "Err Code"},    {"dev_id", "Dev ID"},
    {"amt_req", "Amt Req"},        {"amt_auth", "Amt Auth"},      {"cassette_1_disp", "Cass 1"},
    {"cassette_2_disp", "Cass 2"}, {"cassette_3_disp", "Cass 3"}, {"cassette_4_disp", "Cass 4"},
    {"cassette_5_disp", "Cass 5"}, {"cassette_6_disp", "Cass 6"}, {"tran_code", "Tran Cd"},
    {"date_time", "Date"},         {"track2", "Track 2"},         {"bank_id_nbr", "Bank ID"},
    {"card_nbr", "Card #"},        {"receipt_nbr", "Receipt"},
};

// Captions for card columns, written into card_field_desc under the same limits;
// "last_activity_date" at 18 characters and "Date Issued" at 11 are the longest here.
const FieldCaption kCardFields[] = {
    {"bank_id_nbr", "Bank ID"},     {"dev_id", "Dev ID"},
    {"card_nbr", "Card Nbr"},       {"card_amt", "Total Amt"},
    {"avail_amt", "Avail Amt"},     {"card_status", "Status"},
    {"issued_date", "Date Issued"}, {"last_activity_date", "Last Used"},
};

// Seed rows for status_desc, in the order their inserts run. The third value is caution_flag as a
// newly created table gets it. The caution_flag upgrade in StatusDescTable does not read these
// values; it sets flags on an older table from its own code ranges.
const StatusRow kStatuses[] = {
    {"000K", "Out of notes, unknown cassette.", 1},
    {"0013", "Cassette 1 out of notes.", 1},
    {"0016", "Cassette 2 out of notes.", 1},
    {"0019", "Cassette 3 out of notes.", 1},
    {"0025", "Cassette 4 out of notes.", 1},
    {"0012", "Cassette 1 low on notes.", 1},
    {"0018", "Cassette 2 low on notes.", 1},
    {"0024", "Cassette 3 low on notes.", 1},
    {"0030", "Cassette 4 low on notes.", 1},
    {"0210", "Cash Handler routine errors.", 1},
    {"0220", "Cash Handler Warning condition, investigate.", 1},
    {"0230", "Cash Handler Suspended due to suspected tampering", 1},
    {"0240", "Cash handler Fatal error.", 1},
    {"0211", "Cassette 1 routine errors.", 1},
    {"0212", "Cassette 2 routine errors.", 1},
    {"0213", "Cassette 3 routine errors.", 1},
    {"0214", "Cassette 4 routine errors.", 1},
    {"0221", "Cassette 1 Warning condition, investigate.", 1},
    {"0222", "Cassette 2 Warning condition, investigate.", 1},
    {"0223", "Cassette 3 Warning condition, investigate.", 1},
    {"0224", "Cassette 4 Warning condition, investigate.", 1},
    {"0231", "Cassette 1 Suspended due to suspected tampering", 1},
    {"0232", "Cassette 2 Suspended due to suspected tampering", 1},
    {"0233", "Cassette 3 Suspended due to suspected tampering", 1},
    {"0234", "Cassette 4 Suspended due to suspected tampering", 1},
    {"0241", "Cassette 1 Fatal error.", 1},
    {"0242", "Cassette 2 Fatal error.", 1},
    {"0243", "Cassette 3 Fatal error.", 1},
    {"0244", "Cassette 4 Fatal error.", 1},
    {"000N", "Double detect (notes rejected).", 0},
    {"0101", "Pick failure.", 1},
    {"0006", "Magnets set incorrectly.", 1},
    {"47", "Transport problem.", 1},
    {"49", "Pick Sensor failure.", 1},
    {"4A", "Exit Sensor Blocked.", 1},
    {"4C", "Bills.", 1},
    {"4D", "Exit Sensor Blocked.", 1},
    {"9001", "Format error.", 1},
    {"9002", "Reject cassette problem.", 1},
    {"9003", "Delivery error.", 1},
    {"9004", "Too many notes requested.", 1},
    {"9005", "Too many notes on conveyor.", 1},
    {"9006", "Illegal cassette number.", 1},
    {"9007", "Main Motor failure.", 1},
    {"9008", "High pressure.", 1},
    {"9009", "Communication problem.", 1},
    {"9010", "BD not set (Lifts are down).", 1},
    {"9011", "Cassette 5 out of notes.", 1},
    {"9012", "Cassette 6 out of notes.", 1},
    {"9013", "Cassette 5 low on notes.", 1},
    {"9014", "Cassette 6 low on notes.", 1},
    {"9015", "Gain out limit.", 1},
    {"9016", "Feed sensor fail.", 1},
    {"9017", "Internal error.", 1},
    {"9018", "Reject cassette overfilled.", 1},
    {"9019", "Timeout while waiting for device to respond.", 1},
    {"9020", "Notes detected in throat (bill jam)", 1},
    {"1001", "Unknown unsolicited status message type.", 0},
    {"1002", "Power interruption.", 0},
    {"1003", "Card not taken in allowed time, card captured or jammed.", 1},
    {"1004", "The mechanism failed to eject the card and it was captured or jammed.", 1},
    {"1005", "Card reader error", 1},
    {"1006", "Error in Track 3 data", 1},
    {"1007", "Card capture bin overfilled.", 1},
    {"1008", "Short dispense.", 1},
    {"1009", "No notes dispensed.", 1},
    {"1010", "Receipt printer failure.", 1},
    {"1011", "Receipt printer not configured.", 1},
    {"1012", "Receipt paper low.", 1},
    {"1013", "Receipt paper out.", 1},
    {"1014", "Receipt ribbon replacement recommended.", 1},
    {"1015", "Receipt ribbon replacement mandatory.", 1},
    {"1016", "Receipt print head replacement recommended.", 1},
    {"1017", "Receipt print head replacement mandatory.", 1},
    {"1018", "Receipt Knife replacement recommended.", 1},
    {"1020", "Journal print operation not completed", 1},
    {"1021", "Journal printer not configured", 0},
    {"1022", "Journal printer backup activated", 1},
    {"1023", "Journal backup and reprint terminated", 1},
    {"1024", "Journal printer backup reprint started", 1},
    {"1025", "Journal printer backup halted", 1},
    {"1026", "Journal printer backup log security error", 1},
    {"1027", "Journal printer backup reprint halted", 1},
    {"1028", "Journal printer backup tamper state entered", 1},
    {"1032", "Journal paper low.", 1},
    {"1033", "Journal paper out.", 1},
    {"1034", "Journal ribbon replacement recommended.", 1},
    {"1035", "Journal ribbon replacement mandatory.", 1},
    {"1036", "Journal print head replacement recommended.", 1},
    {"1037", "Journal print head replacement mandatory.", 1},
    {"1041", "Encryptor error.", 1},
    {"1042", "Encryptor not configured.", 1},
    {"1043", "Encryptor tampering detected.", 1},
    {"1044", "Encryptor keyspace setup is illegal.", 1},
    {"1045", "Encryptor communications failure.", 1},
    {"1050", "Supervisor mode exit.", 0},
    {"1051", "Supervisor mode entry.", 0},
    {"1060", "In Service Supervisor mode exit.", 0},
    {"1061", "In Service Supervisor mode entry.", 0},
    {"1070", "Clear fitness executed.", 0},
    {"1071", "Faulty dispense, notes dispensed unknown.", 1},
    {"1072", "Some notes retracted after presentation.", 1},
    {"1073", "Command reject.", 0},
    {"1081", "Coin low thresholds not set. No coins dispensed.", 1},
    {"1083", "Invalid hopper requested. No coins dispensed.", 1},
    {"1084", "Coin dispense failed (non-jam). Some coins may have been dispensed.", 1},
    {"1089", "Coin dispense failed (hopper jam). Some coins may have been dispensed.", 1},
    {"1090", "Coin dispense failed (chute jam). Some coins may have been dispensed.", 1},
    {"1091", "Coin dispense failed (chute exit block). No coins dispensed.", 1},
    {"1092", "Coin dispense failed due to CDM fitness. No coins dispensed.", 1},
    {"1093", "Coin dispense failed due to tamper detection. No coins dispensed.", 1},
    {"1095", "Coin hopper 1 fatal status.", 1},
    {"1096", "Coin hopper 2 fatal status.", 1},
    {"1097", "Coin hopper 3 fatal status.", 1},
    {"1098", "Coin hopper 4 fatal status.", 1},
    {"1100", "Load Begun.", 0, "; "},
    {"1101", "Load Completed.", 0, "; "},
    {"1110", "Out of service.", 0, "; "},
    {"1111", "In service.", 0, "; "},
    {"1112", "Communcations lost.", 1, "; "},
    {"1113", "Communcations Restored.", 0},
    {"1121", "Coin hopper 1 low on coins.", 0},
    {"1122", "Coin hopper 2 low on coins.", 0},
    {"1123", "Coin hopper 3 low on coins.", 0},
    {"1124", "Coin hopper 4 low on coins.", 0},
    {"1131", "Coin hopper 1 empty.", 0},
    {"1132", "Coin hopper 2 empty.", 0},
    {"1133", "Coin hopper 3 empty.", 0},
    {"1134", "Coin hopper 4 empty.", 0},
    {"1200", "Vibration and/or heat sensor inactive.", 0},
    {"1201", "Vibration and/or heat sensor active.", 0},
    {"1202", "Door contact sensor inactive.", 0},
    {"1203", "Door contact sensor active.", 0},
    {"1204", "Door signal sensor inactive.", 0},
    {"1205", "Door signal sensor active.", 0},
    {"1206", "Electronics enclosure sensor inactive.", 0},
    {"1207", "Electronics enclosure sensor active.", 0},
    {"1208", "Deposit bin out.", 0},
    {"1209", "Deposit bin in.", 0},
    {"1210", "Card bin out.", 0},
    {"1211", "Card bin in.", 0},
    {"1212", "Currency reject bin out.", 0},
    {"1213", "Currency reject bin in.", 0},
    {"1214", "Currency cassette in position 1 (top) out.", 0},
    {"1215", "Currency cassette in position 1 (top) in.", 0},
    {"1216", "Currency cassette in position 2 out.", 0},
    {"1217", "Currency cassette in position 2 in.", 0},
    {"1218", "Currency cassette in position 3 out.", 0},
    {"1219", "Currency cassette in position 3 in.", 0},
    {"1220", "Currency cassette in position 4 (bottom) out.", 0},
    {"1221", "Currency cassette in position 4 (bottom) in.", 0},
    {"1222", "Coin dispenser out.", 0},
    {"1223", "Coin dispenser in.", 0},
    {"1224", "Coin dispenser hopper 1 out.", 0},
    {"1225", "Coin dispenser hopper 1 in.", 0},
    {"1226", "Coin dispenser hopper 2 out.", 0},
    {"1227", "Coin dispenser hopper 2 in.", 0},
    {"1228", "Coin dispenser hopper 3 out.", 0},
    {"1229", "Coin dispenser hopper 3 in.", 0},
    {"1230", "Coin dispenser hopper 4 out.", 0},
    {"1231", "Coin dispenser hopper 4 in.", 0},
    {"1232", "DPM pockets open", 0},
    {"1233", "DPM pockets closed", 0},
};

// error_desc gives its integer code as a quoted text; the server converts it.
std::string InsertErrorCode(const CodeText& row) {
    // Values are positional in the create text's order: error_code, short_desc, long_desc. For
    // example, row 65 yields Quoted("65") followed by the two quoted texts.
    return "insert into error_desc values (" + Quoted(std::to_string(row.code)) + "," + Quoted(row.shortDesc) + "," +
           Quoted(row.longDesc) + ")";
}

std::string InsertTranStatus(const CodeText& row) {
    // Unlike error_desc, the code goes in unquoted, so code 12 is written as the bare digits 12
    // ahead of the quoted texts.
    return "insert into tran_status_desc values(" + std::to_string(row.code) + "," + Quoted(row.shortDesc) + "," +
           Quoted(row.longDesc) + ")";
}

std::string InsertCaption(const std::string& table, const FieldCaption& row) {
    // The table name is spliced in unquoted and the values are positional, so both caption tables
    // must keep field_name before short_desc as their column order.
    return "insert into " + table + " values (" + Quoted(row.fieldName) + ", " + Quoted(row.shortDesc) + ")";
}

std::string InsertStatus(const StatusRow& row) {
    // caution_flag is written bare after a comma and a space. tail comes after the closing
    // parenthesis, so the five rows from 1100 to 1112 give statements that end in "; ", and every
    // other row ends at ")".
    return "insert into status_desc values(" + Quoted(row.status) + "," + Quoted(row.shortDesc) + ", " +
           std::to_string(row.cautionFlag) + ")" + row.tail;
}

// Maps each row of a built-in array to one statement through format, keeping array order. N is
// deduced from the array, so a row added to a table above needs no count changed anywhere.
template <class Row, std::size_t N, class Format>
std::vector<std::string> Inserts(const Row (&rows)[N], Format format) {
    std::vector<std::string> statements;
    for (const Row& row : rows) statements.push_back(format(row));
    return statements;
}

}  // namespace

// Creates error_desc with error_code as its primary key. The fourth member holds one insert per
// kErrorCodes row, and the empty fifth member means the table has no column upgrades. Seeding a
// row that already exists fails on the primary key.
const TableDefinition& ErrorDescTable() {
    // The function-local static is built on the first call; every later call returns the same
    // object with the statements already generated.
    static const TableDefinition table{
        "fCheckErrorDesc",
        "error_desc",
        "(error_code integer primary key, short_desc varchar(80), long_desc text)",
        Inserts(kErrorCodes, InsertErrorCode),
        {},
    };
    return table;
}

// Same shape as error_desc, except that long_desc is varchar(255) rather than text and the code is
// inserted unquoted.
const TableDefinition& TranStatusDescTable() {
    static const TableDefinition table{
        "fCheckTranStatusDesc",
        "tran_status_desc",
        "(tran_status integer primary key, short_desc varchar(80), long_desc varchar(255))",
        Inserts(kTranStatuses, InsertTranStatus),
        {},
    };
    return table;
}

// The lambda fixes the table name, because InsertCaption serves both caption tables and Inserts
// passes only the row.
const TableDefinition& TranFieldDescTable() {
    static const TableDefinition table{
        "fCheckTranFieldDesc",
        "tran_field_desc",
        "(field_name varchar(30) primary key, short_desc varchar(15))",
        Inserts(kTranFields, [](const FieldCaption& row) { return InsertCaption("tran_field_desc", row); }),
        {},
    };
    return table;
}

// Same column layout as tran_field_desc; only the check name, the table name and the rows differ.
const TableDefinition& CardFieldDescTable() {
    static const TableDefinition table{
        "fCheckCardFieldDesc",
        "card_field_desc",
        "(field_name varchar(30) primary key, short_desc varchar(15))",
        Inserts(kCardFields, [](const FieldCaption& row) { return InsertCaption("card_field_desc", row); }),
        {},
    };
    return table;
}

// Order matters in the upgrade: the column must be added before any update, and every row is set
// to 1 before the clearing updates run. For example, '1110' is set to 1, falls within
// '1100'..'1111' and is cleared to 0, while '1112' lies outside that range and keeps 1. Because
// the comparison is on text, a code such as '47' sorts after '1233' ('4' > '1'), so no range
// catches it. The range '1011'..'1011' matches '1011' alone.
const TableDefinition& StatusDescTable() {
    // A table older than caution_flag gets it set for every row, then cleared for the ranges of
    // codes that call for no caution (codes compared as text).
    static const TableDefinition table{
        "fCheckStatusDesc",
        "status_desc",
        "(status char(4) primary key, short_desc varchar(80), caution_flag integer)",
        Inserts(kStatuses, InsertStatus),
        {{"caution_flag",
          {
              "alter table status_desc add caution_flag integer",
              "update status_desc set caution_flag=1",
              "update status_desc set caution_flag=0 where status>='0211' and status<='0214'",
              "update status_desc set caution_flag=0 where status>='1001' and status<='1003'",
              "update status_desc set caution_flag=0 where status>='1011' and status<='1011'",
              "update status_desc set caution_flag=0 where status>='1021' and status<='1022'",
              "update status_desc set caution_flag=0 where status>='1050' and status<='1070'",
              "update status_desc set caution_flag=0 where status='1073'",
              "update status_desc set caution_flag=0 where status>='1100' and status<='1111'",
              "update status_desc set caution_flag=0 where status='1113'",
              "update status_desc set caution_flag=0 where status>='1200' and status<='1233'",
          }}},
    };
    return table;
}

// Returns one fixed update, built once and handed back by reference on every call.
const std::string& StatusRewordingBeforeUpgrade() {
    // Touches only the short_desc of row '1005'; when no such row exists, the update changes
    // nothing and does not fail.
    static const std::string statement = "update status_desc set short_desc='Card read error' where status='1005'";
    return statement;
}

const std::string& StatusRewordingAfterUpgrade() {
    // Gives '000N' the same short text its row carries in kStatuses, replacing whatever wording is
    // stored.
    static const std::string statement =
        "update status_desc set short_desc='Double detect (notes rejected).' where status='000N'";
    return statement;
}

}  // namespace schema
