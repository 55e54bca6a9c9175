/*
 * Parses norvak-host's command line into HostOptions with CLI11. Flags are bound straight to their
 * fields. Each valued option is first gathered as raw text. Its setter in valued converts and
 * checks that text only after parsing, so a bad value is reported by the option's name. Leftover
 * arguments, the --settings conflict and a missing data source are checked after that. kHostUsage
 * is the text main prints for help and after a usage error.
 */
#include "store/host/HostOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>

#include "support/ValueError.h"

namespace store {

// The option list here mirrors the options registered in ParseHostOptions, so an added option
// belongs in both.
const char* const kHostUsage =
    "Usage: norvak-host [options] DATA_SOURCE\n"
    "  or:  norvak-host [options] --settings FILE\n"
    "Runs one dispense cycle of the kiosk software against a Norvak database and prints each step:\n"
    "processing rules, cassette counts, a new and a completed transaction, the card update and load,\n"
    "the host and terminal totals and a status row. Each run writes one test transaction with a\n"
    "receipt number of its own, a test card and a status row; --delete-test removes them.\n"
    "\n"
    "Options:\n"
    "  DATA_SOURCE          ODBC data source name, or the path of a SQLite database file\n"
    "  --settings FILE      open the store as the kiosk does: data source \"norvak\", user name and\n"
    "                       scrambled password from section [Settings] of FILE\n"
    "  --database NAME      database on the server (when the data source names none)\n"
    "  --user NAME          user name; the password comes from NORVAK_PASSWORD or a prompt\n"
    "  --device N           dev_id of the device (default 1)\n"
    "  --cassettes LIST     the device's cassette ids, comma-separated (default: those the\n"
    "                       database holds for the device)\n"
    "  --bank N             bank id number of the test card (default 999)\n"
    "  --card N             card number of the test card (default: a new one for each run)\n"
    "  --amount X           amount requested (default 20.00)\n"
    "  --tran-code CODE     transaction code of the test transaction (default TEST)\n"
    "  --check-tables       create or upgrade the Norvak tables first\n"
    "  --delete-test        run no cycle: delete the test transactions of earlier runs (this tran\n"
    "                       code and bank), their cards and the status rows the runs wrote\n"
    "  --trace DIR          write the store's trace log (norvak-host.log, .idx) into DIR\n"
    "  --retry-pause MS     pause between attempts of a failing operation (default 2000)\n"
    "  --help, -h           show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "Exit status:\n"
    "  0  every step succeeded\n"
    "  1  a step failed\n"
    "  2  a wrong command line, or a connection error\n"
    "\n"
    "Environment:\n"
    "  NORVAK_PASSWORD      the password, with --user\n"
    "  ODBCSYSINI, ODBCINI  the ODBC configuration: the folder of odbcinst.ini and the system's\n"
    "                       odbc.ini, and the user's odbc.ini file\n";

namespace {

// Accepts only a whole int that fills the text: "12" gives 12. "12a", "", " 12", "+12" and values
// beyond int's range all fail.
bool ParseInt(const std::string& text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Each comma-separated item must pass ParseInt, so "1,2,3" gives {1,2,3} and "1,,2" or "1, 2"
// fail. An empty text gives an empty list. A trailing comma as in "1,2," is accepted, because
// getline yields no empty last item.
bool ParseIdList(const std::string& text, std::vector<int>& ids) {
    ids.clear();
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        int id = 0;
        if (!ParseInt(item, id)) return false;
        ids.push_back(id);
    }
    return true;
}

// Turns ParseCurrency's ValueError into false, so the caller can name the option in its message.
bool ParseAmount(const std::string& text, support::Currency& amount) {
    try {
        amount = support::ParseCurrency(text);
        return true;
    } catch (const support::ValueError&) {
        return false;
    }
}

}  // namespace

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error) {
    HostOptions options;
    using Setter = std::function<bool(const std::string&)>;
    // Each setter stores its option's value and returns false for an unusable one. --settings and
    // --trace also refuse an empty text, and --retry-pause refuses a negative number.
    const std::map<std::string, Setter> valued = {
        {"--settings",
         [&](const std::string& v) {
             options.settingsFile = v;
             return !v.empty();
         }},
        {"--database",
         [&](const std::string& v) {
             options.database = v;
             return true;
         }},
        {"--user",
         [&](const std::string& v) {
             options.user = v;
             return true;
         }},
        {"--device", [&](const std::string& v) { return ParseInt(v, options.devId); }},
        {"--cassettes", [&](const std::string& v) { return ParseIdList(v, options.cassetteIds); }},
        {"--bank",
         [&](const std::string& v) {
             options.bankIdNbr = v;
             return true;
         }},
        {"--card",
         [&](const std::string& v) {
             options.cardNbr = v;
             return true;
         }},
        {"--amount", [&](const std::string& v) { return ParseAmount(v, options.amount); }},
        {"--tran-code",
         [&](const std::string& v) {
             options.tranCode = v;
             return true;
         }},
        {"--trace",
         [&](const std::string& v) {
             options.traceFolder = v;
             return !v.empty();
         }},
        {"--retry-pause",
         [&](const std::string& v) { return ParseInt(v, options.retryPauseMs) && options.retryPauseMs >= 0; }},
    };

    CLI::App app("norvak-host", "norvak-host");
    app.set_help_flag();  // --help is an option of ours: main prints kHostUsage
    app.allow_extras();   // unknown options and a second data source are reported below
    // A repeated option keeps its last value, so "--device 2 --device 3" gives 3.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("-h,--help", options.help);
    app.add_flag("--version", options.version);
    app.add_flag("--check-tables", options.checkTables);
    app.add_flag("--delete-test", options.deleteTest);
    std::map<std::string, std::string> texts;
    // texts[name] creates each entry before add_option binds to it. std::map nodes do not move, so
    // the bound strings stay valid as later names are added.
    for (const auto& [name, setter] : valued) app.add_option(name, texts[name]);
    app.add_option("DATA_SOURCE", options.dataSource);
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 reads from the back
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    // Help and version return before any other check and before any setter runs, so "--help
    // --bogus" still shows the help.
    if (options.help || options.version) return options;
    // The first leftover decides the message. A word starting with "-" is an unknown option;
    // anything else is a second data source.
    for (const std::string& extra : app.remaining()) {
        error = extra.rfind("-", 0) == 0 ? "unknown option " + extra : "more than one data source given";
        return std::nullopt;
    }
    // Setters run only for options actually given, so defaults stay as they are. std::map order
    // means the alphabetically first bad option is reported: "--device y --amount x" reports
    // --amount.
    for (const auto& [name, setter] : valued) {
        if (app.count(name) > 0 && !setter(texts[name])) {
            error = "bad or missing value for " + name;
            return std::nullopt;
        }
    }
    // With a settings file ConnectStore uses only that file. DATA_SOURCE, --user and --database
    // given beside it are refused rather than dropped.
    if (!options.settingsFile.empty() &&
        (!options.dataSource.empty() || !options.user.empty() || !options.database.empty())) {
        error = "--settings names the data source and the user: give no DATA_SOURCE, --user or --database with it";
        return std::nullopt;
    }
    // Without either a settings file or a data source there is nothing to connect to.
    if (options.dataSource.empty() && options.settingsFile.empty()) {
        error = "no data source given";
        return std::nullopt;
    }
    return options;
}

}  // namespace store
