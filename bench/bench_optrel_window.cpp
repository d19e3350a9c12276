// Latency of Optrel's "Follow gaze" view as a designer feels it: a mouse move
// enters the simulation window as a window-system event (the path a real
// pointer takes, on the offscreen platform), and the clock stops once the
// picture area has painted the frame for it. Each iteration is one move of a
// pointer sweeping over a 1280 x 800 photo-like picture; besides the mean, the
// median, 95th percentile and worst move are reported (milliseconds), and the
// CPU time of all the process's threads per move (cpu_ms, which does not
// depend on how busy the machine is).
//
//   WetMacularDegeneration20: Wet at severity 20 (blur 54, distortion 20,
//     contrast 40, central loss 10) with protanopia
//   Severe: the "Severe" blurred-vision preset
//   Heaviest: distortion 20, blur 100, contrast 50, protanopia, peripheral loss
//     10 with the most patches
//   ...WithCharts: the same with Machado's model at 100 % and field charts of
//     both eyes (a superior arcuate defect and a loss right of 10 degrees)
//   ScotomasWithCharts: the Severe preset with scotomas at their most (22
//     random blots, the costliest field effect) and the charts

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractSlider>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "bench/BenchFiles.h"
#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "common/testsupport/ScreenFixtures.h"
#include "optrel/ui/frmPreProcessing.h"
#include "optrel/tests/core/ChartFixtures.h"
#include "optrel/ui/FieldChartPage.h"
#include "optrel/ui/frmScreen.h"

