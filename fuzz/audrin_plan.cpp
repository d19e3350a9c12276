// Audrin's trial plan (Simulation.txt) on arbitrary content: every non-empty
// line other than the participant marker is a sound of the participant counted
// so far, in file order, and nothing else is planned.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audrin/core/BatchEngine.h"

using namespace velmora::audrin;

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-plan-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = folder();
    std::ofstream(dir + "/Simulation.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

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
