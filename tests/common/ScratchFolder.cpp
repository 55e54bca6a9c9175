/*
 * The folder name joins the process id, a process-wide counter and the running test's name. The
 * counter keeps two folders made in one test apart. Outside any test the name has no test part.
 */
#include "tests/common/ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace tests {

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "converter-scratch-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    if (test) name += std::string("-") + test->name();
    // Keeps the name a single path component.
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests are named "Case/Param"
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // Errors are ignored so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

}  // namespace tests
