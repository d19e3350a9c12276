#pragma once
// A shard's view of the folders its outputs go to, each folder listed once:
// whether an output is done, and the temporaries that writers stopped in the
// middle of a write left beside it. Listing a folder of 40,000 files for every
// line would cost more than the lines themselves.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::cli {

class OutputFolders {
public:
    // The names (no folder) of the entries of a folder; none when it cannot be read.
    using Lister = std::function<std::vector<std::string>(const std::string& folder)>;
    static std::vector<std::string> listFolder(const std::string& folder);

    explicit OutputFolders(Lister lister = listFolder);

    // A whole output, asked of the file itself (any thread): a regular file
    // that is not empty.
    static bool isWhole(const std::string& output);

    // A finished output: a file that is not empty. Outputs are written whole,
    // but a machine that crashed before the disk had the data can leave an
    // empty file under the output's name.
    bool isDone(const std::string& output);
    // The temporaries of `output` whose writers are gone, as paths.
    std::vector<std::string> leftoversOf(const std::string& output);
    // Makes the output's folder when it does not exist.
    void makeFolderFor(const std::string& output);

private:
    struct Folder {
        std::unordered_set<std::string> names;
        // output name -> its temporaries' names
        std::unordered_map<std::string, std::vector<std::string>> temporaries;
        bool made = false;
    };
    // The folder of `output`, listed on first use; `name` gets the output's file name.
    Folder& folderOf(const std::string& output, std::string& folderPath, std::string& name);

    Lister m_lister;
    std::unordered_map<std::string, Folder> m_folders;         // by the folder's normal form
    std::unordered_map<std::string, std::string> m_spellings;  // an output's folder as written -> normal form
};

}  // namespace velmora::cli
