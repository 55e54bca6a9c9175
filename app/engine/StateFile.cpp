/*
 * Records a copy run's progress as lines of JSON and reads them back into a RecordedRun. The
 * constructor writes the header and any kept table ranges to a fresh file, flushes it, renames it
 * into place and keeps the descriptor open. After that, planned, split and done each append their
 * lines under the mutex, and each write is flushed with fsync before it returns. ReadStateFile
 * checks the header, then replays the lines in order through Apply, which rebuilds each table's
 * parts, and the first line it cannot parse or apply ends the reading. remove closes and deletes
 * the file, and later writes do nothing.
 */
#include "app/engine/StateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace app {
namespace {

using Json = nlohmann::ordered_json;
using dbaccess::KeyRange;

// The header's "state" value; ReadStateFile refuses any file whose first line does not carry it.
constexpr const char* kStateTag = "converter copy run";

// The message takes its text from the current errno, so this must be called right after the system
// call that failed.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error("cannot " + what + " the state file " + path + ": " + std::strerror(errno));
}

// An open end of a range is written as JSON null, and BoundOf reads null back as no bound.
Json Bound(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(nullptr); }

// Whole-table and null-key parts are written as one-flag objects and only key ranges carry bounds,
// which is why RangeOf tests the flags before reading from and to.
Json RangeJson(const KeyRange& range) {
    switch (range.kind) {
        case KeyRange::Kind::AllRows: return {{"all_rows", true}};
        case KeyRange::Kind::NullKeys: return {{"null_keys", true}};
        case KeyRange::Kind::Keys: break;
    }
    return {{"from", Bound(range.from)}, {"to", Bound(range.to)}};
}

std::optional<std::int64_t> BoundOf(const Json& json, const char* name) {
    const Json& value = json.at(name);
    if (value.is_null()) return std::nullopt;
    return value.get<std::int64_t>();
}

KeyRange RangeOf(const Json& json) {
    if (json.contains("all_rows")) return KeyRange::All();
    if (json.contains("null_keys")) return KeyRange::NullKeys();
    return KeyRange::Between(BoundOf(json, "from"), BoundOf(json, "to"));
}

std::string Line(const Json& json) { return json.dump() + "\n"; }

Json PlanJson(const std::string& table, const TableRanges& ranges) {
    Json parts = Json::array();
    for (const RangeState& part : ranges) parts.push_back(RangeJson(part.range));
    return {{"table", table}, {"plan", std::move(parts)}};
}

// One line of a state file applied to what the lines before it recorded.
void Apply(const Json& line, RecordedRun& recorded) {
    // operator[] creates the table's entry on its first line, so the plan line that usually comes
    // first starts from an empty list.
    TableRanges& ranges = recorded.tables[line.at("table").get<std::string>()];
    // A later plan replaces all of the table's parts and marks them not done; the done lines
    // written after it mark them again.
    if (line.contains("plan")) {
        ranges.clear();
        for (const Json& part : line.at("plan")) ranges.push_back({RangeOf(part), false});
        return;
    }
    const bool split = line.contains("split");
    const KeyRange range = RangeOf(line.at(split ? "split" : "done"));
    // Only an equal part that is not yet done matches, so a repeated done line, or a split of a
    // part already done, throws here.
    const auto part = std::find_if(ranges.begin(), ranges.end(),
                                   [&](const RangeState& state) { return state.range == range && !state.done; });
    if (part == ranges.end()) throw std::invalid_argument("a part the plan does not hold");
    if (!split) {
        part->done = true;
        return;
    }
    // Example: the part {from 1000, to null} split at 5000 becomes {1000, 5000}, and {5000, null}
    // is inserted right after it; range is a copy, so range.to still holds the old end.
    const std::int64_t at = line.at("at").get<std::int64_t>();
    part->range.to = at;
    ranges.insert(part + 1, {KeyRange::Between(at, range.to), false});
}

// Flushes the folder after the rename so the new directory entry reaches the disk; a folder that
// cannot be opened is skipped without an error.
void SyncFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Loops until every byte is written, because write may take fewer bytes than asked. EINTR retries,
// a zero or failed write throws, and the closing fsync makes the text durable before the call
// returns.
void WriteAll(int fd, const std::string& text, const std::string& path) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("write", path);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) Fail("flush", path);
}

}  // namespace

// The header must parse and carry the state tag, and any fault in it becomes one runtime_error
// naming the path.
std::optional<RecordedRun> ReadStateFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        // A missing file means there is no earlier run to resume.
        if (errno == ENOENT) return std::nullopt;
        Fail("read", path);
    }
    RecordedRun recorded;
    std::string text;
    if (!std::getline(in, text)) throw std::runtime_error("the state file " + path + " is empty");
    try {
        const Json header = Json::parse(text);
        if (header.value("state", "") != kStateTag) throw std::invalid_argument("no state file");
        recorded.run = {header.at("type").get<int>(), header.at("source").get<std::string>(),
                        header.at("destination").get<std::string>()};
    } catch (const std::exception&) {
        throw std::runtime_error(path + " is no state file of a copy run");
    }
    while (std::getline(in, text) && !in.eof()) {  // a last line without its end was cut short
        try {
            Apply(Json::parse(text), recorded);
        } catch (const std::exception&) {
            break;
        }
    }
    return recorded;
}

// Writing into path.new first means a crash leaves either the old file or the complete new one at
// the path, never a partial one.
StateFile::StateFile(std::string path, const RunIdentity& run, const std::map<std::string, TableRanges>& kept)
    : path_(std::move(path)) {
    std::string text =
        Line({{"state", kStateTag}, {"type", run.type}, {"source", run.source}, {"destination", run.destination}});
    for (const auto& [table, ranges] : kept) {
        text += Line(PlanJson(table, ranges));
        for (const RangeState& part : ranges)
            if (part.done) text += Line({{"table", table}, {"done", RangeJson(part.range)}});
    }
    const std::string fresh = path_ + ".new";
    // Mode 0600 limits the file to its owner, and O_TRUNC clears any leftover .new file.
    fd_ = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) Fail("write", fresh);
    WriteAll(fd_, text, fresh);
    // The descriptor stays valid across the rename and now refers to the file at path_, which
    // later lines are appended to.
    if (::rename(fresh.c_str(), path_.c_str()) != 0) Fail("replace", path_);
    SyncFolder(path_);
    ::lseek(fd_, 0, SEEK_END);
}

StateFile::~StateFile() {
    if (fd_ >= 0) ::close(fd_);
}

void StateFile::write(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return;
    WriteAll(fd_, line, path_);
}

// The plan and its done lines go out in one write under one lock, so no other thread's line can
// fall between them.
void StateFile::planned(const std::string& table, const TableRanges& ranges) {
    std::string text = Line(PlanJson(table, ranges));
    for (const RangeState& part : ranges)
        if (part.done) text += Line({{"table", table}, {"done", RangeJson(part.range)}});
    write(text);
}

void StateFile::split(const std::string& table, const KeyRange& range, std::int64_t at) {
    write(Line({{"table", table}, {"split", RangeJson(range)}, {"at", at}}));
}

void StateFile::done(const std::string& table, const KeyRange& range) {
    write(Line({{"table", table}, {"done", RangeJson(range)}}));
}

// Once fd_ is -1, later planned, split and done calls write nothing.
void StateFile::remove() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    std::filesystem::remove(path_);
}

}  // namespace app
