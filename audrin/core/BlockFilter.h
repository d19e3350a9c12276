#pragma once
// The block filter: one channel of the workspace, in blocks of 512 samples
// packed as 256 complex values, transformed, attenuated band by band
// (optionally weighted on the way in, smeared and rebuilt from magnitudes) and
// transformed back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audrin/core/mdlFFT.h"

namespace velmora::audrin {

struct Band {
    std::int32_t lowHz = 0;
    std::int32_t highHz = 0;
    std::int32_t level = 10;
};

struct BlockFilterSettings {
    bool applyWeight = false;       // w(j) = 0.5 - 0.5 cos(2 x 3.14 x ((j mod 256) - 0.5) / 128)
    bool rebuildMagnitude = false;  // real parts rebuilt from (possibly smeared) magnitudes
    std::int32_t lastBlockStart = 0;
    std::vector<Band> bands;        // applied in order; a band whose level fails is skipped
    std::optional<Band> extraBand;  // applied after the bands when confirmed
    std::string extraBandQuestion;  // asked once for the channel; empty: applied without asking
    std::optional<std::int16_t> smearingFactor;  // with rebuildMagnitude: SmearSpectrum's b
};

// Title of the extra-band question.
inline constexpr const char* ExtraBandTitle = "Confirm Freq Attenuation";

struct BlockCallbacks {
    // Yes/No question (text, title); true for Yes. Unset: every question is Yes.
    std::function<bool(const std::string& text, const std::string& title)> askYesNo;
    // Called every few blocks with the blocks done in this channel; false cancels.
    std::function<bool(std::int64_t blocksDone)> progress;
};

// Last block start that puts every loaded frame (indices 1..frames) inside a
// block: the block starts run 0, 512, ... up to and including `frames`.
std::int32_t lastBlockStartFor(std::int32_t frames);
// Number of blocks for a last block start (0 when it is negative).
std::int64_t blockCount(std::int32_t lastBlockStart);

// The weight of sample index j.
double blockWeight(std::int64_t j);

// Per-thread tools the block filter works with: the work arrays, the 256-point
// plan and the smearing matrices built so far.
struct BlockFilterTools {
    SpectralWork spectral;
    FourierPlan plan{256};
    SmearingCache smearing;
};

// Filters `samples` in place; the array must reach lastBlockStart + 511.
// Returns false when the progress callback cancelled (blocks already done stay
// filtered).
bool FilterChannelBlocks(std::vector<std::int32_t>& samples, const BlockFilterSettings& settings,
                         std::int32_t framesPerSecond, BlockFilterTools& tools, const BlockCallbacks& callbacks = {});

}  // namespace velmora::audrin
