// One frame of Optrel's "Follow gaze" view on a 1280 x 800 photo-like picture:
// the effects a double-click would apply, computed in memory around the pointer,
// then turned into the picture the window paints. The target is under 50 ms with
// the heaviest settings the form allows.
#include <benchmark/benchmark.h>

#include "common/screen/import/ImageImport.h"
#include "common/testsupport/ScreenFixtures.h"
#include "optrel/core/LiveFrame.h"

using namespace velmora;
using namespace velmora::optrel;

namespace {

VisualSettings heaviest(int contrast, ColourBlindnessType type) {
    VisualSettings s;
    s.distortion = true, s.distortionAmount = 20;
    s.blurring = true, s.blurRadius = 100;
    s.contrast = true, s.contrastPercent = contrast;
    s.colourBlindness = true, s.colourBlindnessType = type;
    // Peripheral loss at its maximum size; the scotoma amount at its maximum
    // gives the most patches (8).
    s.peripheralLoss = true, s.peripheralAmount = 10, s.scotomaAmount = 20;
    return s;
}

// The Severe blurred-vision preset (acuity 6/10, contrast 60, distortion 3) with
// scotomas at their maximum.
VisualSettings severeWithScotomas() {
    VisualSettings s;
    s.distortion = true, s.distortionAmount = 3;
    s.blurring = true, s.blurRadius = 4;
    s.contrast = true, s.contrastPercent = 60;
    s.scotomas = true, s.scotomaAmount = 20;
    return s;
}

// Moves the gaze a little each frame, as a pointer does.
void liveFrames(benchmark::State& state, const VisualSettings& settings) {
    const PixelBytes work = test::photoPixels();
    const std::uint64_t seed = 12345;
    int x = 400;
    for (auto _ : state) {
        RandomSource random = liveSource(seed);
        const QImage frame = screenQImage(simulatedPixels(work, settings, {x, 400}, random));
        benchmark::DoNotOptimize(frame.constBits());
        x = x < 900 ? x + 7 : 400;
    }
}

void BM_LiveFrame_Heaviest(benchmark::State& state) {
    liveFrames(state, heaviest(0, ColourBlindnessType(state.range(0))));
}
BENCHMARK(BM_LiveFrame_Heaviest)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Contrast 0 flattens the picture to one colour before the colour blindness; at
// 50 every pixel keeps a colour of its own for it to convert.
void BM_LiveFrame_HeaviestAtContrast50(benchmark::State& state) {
    liveFrames(state, heaviest(50, ColourBlindnessType(state.range(0))));
}
BENCHMARK(BM_LiveFrame_HeaviestAtContrast50)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_LiveFrame_SevereWithScotomas(benchmark::State& state) { liveFrames(state, severeWithScotomas()); }
BENCHMARK(BM_LiveFrame_SevereWithScotomas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
