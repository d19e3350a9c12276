// velmora run on a study of 100,000 lines (short optrel and audrin lines, their
// outputs in five folders), whole processes each time:
//   - reading and checking the job file (its last line is bad, so nothing runs);
//   - a restart where 99,000 outputs exist: the time until the first line that
//     is left has run (it fails at once: its input is no sound), and the whole run;
//   - --merge-logs over 64 shard logs of the study.
// Each reports the process's peak resident memory (peak_MB).

#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kDone = 99000;
constexpr int kFolders = 5;
constexpr int kShardLogs = 64;

std::string velmora() { return bench::velmoraExecutable(); }

const fs::path& workFolder() { return bench::scratchFolder("velmora-scale"); }

std::string outputOf(int i) {
    return "out" + std::to_string(i % kFolders) + "/" + (i % 2 ? "p" : "a") + std::to_string(i) + (i % 2 ? ".png" : ".wav");
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The study, and the files its check reads: a picture, a sound, and a text
// file that is no sound.
struct Study {
    std::string jobFile;       // every line good
    std::string badLastLine;   // the same, its last line bad
    std::string restartFile;   // 99,000 lines done, the 1,000 left fail at once
};

const Study& study() {
    static const Study s = [] {
        const fs::path w = workFolder();
        writeFile(w / "shot.png", "\x89PNG (the check only reads that it is there)");
        fs::copy_file(std::string(VELMORA_SOURCE_DIR) + "/data/audrin/Corpus1/1-1.wav", w / "s.wav",
                      fs::copy_options::overwrite_existing);
        writeFile(w / "notes.txt", "the study's notes");
        Study made{(w / "study.csv").string(), (w / "bad.csv").string(), (w / "restart.csv").string()};
        std::ofstream all(made.jobFile, std::ios::binary), bad(made.badLastLine, std::ios::binary),
            restart(made.restartFile, std::ios::binary);
        for (std::ofstream* f : {&all, &bad, &restart}) *f << "subcommand,input,output,options\n";
        for (int i = 0; i < kLines; ++i) {
            const std::string line =
                i % 2 ? "optrel,shot.png," + outputOf(i) + ",--contrast 60 --seed " + std::to_string(i) + "\n"
                      : "audrin,s.wav," + outputOf(i) + ",--path audiogram --audiogram 500=" +
                            std::to_string(1 + i % 9) + ",4000=8\n";
            all << line;
            bad << (i + 1 == kLines ? "optrel,shot.png,out0/last.jpg,--contrast 60\n" : line);
            restart << (i < kDone ? line : "adapt,notes.txt," + outputOf(i) + ",\n");
        }
        for (int f = 0; f < kFolders; ++f) fs::create_directories(w / ("out" + std::to_string(f)));
        for (int i = 0; i < kDone; ++i) writeFile(w / outputOf(i), "x");
        // 64 shard logs of the study, as its shards left them.
        for (int k = 1; k <= kShardLogs; ++k) {
            std::ofstream log(w / "out0" / ("study.shard-" + std::to_string(k) + "-of-64.log.csv"), std::ios::binary);
            log << "line,status,seconds,message\r\n";
            for (int i = k - 1; i < kLines; i += kShardLogs)
                log << i + 2 << (i < kDone ? ",done,0.051,\r\n" : ",failed,0.002,\"notes.txt: not a sound\"\r\n");
        }
        return made;
    }();
    return s;
}

struct Outcome {
    double seconds = 0;
    double firstEntrySeconds = -1;  // until `watched` grew, when given
    double peakMegabytes = 0;
    int status = -1;
};

// Runs velmora in the work folder, output discarded; with `watched`, also times
// how long the file took to grow.
Outcome runVelmora(const std::vector<std::string>& args, const std::string& watched = {}) {
    auto sizeOf = [&] {
        struct stat s {};
        return ::stat(watched.c_str(), &s) == 0 ? s.st_size : off_t(-1);
    };
    const off_t before = watched.empty() ? 0 : sizeOf();
    const std::string program = velmora();
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(workFolder().c_str()) != 0) _exit(127);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome outcome;
    int raw = 0;
    rusage usage{};
    while (true) {
        if (!watched.empty() && outcome.firstEntrySeconds < 0 && sizeOf() > before)
            outcome.firstEntrySeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const pid_t ended = wait4(child, &raw, watched.empty() ? 0 : WNOHANG, &usage);
        if (ended == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

void report(benchmark::State& state, const std::vector<Outcome>& runs) {
    double peak = 0, first = 0;
    for (const Outcome& o : runs) {
        peak = std::max(peak, o.peakMegabytes);
        first += o.firstEntrySeconds;
    }
    state.counters["peak_MB"] = peak;
    if (!runs.empty() && runs.front().firstEntrySeconds >= 0) state.counters["first_line_s"] = first / double(runs.size());
}

void BM_ReadAndCheck100kLines(benchmark::State& state) {
    const Study& s = study();
    std::vector<Outcome> runs;
    for (auto _ : state) {
        runs.push_back(runVelmora({"run", s.badLastLine}));
        if (runs.back().status != 2) state.SkipWithError("the bad last line was not found");
    }
    report(state, runs);
}
BENCHMARK(BM_ReadAndCheck100kLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RestartWith99000Done(benchmark::State& state) {
    const Study& s = study();
    const std::string log = (workFolder() / "out0" / "restart.shard-1-of-1.log.csv").string();
    std::vector<Outcome> runs;
    for (auto _ : state) {
        // The log starts with its header, so the first thing added is an entry.
        state.PauseTiming();
        writeFile(log, "line,status,seconds,message\r\n");
        state.ResumeTiming();
        runs.push_back(runVelmora({"run", s.restartFile, "--jobs", "2"}, log));
        if (runs.back().status != 1) state.SkipWithError("the restart did not run the lines left");
    }
    report(state, runs);
}
BENCHMARK(BM_RestartWith99000Done)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MergeLogsOf64Shards(benchmark::State& state) {
    const Study& s = study();
    std::vector<Outcome> runs;
    for (auto _ : state) {
        runs.push_back(runVelmora({"run", s.jobFile, "--merge-logs"}));
        if (runs.back().status != 1) state.SkipWithError("the merge did not list the 1,000 lines not done");
    }
    report(state, runs);
}
BENCHMARK(BM_MergeLogsOf64Shards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksThenRemove(argc, argv, workFolder()); }
