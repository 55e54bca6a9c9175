#pragma once
// Opens the trace log in a fresh temporary folder for one test and reads back the texts of
// its lines (without the time stamp).

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TraceStuff.h"

class TraceCapture {
public:
    TraceCapture() {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("norvak-trace-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        OpenTrace(folder_, "trace");
    }
    ~TraceCapture() {
        CloseTrace();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The texts written since the log was opened or last cleared, in order.
    std::vector<std::string> lines() const {
        std::ifstream file(folder_ / "trace.log", std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        const std::string all = content.str();
        std::vector<std::string> texts;
        constexpr std::size_t stampLength = 16;  // "mm-dd hh:nn:ss: "
        std::size_t start = 0;
        for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
            texts.push_back(all.substr(start + stampLength, end - start - stampLength));
        return texts;
    }

    void clear() {
        CloseTrace();
        std::filesystem::remove(folder_ / "trace.log");
        std::filesystem::remove(folder_ / "trace.idx");
        OpenTrace(folder_, "trace");
    }

private:
    std::filesystem::path folder_;
};
