#include "audrin/core/BlockFilter.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "audrin/core/VectorClones.h"
#include "common/core/SkipStep.h"

namespace velmora::audrin {

namespace {

constexpr std::int32_t BlockSamples = 512;
constexpr std::int32_t Bins = 256;
constexpr std::int64_t ProgressEvery = 64;

const std::array<double, 256>& weightTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int j = 0; j < 256; ++j) t[std::size_t(j)] = 0.5 - 0.5 * std::cos(2 * 3.14 * (j - 0.5) / 128);
        return t;
    }();
    return table;
}

// Rounds half to even into a sample; a value that does not fit 32 bits keeps
// the sample as it was (the statement that fails is skipped). Below 2^51 in
// magnitude, adding and taking away 1.5 x 2^52 rounds exactly as nearbyint
// does in the default rounding mode, without a call into the maths library.
inline void storeRounded(std::int32_t& sample, double value) {
    constexpr double Shift = 6755399441055744.0;  // 1.5 x 2^52
    if (value > -2147483648.5 && value < 2147483647.5) {
        sample = std::int32_t((value + Shift) - Shift);
        return;
    }
    double r = std::nearbyint(value);
    if (r >= -2147483648.0 && r <= 2147483647.0) sample = std::int32_t(r);
}

}  // namespace

std::int32_t lastBlockStartFor(std::int32_t frames) { return frames < 1 ? -1 : frames; }

std::int64_t blockCount(std::int32_t lastBlockStart) {
    return lastBlockStart < 0 ? 0 : std::int64_t(lastBlockStart) / BlockSamples + 1;
}

double blockWeight(std::int64_t j) { return 0.5 - 0.5 * std::cos(2 * 3.14 * (double(j % 256) - 0.5) / 128); }

VELMORA_VECTOR_CLONES bool FilterChannelBlocks(std::vector<std::int32_t>& samples, const BlockFilterSettings& settings,
                         std::int32_t framesPerSecond, BlockFilterTools& tools, const BlockCallbacks& callbacks) {
    const std::int32_t last = settings.lastBlockStart;
    if (last < 0) return true;
    if (std::int64_t(samples.size()) < std::int64_t(last) + BlockSamples)
        throw std::out_of_range("FilterChannelBlocks: the samples end before the last block");

    SpectralWork& w = tools.spectral;
    if (w.ReBuf.size() < SpectralWork::Size) w.reset();

    // Bands are prepared once per channel: a band whose level fails (above 10)
    // is skipped as a whole, bins past the arrays are dropped.
    std::vector<PreparedBand> bands;
    for (const Band& band : settings.bands)
        skipIfFails([&] {
            bands.push_back(PreparedBand::make(band.lowHz, band.highHz, band.level, Bins, framesPerSecond,
                                               SpectralWork::Size));
        });
    if (settings.extraBand) {
        bool yes = true;
        if (!settings.extraBandQuestion.empty() && callbacks.askYesNo)
            yes = callbacks.askYesNo(settings.extraBandQuestion, ExtraBandTitle);
        if (yes)
            skipIfFails([&] {
                const Band& extra = *settings.extraBand;
                bands.push_back(PreparedBand::make(extra.lowHz, extra.highHz, extra.level, Bins, framesPerSecond,
                                                   SpectralWork::Size));
            });
    }
    const SmearingMatrix* smearing = nullptr;
    if (settings.rebuildMagnitude && settings.smearingFactor)
        smearing = &tools.smearing.get(Bins, framesPerSecond, *settings.smearingFactor);
    const std::array<double, 256>& weight = weightTable();

    double* reBuf = w.ReBuf.data();
    double* imBuf = w.ImBuf.data();
    double* reSpec = w.ReSpec.data();
    double* imSpec = w.ImSpec.data();
    double* mag = w.MagSpec.data();
    double* ratio = w.ReRatio.data();

    std::int64_t done = 0;
    for (std::int64_t k = 0; k <= last; k += BlockSamples) {
        std::int32_t* x = samples.data() + k;
        // Even-indexed samples become real parts, odd ones imaginary parts
        // (k is a multiple of 512, so the parity and j mod 256 follow m).
        if (settings.applyWeight) {
            for (int m = 0; m < Bins; ++m) {
                reBuf[m] = x[2 * m] * weight[std::size_t(2 * m) & 255];
                imBuf[m] = x[2 * m + 1] * weight[std::size_t(2 * m + 1) & 255];
            }
        } else {
            for (int m = 0; m < Bins; ++m) {
                reBuf[m] = x[2 * m];
                imBuf[m] = x[2 * m + 1];
            }
        }
        tools.plan.run(reBuf, imBuf, reSpec, imSpec, false);
        if (settings.rebuildMagnitude) {
            for (int i = 0; i < Bins; ++i) {
                mag[i] = std::sqrt(reSpec[i] * reSpec[i] + imSpec[i] * imSpec[i]);
                ratio[i] = mag[i] != 0 ? reSpec[i] / mag[i] : reSpec[i];
            }
        }
        for (const PreparedBand& band : bands) {
            band.apply(w.ReSpec);
            band.apply(w.ImSpec);
        }
        if (settings.rebuildMagnitude) {
            if (smearing != nullptr) smearing->apply(w.MagSpec);
            for (int i = 0; i < Bins; ++i) reSpec[i] = ratio[i] * mag[i];
        }
        tools.plan.run(reSpec, imSpec, reBuf, imBuf, true);
        for (int m = 0; m < Bins; ++m) {
            storeRounded(x[2 * m], reBuf[m]);
            storeRounded(x[2 * m + 1], imBuf[m]);
        }
        ++done;
        if (callbacks.progress && done % ProgressEvery == 0 && !callbacks.progress(done)) return false;
    }
    if (callbacks.progress && done % ProgressEvery != 0 && !callbacks.progress(done)) return false;
    return true;
}

}  // namespace velmora::audrin
