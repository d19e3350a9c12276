// Audrin's band-level file on arbitrary content: it is either refused with a
// BatchInputError naming the line and field, or read into banks with one row per
// participant (and row 0) of levels taken from the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audrin/core/BatchEngine.h"
#include "fuzz/FuzzFiles.h"

using namespace velmora::audrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte is the participant count of the batch window (0 to 255).
    const std::int16_t participants = data[0];
    const std::string file = velmora::fuzz::scratchFile("BandLevels.txt");
    velmora::fuzz::writeInput(file, data + 1, size - 1);

    BatchEngine batch(velmora::fuzz::scratchFolder());
    batch.Participants = participants;
    try {
        batch.getFilterBank(file);
    } catch (const BatchInputError& e) {
        if (e.file() != file || e.line() < 0 || e.line() > participants + 1 || e.field() < -1 || e.field() > 14)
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
