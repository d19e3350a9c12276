// Optrel's effects on a 1280 x 800 photo-like screen image (hundreds of thousands
// of distinct colours), each measured as the whole call: loading the work image,
// changing it and writing it back. Also the preparation of a picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "bench/BenchFiles.h"
#include "common/screen/mdlBitmap.h"
#include "common/testsupport/ScreenFixtures.h"
#include "optrel/core/ColourBlindness.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/Filters.h"

using namespace velmora;
using namespace velmora::optrel;

namespace {

// Paths for the effects' files. `photo` is only read, and the effects that take it write `out`, so
// every iteration starts from the same input. `work` holds the same pixels but is loaded, changed
// and written back, so each iteration works on the previous one's result. `scene` is read from the
// source tree.
struct Files {
    std::string photo, work, out, scene, picture;
    Files() {
        const std::string pattern = bench::scratchFolder("velmora-bench-optrel").string();
        photo = pattern + "/Photo.bmp";
        work = pattern + "/Result.bmp";
        out = pattern + "/Out.bmp";
        scene = std::string(VELMORA_SOURCE_DIR) + "/data/screen/Scene0.bmp";
        picture = pattern + "/Picture.bmp";
        const ScreenImage headers = test::screenHeaders();
        SaveBitmapFile(headers, photo, test::photoPixels());
        SaveBitmapFile(headers, work, test::photoPixels());
        // An ordinary 24-bit picture file: 3,072,000 pixel bytes, no extra slot.
        PixelBytes plain = test::photoPixels();
        // The photo's pixel bytes are one byte longer than 1280 x 800 x 3 = 3,072,000; dropping
        // the last byte leaves the plain file.
        plain.pop_back();
        SaveBitmapFile(headers, picture, plain);
    }
};

// A function-local static: the files are written on the first call, when a benchmark first runs,
// and every later call returns the same paths without writing again.
const Files& files() {
    static const Files instance;
    return instance;
}

// Draws that never change: 0.9 makes every peripheral patch a cardioid, the
// larger of the two shapes.
class FixedSource : public UniformSource {
public:
    explicit FixedSource(float value) : m_value(value) {}
    // Every draw returns the same value, so the patch shapes are the same on every run.
    float next() override { return m_value; }
    // Reseeding does nothing, so a call to it cannot bring back varying draws.
    void reseedFromClock() override {}

private:
    float m_value;
};

void BM_ApplyBlur(benchmark::State& state) {
    ScreenImage image;
    // The argument is the blur amount; 5, 54 and 100 give three workloads on the same unchanged
    // photo.
    for (auto _ : state) ApplyBlur(image, files().photo, int(state.range(0)), files().out);
}
BENCHMARK(BM_ApplyBlur)->Arg(5)->Arg(54)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ApplyContrast(benchmark::State& state) {
    ScreenImage image;
    for (auto _ : state) ApplyContrast(image, files().work, 50);
}
BENCHMARK(BM_ApplyContrast)->Unit(benchmark::kMillisecond);

void BM_ApplyDistortion(benchmark::State& state) {
    ScreenImage image;
    // The fixed seed gives the same sequence of draws on each benchmark run; the source keeps
    // advancing across iterations.
    RandomSource random = RandomSource::reproducible(3);
    for (auto _ : state) ApplyDistortion(image, files().photo, 20, files().out, 640, 400, 87, random);
}
BENCHMARK(BM_ApplyDistortion)->Unit(benchmark::kMillisecond);

void BM_SimulateColourBlindness(benchmark::State& state) {
    ScreenImage image;
    for (auto _ : state) SimulateColourBlindness(image, files().photo, int(state.range(0)), files().out);
    // Measured after the timed loop, so the count does not enter the timings.
    std::unordered_set<std::uint32_t> colours;
    LoadBitmapFile(image, files().photo);
    // Each complete three-byte pixel becomes one 24-bit key; `o + 2 < size` leaves out any
    // trailing partial pixel.
    for (std::size_t o = 0; o + 2 < image.pixels.size(); o += 3)
        colours.insert(std::uint32_t(image.pixels[o]) | std::uint32_t(image.pixels[o + 1]) << 8 |
                       std::uint32_t(image.pixels[o + 2]) << 16);
    // Reports how many distinct colours the input that the recolouring runs over has.
    state.counters["distinct_colours"] = double(colours.size());
}
BENCHMARK(BM_SimulateColourBlindness)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DrawCentralLoss(benchmark::State& state) {
    ScreenImage image;
    for (auto _ : state) DrawCentralLoss(image, files().work, 0.4, 640, 400, 87);
}
BENCHMARK(BM_DrawCentralLoss)->Unit(benchmark::kMillisecond);

void BM_DrawPeripheralLoss(benchmark::State& state) {
    ScreenImage image;
    FixedSource cardioids(0.9f);
    // "Peripheral" at its maximum: inner 0, outer 87, patch size 21; 8 patches.
    for (auto _ : state) DrawPeripheralLoss(image, files().work, 21, 8, 640, 400, 0, 87, cardioids);
}
BENCHMARK(BM_DrawPeripheralLoss)->Unit(benchmark::kMillisecond);

void BM_DrawScotomas(benchmark::State& state) {
    ScreenImage image;
    RandomSource random = RandomSource::reproducible(5);
    // " Scotomas" at its maximum: base size whole(20 / 2.5) = 8, 22 blots.
    for (auto _ : state) DrawScotomas(image, files().work, 8, 22, 640, 400, 87, random);
}
BENCHMARK(BM_DrawScotomas)->Unit(benchmark::kMillisecond);

void BM_PrepareScreenImage(benchmark::State& state) {
    ScreenImage image;
    // Reads the plain 24-bit picture made above and writes the prepared image to `out`, with
    // `scene` as the third file.
    for (auto _ : state) PrepareScreenImage(image, files().picture, files().out, files().scene);
}
BENCHMARK(BM_PrepareScreenImage)->Unit(benchmark::kMillisecond);

// The pixel work alone, without the file load and save.
void BM_blurPixels(benchmark::State& state) {
    // Copied once, outside the timing; `blurPixels` leaves it unchanged and returns a new buffer,
    // which `DoNotOptimize` keeps from being dropped.
    const PixelBytes photo = test::photoPixels();
    for (auto _ : state) benchmark::DoNotOptimize(blurPixels(photo, int(state.range(0))));
}
BENCHMARK(BM_blurPixels)->Arg(54)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_recolourPixels(benchmark::State& state) {
    const PixelBytes photo = test::photoPixels();
    PixelBytes pixels;
    for (auto _ : state) {
        // `recolourPixels` changes the buffer in place, so a fresh copy of the photo is needed
        // each iteration; the copy's time is part of the figure.
        pixels = photo;
        recolourPixels(pixels, int(state.range(0)));
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_recolourPixels)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The same name as in `Files`, so the static in `scratchFolder` returns the folder the files
    // were written to, and that folder is removed after every benchmark has run.
    return bench::runBenchmarksThenRemove(argc, argv, bench::scratchFolder("velmora-bench-optrel"));
}
