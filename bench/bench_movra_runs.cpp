// Movra's pointer runs as the simulation window runs them on a double-click:
// the device run from the screen centre to a target 400 px away, the replay
// through all three adaptations, and the emptying of the path files. Every line
// opens and closes its file, as the runs do.
//
// And Analyse All Targets: the shipped sample's 21 targets x 30 mouse runs for
// the "Moderate" default profile, on every core and on one (target: < 1 s);
// and the whole Target Map of a 500-target layout, 30 runs each, on two
// workers: the runs, the size rules, the table's lines and the map picture
// with its figures placed (target: < 2 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "bench/BenchFiles.h"
#include "common/core/Numbers.h"
#include "common/core/ProfileDocument.h"
#include "movra/core/PointerRuns.h"
#include "movra/core/TargetAnalysis.h"
#include "movra/core/TargetMeasures.h"
#include "movra/ui/TargetMapPicture.h"

using namespace velmora;
using namespace velmora::movra;

namespace {

const std::string& folder() {
    static const std::string path = bench::scratchFolder("velmora-bench-movra").string();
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

// The "Moderate" profile's hand as Run Simulation takes it: its grip strength
// rounded by the slider, its wrist range and tremor as written.
UserValues moderateUser() {
    ProfileDocument profile;
    if (!profile.load(VELMORA_SOURCE_DIR "/data/movra/DefaultProfiles/ModerateMovra.xml").ok) std::abort();
    UserValues user;
    user.GS = roundHalfEven(profile.number("//User/Mobility/GS").value_or(0));
    user.ROMW = profile.int16("//User/Mobility/ROMW").value_or(0);
    user.Tremor = profile.int16("//User/Mobility/Tremor").value_or(0);
    return user;
}

void analyseAllTargets(benchmark::State& bench, int jobs) {
    LayoutState layout;
    layout.ScreenWidth = 1280;
    layout.ScreenHeight = 800;
    ReadTextLayout(layout, VELMORA_SOURCE_DIR "/data/movra/samples/SampleInterface.txt");
    if (layout.TargetCount != 21) std::abort();
    AnalysisSettings settings;
    settings.user = moderateUser();
    settings.device = PointingDevice::Mouse;
    settings.runs = 30;
    AnalysisControl control;
    control.jobs = jobs;
    for (auto _ : bench) {
        ++settings.seed;
        auto analysis = analyseTargets(layout, settings, control);
        benchmark::DoNotOptimize(analysis);
    }
    bench.counters["runs"] = benchmark::Counter(21.0 * 30 * static_cast<double>(bench.iterations()),
                                                benchmark::Counter::kIsRate);
}

// 500 named buttons of 40 x 28 px in 25 columns and 20 rows over the screen,
// 11 px apart across and 12 px down: many figures need a leader line.
LayoutState fiveHundredTargets() {
    LayoutState layout;
    layout.ScreenWidth = 1280;
    layout.ScreenHeight = 800;
    layout.TargetList.clear();
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 25; ++column) {
            layout.TargetList.push_back(LayoutTarget{6.0 + column * 51, 6.0 + row * 40, 40, 28});
            layout.TargetNames.push_back("r" + std::to_string(row + 1) + "c" + std::to_string(column + 1));
        }
    }
    layout.TargetCount = 500;
    return layout;
}

void targetMapOfFiveHundred(benchmark::State& bench, bool runs) {
    const LayoutState layout = fiveHundredTargets();
    AnalysisSettings settings;
    settings.user = moderateUser();
    settings.device = PointingDevice::Mouse;
    settings.runs = 30;
    AnalysisControl control;
    control.jobs = 2;
    QImage picture(1280, 800, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    std::optional<TargetAnalysis> analysis = analyseTargets(layout, settings, control);
    for (auto _ : bench) {
        if (runs) {
            ++settings.seed;
            analysis = analyseTargets(layout, settings, control);
        }
        auto lines = analysisCsvLines(*analysis);
        QImage map = targetMapImage(picture, *analysis, TargetMeasure::PredictedTime);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(map);
    }
    bench.counters["targets"] = 500;
}

}  // namespace

BENCHMARK_CAPTURE(targetMapOfFiveHundred, runs_table_and_map_two_workers, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(targetMapOfFiveHundred, table_and_map_only, false)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(analyseAllTargets, sample_moderate_mouse_every_core, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(analyseAllTargets, sample_moderate_mouse_one_core, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The map picture needs a Qt application (for its fonts), without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runBenchmarksThenRemove(argc, argv, folder());
}
