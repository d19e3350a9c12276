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

// The weights of the even- and odd-indexed samples of a block, split so that
// each input loop reads its weights in order: entry m holds w(2m) and w(2m + 1).
struct SplitWeights {
    std::array<double, 256> even{}, odd{};
};

const SplitWeights& weightTable() {
    static const SplitWeights table = [] {
        std::array<double, 256> t{};
        for (int j = 0; j < 256; ++j) t[std::size_t(j)] = 0.5 - 0.5 * std::cos(2 * 3.14 * (j - 0.5) / 128);
        SplitWeights split;
        for (std::size_t m = 0; m < 256; ++m) {
            split.even[m] = t[(2 * m) & 255];
            split.odd[m] = t[(2 * m + 1) & 255];
        }
        return split;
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


// Writes a transformed block back into its 512 samples. When every value fits
// 32 bits (as it does for any sound) the loop has no branch and no call, so it
// runs on whole vectors; otherwise each sample goes through storeRounded.
inline void storeBlock(std::int32_t* __restrict x, const double* __restrict re, const double* __restrict im) {
    constexpr double Shift = 6755399441055744.0;
    int outside = 0;  // values that do not fit (or are not numbers)
    for (int m = 0; m < 256; ++m)
        outside += !(re[m] > -2147483648.5) | !(re[m] < 2147483647.5) | !(im[m] > -2147483648.5) |
                   !(im[m] < 2147483647.5);
    if (outside == 0) {
        for (int m = 0; m < 256; ++m) {
            x[2 * m] = std::int32_t((re[m] + Shift) - Shift);
            x[2 * m + 1] = std::int32_t((im[m] + Shift) - Shift);
        }
        return;
    }
    for (int m = 0; m < 256; ++m) {
        storeRounded(x[2 * m], re[m]);
        storeRounded(x[2 * m + 1], im[m]);
    }
}

// The magnitude of each bin and its real part's share of it (the real part
// itself when the magnitude is 0). Dividing by 1 in that case gives the real
// part bit for bit; unlike a division left out of one branch it lets the loop
// run on whole vectors, as does giving the square roots a loop of their own.
inline void magnitudes(const double* __restrict re, const double* __restrict im, double* __restrict mag,
                       double* __restrict ratio) {
    for (int i = 0; i < 256; ++i) mag[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
    for (int i = 0; i < 256; ++i) {
        const double m = mag[i];
        const double divisor = m == 0 ? 1.0 : m;
        ratio[i] = re[i] / divisor;
    }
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
    const SplitWeights& weight = weightTable();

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
                reBuf[m] = x[2 * m] * weight.even[std::size_t(m)];
                imBuf[m] = x[2 * m + 1] * weight.odd[std::size_t(m)];
            }
        } else {
            for (int m = 0; m < Bins; ++m) {
                reBuf[m] = x[2 * m];
                imBuf[m] = x[2 * m + 1];
            }
        }
        tools.plan.run(reBuf, imBuf, reSpec, imSpec, false);
        if (settings.rebuildMagnitude) {
            magnitudes(reSpec, imSpec, mag, ratio);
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
        storeBlock(x, reBuf, imBuf);
        ++done;
        if (callbacks.progress && done % ProgressEvery == 0 && !callbacks.progress(done)) return false;
    }
    if (callbacks.progress && done % ProgressEvery != 0 && !callbacks.progress(done)) return false;
    return true;
}

}  // namespace velmora::audrin
