#include "engine/SourceReader.h"

#include "dbaccess/Query.h"
#include "engine/TableLists.h"

namespace converter {

SourceReader::SourceReader(db::Query& source, std::string table, bool batch, CopyProgress& progress)
    : source_(source),
      table_(std::move(table)),
      key_(batch ? std::string(kBatchKey) : std::string()),
      phase_(batch ? Phase::Windows : Phase::Whole),
      progress_(progress) {}

long long SourceReader::findMinimum() {
    source_.clearSql();
    open("Select min(" + key_ + ") from " + table_);
    const db::Field& minimum = source_.field(0);
    windowStart_ = minimum.isNull() ? 0 : minimum.asInt64();
    source_.close();
    return windowStart_;
}

bool SourceReader::openNext() {
    switch (phase_) {
        case Phase::Whole:
            open("select * from " + table_);
            phase_ = Phase::Finished;
            return true;
        case Phase::Windows:
            while (true) {
                open(windowStatement(windowStart_));
                windowStart_ += kKeyWindow;
                if (!source_.eof()) return true;
                long long next = 0;
                if (!nextKeyFrom(windowStart_, next)) break;
                windowStart_ = next;
            }
            open("select * from " + table_ + " where " + key_ + " is null");
            phase_ = Phase::Finished;
            return true;
        case Phase::Finished:
            break;
    }
    return false;
}

std::string SourceReader::currentKey() const { return keyField_ ? keyField_->asString() : std::string(); }

void SourceReader::open(const std::string& sql) {
    progress_.sourceStatement(sql);
    source_.setSql(sql);
    source_.open();
    keyField_ = key_.empty() ? nullptr : source_.findField(key_);
}

bool SourceReader::nextKeyFrom(long long from, long long& key) {
    open("select min(" + key_ + ") from " + table_ + " where " + key_ + ">=" + std::to_string(from));
    const db::Field& minimum = source_.field(0);
    const bool found = !minimum.isNull();
    if (found) key = minimum.asInt64();
    source_.close();
    return found;
}

std::string SourceReader::windowStatement(long long start) const {
    return "select * from " + table_ + " where " + key_ + ">=" + std::to_string(start) + " and " + key_ + "<" +
           std::to_string(start + kKeyWindow);
}

}  // namespace converter
