// Audrin's band-level file on arbitrary content: it is either refused with a
// BatchInputError naming the line and field, or read into banks with one row per
// participant (and row 0) of levels taken from the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audrin/core/BatchEngine.h"

using namespace velmora::audrin;

namespace {

const std::string& file() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-bands-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/BandLevels.txt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte is the participant count of the batch window (0 to 255).
    const std::int16_t participants = data[0];
    std::ofstream(file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    BatchEngine batch(std::filesystem::path(file()).parent_path().string());
    batch.Participants = participants;
    try {
        batch.getFilterBank(file());
    } catch (const BatchInputError& e) {
        if (e.file() != file() || e.line() < 0 || e.line() > participants + 1 || e.field() < -1 || e.field() > 14)
            std::abort();
        // A refused file leaves the banks as they were.
        if (!batch.BankLeft.empty() || !batch.BankRight.empty()) std::abort();
        return 0;
    }
    const std::size_t rows = std::size_t(participants) + 1;
    if (batch.BankLeft.size() != rows || batch.BankRight.size() != rows) std::abort();
    // Row 0 is never read from the file.
    for (std::int16_t level : batch.BankLeft[0])
        if (level != 0) std::abort();
    return 0;
}
