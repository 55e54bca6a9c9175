#pragma once
// The reject file: each row the destination refused as one JSON line, so that an operator can
// mend the lines and load them again:
//   {"table":"images","key":"capture_seq_nbr=5","sqlstate":"23000","message":"...",
//    "values":{"capture_seq_nbr":5,"name":"north","data":{"length":1024,"sha256":"..."}}}
// Texts are written as they are (bytes that are not UTF-8 as U+FFFD), numbers as numbers,
// date-times as "yyyy-mm-dd hh:nn:ss", nulls as null, binary data as its length and SHA-256.
// Each line is flushed as it is written, so an interrupted run keeps its lines.

#include <fstream>
#include <mutex>
#include <string>

#include "dbaccess/RefusedRow.h"

namespace app {

class RejectFile {
public:
    // Creates or empties the file, or appends to it; throws std::runtime_error when it cannot
    // be written.
    RejectFile(const std::string& path, bool append);

    // From any thread.
    void write(const std::string& table, const dbaccess::RefusedRow& row);

    // One refused row's line, without its line end.
    static std::string Line(const std::string& table, const dbaccess::RefusedRow& row);

private:
    std::string path_;
    std::mutex mutex_;
    std::ofstream out_;
};

}  // namespace app
