/*
 * Turns converter-cli's arguments into a CliOptions. CLI11 first collects each option as a raw
 * string, flag or list. This code then converts and checks them: type names through ParseType,
 * counts through ParseCount, type rules through ParseTypeRule. Rules that tie options together
 * come last. Every failure, CLI11's own or these checks, leaves as std::invalid_argument carrying
 * a message for the user. --help and --version skip the required-option checks, so they work on an
 * otherwise incomplete line.
 */
#include "app/cli/CliOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>
#include <utility>

namespace app {
namespace {

int ParseType(const std::string& text) {
    // Both the number and either spelling are accepted, so "1", "norvak" and "Norvak" all give 1,
    // while "NORVAK" is refused.
    if (text == "0" || text == "pictera" || text == "Pictera") return 0;
    if (text == "1" || text == "norvak" || text == "Norvak") return 1;
    throw std::invalid_argument("unknown database type '" + text + "' (pictera or norvak)");
}

// A whole number from 1 to `most`, written with digits only: no blanks, no sign.
long long ParseCount(const std::string& option, const std::string& text, long long most) {
    // Checked character by character before stoll, which would itself accept leading blanks and a
    // sign: " 5", "+5" and "-5" are all refused here.
    const bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    long long value = 0;
    if (digits) {
        try {
            // Digits alone can still exceed 9223372036854775807; stoll then throws out_of_range,
            // turned into 0 so the range check reports it like any other bad count.
            value = std::stoll(text);
        } catch (const std::out_of_range&) {
            value = 0;
        }
    }
    // With most at 64, "0", "65" and "" all throw, while "007" passes as 7.
    if (value < 1 || value > most)
        throw std::invalid_argument(option + " takes a whole number from 1 to " + std::to_string(most) + ", not '" +
                                    text + "'");
    return value;
}

// A day: a longer wait for one answer is a hang.
constexpr long long kLongestTimeout = 86400;
// Connections per side a run opens at most.
constexpr long long kMostJobs = 64;

}  // namespace

std::string CliUsage() {
    // The exit status values listed here match the constants in ExitStatus.h.
    return R"(Usage: converter-cli --type pictera|norvak --source DSN --dest DSN [options]

Copies the nine tables of the chosen database type from the source ODBC data source to the
destination, as "Go!" in the converter window does, and writes the window's message lines to
standard output. Passwords never go on the command line: they come from the environment
(below), or are asked for on the terminal without echo when a user name is given. On a
terminal a progress line is shown on standard error. Ctrl-C (or SIGTERM) cancels the run as
"Cancel!" does, even while a call waits for a server (a second Ctrl-C ends the program at
once). Before it changes anything the run refuses a destination that is the source itself and
a source that lacks tables of the chosen type. The run's lines end with a summary: per table
rows attempted, posted, errors and seconds, then the totals and the run's duration.

Options:
  --type TYPE          pictera (0) or norvak (1)
  --source DSN         source data source name (or the path of a SQLite database file)
  --dest DSN           destination data source name (or SQLite file path)
  --delete             delete the rows of each destination table first
  --verify             after each table, compare the destination's row count and checksum
                       with the source's ("Verified: ..." or "Verify FAILED: ...")
  --create-tables      before the copy, make each table of the type that the destination
                       lacks like the source's: its columns' names, their types mapped to
                       the destination's own (see --map-type), sizes, precision and scale,
                       nullability and primary key; no other index. Existing tables are
                       never altered. A column whose type has no faithful counterpart in
                       the destination refuses the run before it changes anything
  --print-ddl          write the CREATE TABLE statements --create-tables would run, one
                       per table, to standard output; copy nothing, change nothing
  --map-type SRC=DEST  map the source type SRC (a name such as enum, or a whole
                       declaration such as tinyint(1)) to the destination type DEST, before
                       the built-in mapping; repeatable, the last rule for a type counts
  --zero-dates-to-null write zero dates (0000-00-00) as NULL where the destination keeps
                       none, with a line that counts them (default: each is a row error)
  --jobs N             copy with N workers, each with a connection to the source and one
                       to the destination of its own: several tables, and key ranges of
                       one batch table, at once (default 1: one table after the other).
                       Each table's lines still come together, in table order
  --state FILE         record each copied part (a table, or a key range of a batch table)
                       in FILE, flushed to disk at once, for --resume (default: beside the
                       reject file, else in $XDG_STATE_HOME/converter or
                       ~/.local/state/converter, named after the type and data sources);
                       removed when a run ends without error
  --resume             continue an interrupted run, even one killed, into the same
                       destination. With its state file: parts recorded as copied are
                       kept, the rows of the others deleted and copied again. Without one:
                       tables already whole are skipped, batch tables go on after the key
                       window that holds the destination's largest key (sound after a run
                       with one worker), others are copied again (not with --delete)
  --rejects FILE       write each refused row to FILE as a JSON line (table, key, SQLSTATE,
                       message, values); with --resume the lines are appended
  --json               write JSON lines on standard output (progress events, every message
                       line, the summary); the human lines then go to standard error
  --source-user NAME   user name for the source (otherwise the data source's own)
  --dest-user NAME     user name for the destination
  --max-errors N       stop a table after N row errors (default: no limit)
  --timeout S          give up a call when the server has not answered for S seconds
                       (default 60; connecting gives up after 15)
  --verbose            also list each source statement on standard error
  --help               this text
  --version            the program's version

Exit status:
  0    the run ended with no error
  1    rows or tables failed (refused rows, table errors)
  2    the command line was wrong, or a data source or the reject file could not be opened
  3    every table copied, but a verified destination differs from its source
  4    the run was refused before it changed anything
  130  the run was cancelled

Environment:
  CONVERTER_SOURCE_PASSWORD  the source's password, with --source-user
  CONVERTER_DEST_PASSWORD    the destination's password, with --dest-user
  ODBCSYSINI, ODBCINI        the ODBC configuration: the folder of odbcinst.ini and the
                             system's odbc.ini, and the user's odbc.ini file
  CONVERTER_ENGINE           odbc: reach every data source through its ODBC driver
)";
}

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    CLI::App app("converter-cli", "converter-cli");
    app.set_help_flag();  // --help is an option of ours: main prints CliUsage()
    // TakeLast keeps an option's last value when it is given twice, so "--jobs 2 --jobs 4" gives
    // 4.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string type;
    std::string sourceUser;
    std::string destinationUser;
    std::string rejectFile;
    // Values arrive as strings and are converted after parsing, so a bad count is reported by
    // ParseCount's message rather than CLI11's.
    app.add_option("--type", type);
    app.add_option("--source", options.source);
    app.add_option("--dest", options.destination);
    auto* sourceUserOption = app.add_option("--source-user", sourceUser);
    auto* destinationUserOption = app.add_option("--dest-user", destinationUser);
    auto* rejectsOption = app.add_option("--rejects", rejectFile);
    std::string maxErrors;
    std::string timeout;
    std::string jobs;
    std::string stateFile;
    auto* maxErrorsOption = app.add_option("--max-errors", maxErrors);
    auto* timeoutOption = app.add_option("--timeout", timeout);
    auto* jobsOption = app.add_option("--jobs", jobs);
    auto* stateOption = app.add_option("--state", stateFile);
    std::vector<std::string> typeRules;
    // TakeAll overrides the default here and keeps every --map-type value, in command-line order.
    app.add_option("--map-type", typeRules)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Each flag is bound directly to its CliOptions field; disable_flag_override refuses forms
    // like --verify=false, and -h is accepted as a short alias.
    for (auto [name, flag] :
         {std::pair{"--delete", &options.deleteFirst}, std::pair{"--verbose", &options.verbose},
          std::pair{"--verify", &options.verify}, std::pair{"--resume", &options.resume},
          std::pair{"--zero-dates-to-null", &options.zeroDatesToNull}, std::pair{"--json", &options.json},
          std::pair{"--create-tables", &options.createTables}, std::pair{"--print-ddl", &options.printDdl},
          std::pair{"-h,--help", &options.help}, std::pair{"--version", &options.version}})
        app.add_flag(name, *flag)->disable_flag_override();

    // CLI11 reads the arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Unknown options, a missing value and stray positional arguments all end here, rethrown
        // as the one exception type callers catch.
        throw std::invalid_argument(e.what());
    }
    // count() tells an option given with an empty value apart from one not given, so "--rejects
    // ''" yields an empty name that the check below refuses.
    if (sourceUserOption->count() > 0) options.sourceUser = sourceUser;
    if (destinationUserOption->count() > 0) options.destinationUser = destinationUser;
    if (rejectsOption->count() > 0) options.rejectFile = rejectFile;
    // 0 stays the default meaning no limit, and an explicit --max-errors 0 is refused, since
    // ParseCount starts at 1.
    if (maxErrorsOption->count() > 0) options.maxErrors = ParseCount("--max-errors", maxErrors, LLONG_MAX);
    if (timeoutOption->count() > 0) options.timeoutSeconds = ParseCount("--timeout", timeout, kLongestTimeout);
    // The bound of 64 keeps the value within int before the cast.
    if (jobsOption->count() > 0) options.jobs = static_cast<int>(ParseCount("--jobs", jobs, kMostJobs));
    if (stateOption->count() > 0) options.stateFile = stateFile;
    for (const std::string& rule : typeRules) options.typeRules.push_back(ParseTypeRule(rule));
    // The type is converted after the counts, so a bad count is reported ahead of an unknown type
    // name.
    if (app.count("--type") > 0) options.type = ParseType(type);
    // Returning here lets --help or --version stand alone, though the counts and type rules above
    // were still checked.
    if (options.help || options.version) return options;
    // -1, the default, means --type was never given, since ParseType only returns 0 or 1.
    if (options.type < 0) throw std::invalid_argument("--type is required");
    if (options.source.empty() || options.destination.empty())
        throw std::invalid_argument("--source and --dest are required");
    // Resume keeps rows already copied, which --delete would remove first.
    if (options.resume && options.deleteFirst) throw std::invalid_argument("--resume and --delete exclude each other");
    if (options.rejectFile && options.rejectFile->empty()) throw std::invalid_argument("--rejects needs a file name");
    if (options.stateFile && options.stateFile->empty()) throw std::invalid_argument("--state needs a file name");
    return options;
}

}  // namespace app
