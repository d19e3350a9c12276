#pragma once
// The corrected hearing filter on one channel of the workspace: the bands and
// the extra band as one zero-phase FIR (HearingFir), then, with a smearing
// factor, spectral smearing (SpectralSmearing). It filters the whole channel
// as one sound, so nothing depends on where a block starts: no images, no
// modulation at a block rate, no clicks, and a sound with no loss comes back
// as it went in.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audrin/core/BlockFilter.h"
#include "audrin/core/HearingFir.h"
#include "audrin/core/SpectralSmearing.h"

namespace velmora::audrin {

class CorrectedFilter {
public:
    // From the block filter's settings of a channel: its bands, its extra band
    // (an unasked question counts as Yes) and its smearing factor; the block
    // layout, the weight and the magnitude rebuild belong to the block filter
    // and are not used. `frames` is the loaded frame count (indices 1..frames).
    // A band or smearing factor that fails is left out.
    CorrectedFilter(const BlockFilterSettings& settings, std::int32_t frames, std::int32_t framesPerSecond);

    // Workspace indices 0..reach()-1 are filtered: the sound and the filter's
    // ringing after it.
    std::size_t reach() const { return m_reach; }
    // Units of work apply() reports progress in.
    std::int64_t workUnits() const;

    // Filters `samples` in place (it grows to reach() when shorter), streaming
    // through the stages with no copy of the whole channel; `progress` gets
    // the units done; false stops, with the channel partly filtered.
    bool apply(std::vector<std::int32_t>& samples, const std::function<bool(std::int64_t done)>& progress = {}) const;

private:
    bool changesSound() const { return m_fir.has_value() || m_smearing.has_value(); }

    std::optional<HearingFir> m_fir;
    std::optional<SpectralSmearing> m_smearing;
    std::size_t m_loaded = 0;  // indices 0..frames: the silent index 0 and the sound
    std::size_t m_reach = 0;
};

}  // namespace velmora::audrin
