// Whole-process times of the velmora command: Optrel's "Severe" blurred-vision
// preset on a 1280 x 800 PNG, a 22-trial listening study on one and two
// worker threads, and a job file of short optrel and audrin lines run by one
// `velmora run --jobs 2` against one velmora process per line (two at a time).
// Each iteration starts the program anew, so the figures include start-up,
// reading and writing.

#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string velmora() { return bench::velmoraExecutable(); }

const fs::path& workFolder() { return bench::scratchFolder("velmora-bench"); }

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
        if (run("batch --all --overwrite --plan '" + plan + "' --bands '" + bands + "' --out '" + out.string() + "' --jobs " +
                std::to_string(state.range(0))) != 0) {
            state.SkipWithError("velmora batch failed");
            break;
        }
    }
    state.counters["trials"] = double(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
}
BENCHMARK(BM_Batch22Trials)->Arg(1)->Arg(2)->ArgName("jobs")->Unit(benchmark::kMillisecond)->UseRealTime();

// 24 short lines: 12 optrel (contrast on the 1280 x 800 PNG) and 12 audrin
// (an audiogram on a corpus sentence of about a second). The same runs as a
// job file and as one velmora argument list per line.
constexpr int kJobLines = 24;

struct JobRuns {
    std::string jobFile;
    std::string argumentLines;
};

const JobRuns& jobRuns() {
    static const JobRuns runs = [] {
        const std::string picture = screenshotPng();
        const std::string corpus = std::string(VELMORA_SOURCE_DIR) + "/data/audrin/Corpus1/";
        const char* sounds[] = {"1-1", "1-2", "2-1", "2-2"};
        JobRuns r{(workFolder() / "jobs.csv").string(), (workFolder() / "jobs.args").string()};
        std::ofstream jobs(r.jobFile, std::ios::binary), args(r.argumentLines, std::ios::binary);
        jobs << "subcommand,input,output,options\n";
        const std::string out = (workFolder() / "jobs-out").string() + "/";
        struct Line {
            std::string subcommand, input, output, options;
        };
        for (int i = 0; i < kJobLines / 2; ++i) {
            const Line lines[] = {
                {"optrel", picture, out + "p" + std::to_string(i) + ".bmp", "--contrast 60 --seed " + std::to_string(i)},
                {"audrin", corpus + sounds[i % 4] + ".wav", out + "a" + std::to_string(i) + ".wav",
                 "--path audiogram --audiogram 500=" + std::to_string(1 + i % 9) + ",4000=8"},
            };
            for (const Line& l : lines) {
                jobs << l.subcommand << "," << l.input << "," << l.output << "," << l.options << "\n";
                args << l.subcommand << " " << l.input << " " << l.output << " " << l.options << "\n";
            }
        }
        return r;
    }();
    return runs;
}

void clearJobOutputs(benchmark::State& state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(workFolder() / "jobs-out", ec);
    fs::create_directories(workFolder() / "jobs-out");
    state.ResumeTiming();
}

void BM_JobFileOneProcessJobs2(benchmark::State& state) {
    const JobRuns& runs = jobRuns();
    for (auto _ : state) {
        clearJobOutputs(state);
        if (run("run '" + runs.jobFile + "' --jobs 2") != 0) {
            state.SkipWithError("velmora run failed");
            break;
        }
    }
    state.counters["runs/s"] = benchmark::Counter(double(kJobLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JobFileOneProcessJobs2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobFileProcessPerLine(benchmark::State& state) {
    const JobRuns& runs = jobRuns();
    const std::string command = "xargs -P 2 -L 1 '" + velmora() + "' <'" + runs.argumentLines + "' >/dev/null 2>&1";
    for (auto _ : state) {
        clearJobOutputs(state);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("a velmora process failed");
            break;
        }
    }
    state.counters["runs/s"] = benchmark::Counter(double(kJobLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JobFileProcessPerLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksThenRemove(argc, argv, workFolder()); }
