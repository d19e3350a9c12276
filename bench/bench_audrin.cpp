// Audrin's simulations on a 60-second 44.1 kHz stereo sound, each measured as
// the whole call from opening the input to the written output, beside sox
// applying a five-band equaliser to the same file. "realtime" is seconds of
// sound processed per second of wall time. The filtering benchmarks run with
// the corrected filter (argument 0) and the original block filter (1).
//
// BM_VelmoraAudrinProcess and BM_SoxFiveBandEqualiser both start a program per
// iteration (through the shell), so they compare whole processes: start-up,
// reading, the work and writing. The files live in RAM (/dev/shm) when the
// machine has it, so the figures are the programs' and not a shared disk's;
// VELMORA_BENCH_DIR names another folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchFiles.h"
#include "audrin/core/BatchEngine.h"
#include "audrin/core/HearingFir.h"
#include "audrin/core/HearingSimulation.h"
#include "audrin/core/SpectralSmearing.h"
#include "audrin/core/mdlSoundAdapt.h"
#include "common/core/TextFile.h"

using namespace velmora;
using namespace velmora::audrin;

namespace {

constexpr int Rate = 44100;
constexpr int Seconds = 60;

std::filesystem::path benchRoot() {
    if (const char* given = std::getenv("VELMORA_BENCH_DIR")) return given;
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::string pattern = (benchRoot() / "velmora-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::fprintf(stderr, "bench_audrin: files in %s\n", pattern.c_str());
        return std::filesystem::path(pattern);
    }();
    return path;
}

// Speech-like test sound: a few drifting tones with noise, different per channel.
const std::string& inputSound() {
    static const std::string path = [] {
        const std::uint32_t frames = Rate * Seconds, data = frames * 4;
        std::string bytes = "RIFF";
        auto u32 = [&](std::uint32_t v) { for (int k = 0; k < 4; ++k) bytes += char(v >> (8 * k)); };
        auto u16 = [&](std::uint16_t v) { bytes += char(v & 0xFF); bytes += char(v >> 8); };
        u32(36 + data);
        bytes += "WAVEfmt ";
        u32(16), u16(1), u16(2), u32(Rate), u32(Rate * 4), u16(4), u16(16);
        bytes += "data";
        u32(data);
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0, 800);
        for (std::uint32_t i = 0; i < frames; ++i) {
            double t = double(i) / Rate;
            double env = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
            double l = env * (7000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 1800 * t)) + noise(gen);
            double r = env * (6000 * std::sin(2 * M_PI * 330 * t) + 3000 * std::sin(2 * M_PI * 4200 * t)) + noise(gen);
            u16(std::uint16_t(std::int16_t(std::lround(l))));
            u16(std::uint16_t(std::int16_t(std::lround(r))));
        }
        std::string file = (folder() / "speech60.wav").string();
        writeFileAtomically(file, bytes);
        return file;
    }();
    return path;
}

std::string output() { return (folder() / "Simulated.wav").string(); }

