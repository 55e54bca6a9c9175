#pragma once
// A fresh folder for one test's files, named after the process and the running test, removed
// with everything in it when the object goes.

#include <filesystem>
#include <string>

namespace tests {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of name inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes bytes into the file name (replacing it) and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace tests
