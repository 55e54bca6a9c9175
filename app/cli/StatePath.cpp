/*
 * Derives a state file path from the options and two environment values, and creates the file's
 * folder on demand. A reject file, when given, decides the path outright. Otherwise the folder is
 * the state home, else home/.local/state, else the system temp folder. The file name joins the
 * lowercased type name, both sanitized data source names and a short hash of the full names.
 */
#include "app/cli/StatePath.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/engine/Sha256.h"
#include "app/engine/TableLists.h"

namespace app {
namespace {

// A data source's name as part of a file name: letters, digits, ".", "-" and "_" kept, the
// rest "_", at most 40 characters.
std::string FileNamePart(const std::string& name) {
    std::string part;
    // Truncation happens before replacement, so "my db/2" becomes "my_db_2" and each byte of a
    // multi-byte character becomes its own "_".
    for (char c : name.substr(0, 40)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        part += kept ? c : '_';
    }
    return part;
}

}  // namespace

std::string DefaultStatePath(const CliOptions& options, const std::string& stateHome, const std::string& home) {
    if (options.rejectFile) return *options.rejectFile + ".state";
    const std::filesystem::path folder = !stateHome.empty() ? std::filesystem::path(stateHome)
                                         : !home.empty()    ? std::filesystem::path(home) / ".local" / "state"
                                                            : std::filesystem::temp_directory_path();
    // The names in full tell runs apart whatever their shortened parts look like.
    const std::string digest = Sha256Hex(options.source + '\n' + options.destination).substr(0, 8);
    // Only the first 8 hex digits of the hash are kept.
    std::string name(TypeName(options.type));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name += "-" + FileNamePart(options.source) + "-" + FileNamePart(options.destination) + "-" + digest + ".state";
    return (folder / "converter" / name).string();
}

void MakeStateFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no folder part, so there is nothing to create.
    if (folder.empty()) return;
    std::error_code error;
    // The error_code overload turns failure into a runtime_error naming the folder; an existing
    // folder is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make the state folder " + folder.string() + ": " + error.message());
}

}  // namespace app