void realtime(benchmark::State& state) {
    state.counters["realtime"] = benchmark::Counter(double(Seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BlockFilterKind filterOf(const benchmark::State& state) {
    return state.range(0) == 0 ? BlockFilterKind::Corrected : BlockFilterKind::Original;
}

void runPath(benchmark::State& state, HearingSettings settings) {
    const std::string& in = inputSound();
    settings.blockFilter = filterOf(state);
    SoundEngine engine;  // kept between runs, as the window keeps its own
    for (auto _ : state) RunHearingSimulation(engine, settings, in, output());
    realtime(state);
}

void BM_AudiogramPath(benchmark::State& state) {
    HearingSettings s;
    s.path = HearingPath::Audiogram;
    s.audiogram = {4, 4, 3, 3, 2};
    s.lowCutoffKHz = 1, s.highCutoffKHz = 3, s.leftLevel = 5;
    runPath(state, s);
}

void BM_SensorineuralSmearing(benchmark::State& state) {
    HearingSettings s;
    s.path = HearingPath::Sensorineural;
    s.audiogram = {4, 4, 3, 3, 2};
    s.severity = 7;
    s.smearing = true;
    runPath(state, s);
}

void BM_ConductivePath(benchmark::State& state) {
    HearingSettings s;
    s.path = HearingPath::Conductive;
    s.loudness = 5;
    runPath(state, s);
}

void BM_AdaptSound(benchmark::State& state) {
    const std::string& in = inputSound();
    SoundEngine engine;
    AdaptSettings settings;
    settings.rule = filterOf(state);
    for (auto _ : state) AdaptSound(engine, in, settings, output());
    realtime(state);
}

// One batch trial (seven bands per channel, weighted), as a worker runs it.
void BM_BatchTrial(benchmark::State& state) {
    const std::string& in = inputSound();
    BatchEngine batch(folder().string());
    batch.blockFilter = filterOf(state);
    batch.outputFolder = folder().string();
    batch.Participants = 1;
    batch.getFilterBank([] {
        std::string f = (folder() / "bands.txt").string();
        writeLines(f, {"8,7,6,5,4,3,2,0,9,8,7,6,5,4,3"});
        return f;
    }());
    SoundEngine engine;
    for (auto _ : state) {
        batch.TrialCounter = 0;
        batch.simulate(engine, in, 1, true, 7);
    }
    realtime(state);
}

// The corrected filter's two stages on one channel of 60 seconds: the bands of
// severity 7 as one FIR, and the smearing with factor 7.
std::vector<std::int32_t> benchChannel() {
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 3000);
    std::vector<std::int32_t> x(std::size_t(Rate) * Seconds + 2049);
    for (auto& v : x) v = std::int32_t(noise(gen));
    return x;
}

void BM_HearingFirChannel(benchmark::State& state) {
    const std::vector<std::int32_t> x = benchChannel();
    std::vector<float> y(x.size());
    const auto fir = HearingFir::design({{0, 800, 4}, {800, 1500, 4}, {1500, 2500, 3}, {2500, 5000, 3}, {5000, 10000, 2}}, Rate);
    for (auto _ : state) fir->apply(x.data(), x.size(), y.data(), y.size());
    realtime(state);
}

void BM_SmearingChannel(benchmark::State& state) {
    const std::vector<std::int32_t> samples = benchChannel();
    std::vector<float> x(samples.begin(), samples.end());
    const SpectralSmearing smearing(Rate, 7);
    // Each run smears the last one's result: the work is the same.
    for (auto _ : state) smearing.apply(x.data(), x.size());
    realtime(state);
}

// velmora audrin as a user runs it: sensorineural at severity 7 (audiogram
// 4, 4, 3, 3, 2) with smearing, from the file to the written result.
void BM_VelmoraAudrinProcess(benchmark::State& state) {
    if (!std::filesystem::exists(bench::velmoraExecutable())) {
        state.SkipWithError("velmora is not built");
        return;
    }
    const std::string command = bench::velmoraExecutable() + " audrin " + inputSound() + " " + (folder() / "velmora.wav").string() +
                                " --path sensorineural --severity 7 --smear --block-filter " +
                                (state.range(0) == 0 ? "corrected" : "original");
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("velmora failed");
    realtime(state);
}

// The reference: sox with five peaking equaliser bands at the audiogram's
// centre frequencies, reading and writing the same kind of file.
void BM_SoxFiveBandEqualiser(benchmark::State& state) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) {
        state.SkipWithError("sox is not installed");
        return;
    }
    const std::string command = "sox -q " + inputSound() + " " + (folder() / "sox.wav").string() +
                                " equalizer 400 1q -60 equalizer 1150 1q -60 equalizer 2000 1q -70"
                                " equalizer 3750 1q -70 equalizer 7500 1q -80";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("sox failed");
    realtime(state);
}

}  // namespace

BENCHMARK(BM_AudiogramPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SensorineuralSmearing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConductivePath)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdaptSound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchTrial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HearingFirChannel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmearingChannel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VelmoraAudrinProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoxFiveBandEqualiser)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::runBenchmarksThenRemove(argc, argv, folder()); }
