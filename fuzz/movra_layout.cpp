// The Movra layout and table readers on arbitrary file content: no crash, no
// unbounded growth, and a target list that always holds the rows it counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/core/ProgramFolder.h"
#include "movra/core/HandModel.h"
#include "movra/core/Layouts.h"

using namespace velmora;
using namespace velmora::movra;

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        setProgramFolder(pattern);
        return pattern;
    }();
    return path;
}

std::string put(const char* name, const std::uint8_t* data, std::size_t size) {
    std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void check(const LayoutState& layout) {
    if (layout.TargetCount < 0 || layout.TargetList.size() < static_cast<std::size_t>(layout.TargetCount)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LayoutState layout;
    put("Config.txt", data, size);
    ReadScreenConfiguration(layout);

    ReadTextLayout(layout, put("layout.txt", data, size));
    check(layout);
    ReadXmlLayout(layout, put("layout.xml", data, size));
    check(layout);

    try {
        readRangeTable(put("ROMW.txt", data, size));
    } catch (const std::exception&) {
        // A table that cannot be read is an expected outcome.
    }
    return 0;
}
