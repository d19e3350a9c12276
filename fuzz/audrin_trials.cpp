// Audrin's batch trial list (a study folder's Trials.txt) on arbitrary content:
// "Choose Folder" appends one corpus sound per good line to the trial plan and
// stops quietly at the first bad one; the plan then reads back with exactly
// those sounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audrin/core/BatchEngine.h"
#include "fuzz/FuzzFiles.h"

using namespace velmora::audrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = velmora::fuzz::scratchFolder();
    velmora::fuzz::writeInput(dir + "/Trials.txt", data, size);
    std::filesystem::remove(dir + "/Simulation.txt");

    BatchEngine batch(dir);
    batch.getTrialFiles(dir);
    if (!std::filesystem::exists(dir + "/Simulation.txt")) return 0;
    const auto plan = batch.readTrialPlan();
    // At most one sound per line of the list, each a corpus sound of participant 0.
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (plan.size() > lines) std::abort();
    const std::string corpus = dir + "/Corpus1/";
    for (const PlanEntry& entry : plan) {
        if (entry.participant != 0 || entry.sound.rfind(corpus, 0) != 0) std::abort();
        if (entry.sound.size() < 4 || entry.sound.compare(entry.sound.size() - 4, 4, ".wav") != 0) std::abort();
    }
    return 0;
}
