#include "common/core/ProgramFolder.h"

#include <algorithm>
#include <filesystem>

namespace velmora {

namespace {
std::string& folderStorage() {
    static std::string folder = std::filesystem::current_path().string();
    return folder;
}
}  // namespace

const std::string& programFolder() { return folderStorage(); }

void setProgramFolder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    folderStorage() = std::move(folder);
}

void initProgramFolder(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 != nullptr) exe = std::filesystem::absolute(argv0, ec);
    if (!ec) setProgramFolder(exe.parent_path().string());
}

std::string normalizeSeparators(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string dataFile(std::string_view literal) { return programFolder() + normalizeSeparators(literal); }

std::string fileTitle(std::string_view path) {
    auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace velmora
