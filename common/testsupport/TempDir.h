#pragma once
// A fresh temporary folder, removed with everything in it at the end of a test.

#include <filesystem>
#include <string>

namespace velmora::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // path() / name as a string.
    std::string file(const std::string& name) const;
    // Writes `content` to path() / name and returns the full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

// The repository's data folder (data/...), for tests that use shipped files.
std::string sourceDataFile(const std::string& relative);

// Makes the current directory `dir` for the lifetime of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& dir);
    ~CurrentDirectory();

private:
    std::filesystem::path m_previous;
};

}  // namespace velmora::test
