#include "cli/jobs/OutputFolders.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/core/AtomicFile.h"

namespace velmora::cli {

namespace fs = std::filesystem;

std::vector<std::string> OutputFolders::listFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        names.push_back(entry->path().filename().string());
    return names;
}

OutputFolders::OutputFolders(Lister lister) : m_lister(std::move(lister)) {}

OutputFolders::Folder& OutputFolders::folderOf(const std::string& output, std::string& folderPath, std::string& name) {
    // Outputs name few folders: each spelling is made normal once.
    const std::size_t slash = output.rfind('/');
    const std::string written = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
    name = output.substr(written.size());
    auto spelling = m_spellings.find(written);
    if (spelling == m_spellings.end()) {
        // "out", "out/." and "./out" are one folder, listed once.
        const fs::path normal = (fs::path(written) / "x").lexically_normal().parent_path();
        spelling = m_spellings.emplace(written, normal.empty() ? std::string(".") : normal.string()).first;
    }
    folderPath = spelling->second;
    auto known = m_folders.find(folderPath);
    if (known != m_folders.end()) return known->second;
    Folder& folder = m_folders[folderPath];
    for (std::string& entry : m_lister(folderPath)) {
        if (const auto temporary = parseTemporaryName(entry)) folder.temporaries[temporary->target].push_back(entry);
        folder.names.insert(std::move(entry));
    }
    return folder;
}

bool OutputFolders::isDone(const std::string& output) {
    std::string folderPath, name;
    const Folder& folder = folderOf(output, folderPath, name);
    return folder.names.count(name) != 0 && isWhole(output);
}

bool OutputFolders::isWhole(const std::string& output) {
    struct stat status {};
    return ::stat(output.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

std::vector<std::string> OutputFolders::leftoversOf(const std::string& output) {
    std::string folderPath, name;
    const Folder& folder = folderOf(output, folderPath, name);
    std::vector<std::string> leftovers;
    const auto found = folder.temporaries.find(name);
    if (found == folder.temporaries.end()) return leftovers;
    for (const std::string& temporary : found->second)
        if (!mayStillBeWriting(*parseTemporaryName(temporary))) leftovers.push_back((fs::path(folderPath) / temporary).string());
    return leftovers;
}

void OutputFolders::makeFolderFor(const std::string& output) {
    std::string folderPath, name;
    Folder& folder = folderOf(output, folderPath, name);
    if (folder.made) return;
    std::error_code ec;
    fs::create_directories(folderPath, ec);
    folder.made = true;
}

}  // namespace velmora::cli
