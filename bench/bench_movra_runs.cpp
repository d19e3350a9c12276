// Movra's pointer runs as the simulation window runs them on a double-click:
// the device run from the screen centre to a target 400 px away, the replay
// through all three adaptations, and the emptying of the path files. Every line
// opens and closes its file, as the runs do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "movra/core/PointerRuns.h"

using namespace velmora;
using namespace velmora::movra;

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-movra-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return path;
}

struct Program {
    RandomSource source = RandomSource::reproducible(7);
    NormalDeviate normal{source};
    UserValues user;
    LayoutState layout;
    PointerState state;
    NullCanvas canvas;
    RecordedReport report;
    OutputFiles files{folder()};
    PointerRuns runs{user, layout, state, normal, canvas, report, files};

    Program(double gs, std::int16_t tremor) {
        user.GS = gs;
        user.ROMW = 59;
        user.Tremor = tremor;
        layout.ScreenWidth = 1280;
        layout.ScreenHeight = 800;
        layout.TargetList[0] = LayoutTarget{1020, 380, 40, 40};
        layout.TargetCount = 1;
        layout.MinTargetWidth = 40;
        layout.MinTargetHeight = 40;
        state.runPoints.point[0] = kScreenCentre;
        chooseTarget(state, layout, 1040, 400);
    }
};

void doubleClicks(benchmark::State& bench, PointingDevice device, double gs, std::int16_t tremor,
                  AdaptationChoices choices) {
    Program program(gs, tremor);
    double subMovements = 0;
    for (auto _ : bench) {
        program.report.messages.clear();
        auto outcome = program.runs.doubleClick(device, choices);
        benchmark::DoNotOptimize(outcome);
        if (!outcome.run.straightLine)
            for (double n : outcome.run.counts) subMovements += n < 1 ? 0 : std::floor(n);
    }
    bench.counters["sub-movements/run"] = subMovements / static_cast<double>(bench.iterations());
}

const AdaptationChoices kAll{.gravityWell = true, .expAvg = true, .damping = true};

}  // namespace

BENCHMARK_CAPTURE(doubleClicks, mouse_typical, PointingDevice::Mouse, 33.88, 25, AdaptationChoices{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doubleClicks, mouse_parkinson_weak, PointingDevice::Mouse, 8.0, 800, AdaptationChoices{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doubleClicks, mouse_parkinson_weak_adapted, PointingDevice::Mouse, 8.0, 800, kAll)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doubleClicks, trackball_typical_adapted, PointingDevice::TrackBall, 33.88, 25, kAll)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doubleClicks, touch_adapted, PointingDevice::Touch, 33.88, 25, kAll)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
