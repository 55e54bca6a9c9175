#include "app/engine/SourceReader.h"

#include "app/engine/TableLists.h"
#include "dbaccess/Names.h"

namespace app {

SourceReader::SourceReader(dbaccess::Connection& source, std::string table, bool batch, CopyProgress& progress)
    : reader_(source, std::move(table)),
      key_(batch ? std::string(kBatchKey) : std::string()),
      phase_(batch ? Phase::Windows : Phase::Whole),
      progress_(progress) {}

long long SourceReader::findMinimum(std::optional<std::int64_t> from) {
    windowStart_ = reader_.smallestKey(key_, from).value_or(from.value_or(0));
    return windowStart_;
}

bool SourceReader::openNext() {
    switch (phase_) {
        case Phase::Whole:
            reader_.openAll();
            logStatement();
            phase_ = Phase::Finished;
            return reader_.next();
        case Phase::Windows:
            while (true) {
                reader_.openKeyRange(key_, windowStart_, windowStart_ + kKeyWindow);
                logStatement();
                windowStart_ += kKeyWindow;
                if (reader_.next()) return true;
                const std::optional<std::int64_t> next = reader_.smallestKey(key_, windowStart_);
                if (!next) break;
                windowStart_ = *next;
            }
            reader_.openNullKeys(key_);
            logStatement();
            phase_ = Phase::Finished;
            return reader_.next();
        case Phase::Finished: break;
    }
    return false;
}

bool SourceReader::nextRow() { return reader_.next(); }

void SourceReader::logStatement() {
    progress_.sourceStatement(reader_.statement());
    keyColumn_ = -1;
    const auto& row = reader_.row();
    for (std::size_t i = 0; !key_.empty() && i < row.size(); ++i)
        if (dbaccess::SameName(row[i].name(), key_)) {
            keyColumn_ = static_cast<int>(i);
            break;
        }
}

std::optional<std::int64_t> SourceReader::currentKey() const {
    if (keyColumn_ < 0) return std::nullopt;
    const dbaccess::Field& key = reader_.row()[static_cast<std::size_t>(keyColumn_)];
    if (key.isNull()) return std::nullopt;
    return key.asInt64();
}

}  // namespace app
