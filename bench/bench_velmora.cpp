// Whole-process times of the velmora command: Optrel's "Severe" blurred-vision
// preset on a 1280 x 800 PNG, and a 22-trial listening study on one and two
// worker threads. Each iteration starts the program anew, so the figures include
// start-up, reading and writing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The command built beside the benchmarks (bin/velmora), unless VELMORA_EXECUTABLE names another.
std::string velmora() {
    if (const char* given = std::getenv("VELMORA_EXECUTABLE")) return given;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "velmora").string();
}

const fs::path& workFolder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// A screenshot-like 1280 x 800 picture: bands of colour, text-sized detail.
std::string screenshotPng() {
    const fs::path path = workFolder() / "screen.png";
    if (!fs::exists(path)) {
        QImage image(1280, 800, QImage::Format_RGB32);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1280; ++x)
                image.setPixel(x, y, ((x / 8 + y / 12) % 5 == 0) ? qRgb(20, 30, 40)
                                                                 : qRgb((x * 3) % 256, (y * 5) % 256, 200));
        image.save(QString::fromStdString(path.string()));
    }
    return path.string();
}

// The sample corpus planned as 22 trials: two participants, 6 and 5 sounds,
// each sound run smeared and plain.
std::string studyPlan() {
    const fs::path path = workFolder() / "Simulation.txt";
    if (!fs::exists(path)) {
        const std::string corpus = std::string(VELMORA_SOURCE_DIR) + "/data/audrin/Corpus1/";
        const char* sounds[] = {"1-1", "1-2", "2-1", "2-2"};
        std::ofstream plan(path, std::ios::binary);
        int n = 0;
        for (int participant = 1; participant <= 2; ++participant) {
            plan << "NewParticipant\r\n";
            for (int i = 0; i < (participant == 1 ? 6 : 5); ++i) plan << corpus << sounds[n++ % 4] << ".wav\r\n";
        }
    }
    return path.string();
}

int run(const std::string& arguments) {
    const std::string command = "'" + velmora() + "' " + arguments + " >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str());
}

void BM_OptrelSeverePreset(benchmark::State& state) {
    const std::string in = screenshotPng();
    const std::string out = (workFolder() / "optrel.png").string();
    for (auto _ : state) {
        if (run("optrel '" + in + "' '" + out + "' --blurred-vision severe --seed 1") != 0) {
            state.SkipWithError("velmora optrel failed");
            break;
        }
    }
}
BENCHMARK(BM_OptrelSeverePreset)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Batch22Trials(benchmark::State& state) {
    const std::string plan = studyPlan();
    const std::string bands = std::string(VELMORA_SOURCE_DIR) + "/data/audrin/samples/Study/BandLevels.txt";
    const fs::path out = workFolder() / ("batch-" + std::to_string(state.range(0)));
    fs::create_directories(out);
    for (auto _ : state) {
        if (run("batch --all --plan '" + plan + "' --bands '" + bands + "' --out '" + out.string() + "' --jobs " +
                std::to_string(state.range(0))) != 0) {
            state.SkipWithError("velmora batch failed");
            break;
        }
    }
    state.counters["trials"] = double(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
}
BENCHMARK(BM_Batch22Trials)->Arg(1)->Arg(2)->ArgName("jobs")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