using namespace velmora;
using namespace velmora::optrel;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class SilentMessages : public MessageService {
public:
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

class NoDialog : public FileDialogService {
protected:
    std::optional<std::string> askOpen(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> askSave(const std::string&, const std::string&) override { return std::nullopt; }
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_optrel_window";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A program folder of its own with the screen template and a photo-like picture.
const fs::path& programFolderWithPicture() {
    static const fs::path folder = [] {
        const fs::path& f = bench::scratchFolder("velmora-bench-window");
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/screen/Scene0.bmp", f / "Scene0.bmp",
                      fs::copy_options::overwrite_existing);
        writeFileAtomically((f / "photo.bmp").string(),
                            bitmapBytes(test::screenHeaders(), test::photoPixels()));
        setProgramFolder(f.string());
        return f;
    }();
    return folder;
}

// Stops the clock: notes that the picture area received its paint event (the
// paint itself runs right after, within the same event processing).
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

template <typename T>
T* control(QWidget& form, const char* name) {
    T* found = form.findChild<T*>(name);
    if (!found) std::abort();
    return found;
}

using Describe = void (*)(frmPreProcessing&);

void wetMacularDegeneration20(frmPreProcessing& form) {
    control<QRadioButton>(form, "optWetMacGen")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollWetMacGen")->setValue(20);
    control<QCheckBox>(form, "chkColourBlindness")->setChecked(true);
    control<QRadioButton>(form, "optColourBlindness(1)")->setChecked(true);
}

void severe(frmPreProcessing& form) { control<QCheckBox>(form, "ChkCluster(2)")->setChecked(true); }

void heaviest(frmPreProcessing& form) {
    control<QCheckBox>(form, "chkDistortion")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollDistortion")->setValue(20);
    control<QCheckBox>(form, "chkBlurring")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollSmoothing")->setValue(100);
    control<QCheckBox>(form, "chkCS")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollCS")->setValue(50);
    control<QCheckBox>(form, "chkColourBlindness")->setChecked(true);
    control<QRadioButton>(form, "optColourBlindness(1)")->setChecked(true);
    control<QCheckBox>(form, "chkFieldLossP")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollFieldLossP")->setValue(10);
    control<QAbstractSlider>(form, "ScrollDP")->setValue(20);
}

// Machado at 100 % and the charts of both eyes, as a designer sets them.
void withCharts(frmPreProcessing& form) {
    control<QComboBox>(form, "cmbColourModel")->setCurrentIndex(1);
    control<QAbstractSlider>(form, "sldColourSeverity")->setValue(100);
    const fs::path& folder = programFolderWithPicture();
    const FieldChartSettings charts = test::arcuateCharts();
    writeFileAtomically((folder / "left.csv").string(), charts.left->text());
    writeFileAtomically((folder / "right.csv").string(), charts.right->text());
    form.fieldChartPage().loadChart(Eye::Left, (folder / "left.csv").string());
    form.fieldChartPage().loadChart(Eye::Right, (folder / "right.csv").string());
    control<QCheckBox>(form, "chkFieldChart")->setChecked(true);
}

void wetMacularDegeneration20WithCharts(frmPreProcessing& form) {
    wetMacularDegeneration20(form);
    withCharts(form);
}
void heaviestWithCharts(frmPreProcessing& form) {
    heaviest(form);
    withCharts(form);
}
void scotomasWithCharts(frmPreProcessing& form) {
    severe(form);
    control<QCheckBox>(form, "chkDarkPatches")->setChecked(true);
    control<QAbstractSlider>(form, "ScrollDP")->setValue(20);
    withCharts(form);
}

// CPU time of every thread of the process so far.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(std::ceil(p * double(values.size()))) - 1);
    return values[index];
}

void followGaze(benchmark::State& state, Describe describe) {
    QApplication& app = application();
    const fs::path& folder = programFolderWithPicture();
    SilentMessages messages;
    NoDialog dialog;
    frmPreProcessing form({&messages, &dialog});
    describe(form);
    form.demonstratePicture(ChosenPicture::file((folder / "photo.bmp").string()));
    frmScreen* screen = form.screenWindow();
    if (!screen) {
        state.SkipWithError("the simulation window did not open");
        return;
    }
    // The whole picture in view, as on a large screen.
    screen->showNormal();
    screen->resize(1300, 880);
    QWidget* area = screen->pictureArea();
    QTest::keyClick(screen, Qt::Key_F);
    if (!screen->followGaze()) {
        state.SkipWithError("Follow gaze did not start");
        return;
    }
    QWindow* window = screen->windowHandle();
    PaintWatch watch;
    area->installEventFilter(&watch);
    app.processEvents();

    // A pointer sweeping round an ellipse over the picture, a few pixels a move.
    ulong timestamp = 1000;
    int step = 0;
    std::vector<double> latencies;
    auto moveOnce = [&] {
        const double angle = step++ * 0.02;
        const QPoint inArea(640 + int(std::lround(420 * std::cos(angle))),
                            400 + int(std::lround(260 * std::sin(angle * 1.3))));
        const QPoint local = area->mapTo(screen, inArea);
        watch.painted = false;
        const auto start = Clock::now();
        qt_handleMouseEvent(window, QPointF(local), window->mapToGlobal(QPointF(local)), Qt::NoButton, Qt::NoButton,
                            QEvent::MouseMove, Qt::NoModifier, timestamp += 16);
        const auto deadline = start + std::chrono::seconds(5);
        while (!watch.painted && Clock::now() < deadline) app.processEvents(QEventLoop::AllEvents);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // A few moves first: tables and caches that a session builds once.
    for (int i = 0; i < 5; ++i) moveOnce();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        const double seconds = moveOnce();
        latencies.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    area->removeEventFilter(&watch);
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["max_ms"] = percentile(latencies, 1.0);
    state.counters["cpu_ms"] = (processCpuSeconds() - cpuBefore) * 1000 / double(latencies.size());
    screen->close();
}

void BM_FollowGaze_WetMacularDegeneration20(benchmark::State& state) { followGaze(state, wetMacularDegeneration20); }
BENCHMARK(BM_FollowGaze_WetMacularDegeneration20)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FollowGaze_Severe(benchmark::State& state) { followGaze(state, severe); }
BENCHMARK(BM_FollowGaze_Severe)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FollowGaze_Heaviest(benchmark::State& state) { followGaze(state, heaviest); }
BENCHMARK(BM_FollowGaze_Heaviest)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FollowGaze_WetMacularDegeneration20WithCharts(benchmark::State& state) {
    followGaze(state, wetMacularDegeneration20WithCharts);
}
BENCHMARK(BM_FollowGaze_WetMacularDegeneration20WithCharts)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void BM_FollowGaze_HeaviestWithCharts(benchmark::State& state) { followGaze(state, heaviestWithCharts); }
BENCHMARK(BM_FollowGaze_HeaviestWithCharts)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FollowGaze_ScotomasWithCharts(benchmark::State& state) { followGaze(state, scotomasWithCharts); }
BENCHMARK(BM_FollowGaze_ScotomasWithCharts)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarksThenRemove(argc, argv, programFolderWithPicture());
}
