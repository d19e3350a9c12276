// Audrin's trial plan (Simulation.txt) on arbitrary content: every non-empty
// line other than the participant marker is a sound of the participant counted
// so far, in file order, and nothing else is planned.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audrin/core/BatchEngine.h"
#include "fuzz/FuzzFiles.h"

using namespace velmora::audrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = velmora::fuzz::scratchFolder();
    velmora::fuzz::writeInput(dir + "/Simulation.txt", data, size);

    BatchEngine batch(dir);
    std::vector<PlanEntry> plan;
    try {
        plan = batch.readTrialPlan();
    } catch (const BatchInputError& e) {
        if (e.line() < 1) std::abort();  // the file itself was there to read
        return 0;
    }
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (plan.size() > lines) std::abort();
    std::int16_t previous = 0;
    for (const PlanEntry& entry : plan) {
        if (entry.sound.empty() || entry.sound == NewParticipantMarker) std::abort();
        if (entry.participant < previous) std::abort();
        if (entry.sound.find('\n') != std::string::npos) std::abort();
        previous = entry.participant;
    }
    return 0;
}
