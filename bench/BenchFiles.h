#pragma once
// What the whole-command benchmarks share: the velmora they time and a scratch
// folder of their own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// The command built beside the benchmarks (bin/velmora), unless VELMORA_EXECUTABLE names another.
inline std::string velmoraExecutable() {
    if (const char* given = std::getenv("VELMORA_EXECUTABLE")) return given;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "velmora").string();
}

// TMPDIR/NAME-PID, made on first use; the benchmark removes it at the end.
inline const std::filesystem::path& scratchFolder(const std::string& name) {
    static const std::filesystem::path folder = [&] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// The benchmarks' main: runs them, then removes `folder`.
inline int runBenchmarksThenRemove(int argc, char** argv, const std::filesystem::path& folder) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

}  // namespace bench
