#pragma once
// How a fuzz target hands its input to a reader that takes a file name: one
// scratch folder per process, and the input written whole into a file there.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::fuzz {

// A fresh folder under the system's temporary folder, made on first use.
inline const std::string& scratchFolder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return path;
}

// `name` in the scratch folder.
inline std::string scratchFile(const std::string& name) { return scratchFolder() + "/" + name; }

// Replaces the file at `path` with the input.
inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace velmora::fuzz
