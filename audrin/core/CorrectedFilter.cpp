#include "audrin/core/CorrectedFilter.h"

#include <algorithm>
#include <cmath>

#include "audrin/core/VectorClones.h"
#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"

namespace velmora::audrin {

namespace {

// Rounds halves to even into 32-bit samples, saturating. Within +-2^51 adding
// and taking away 1.5 x 2^52 rounds as nearbyint does in the default rounding
// mode. When every value fits 32 bits (as it does for any sound) the loop has
// no branch and runs on whole vectors; otherwise each value is clamped first.
VELMORA_VECTOR_CLONES void storeRounded(const float* y, std::size_t count, std::int32_t* samples) {
    constexpr double Shift = 6755399441055744.0;
    int outside = 0;  // values that do not fit (or are not numbers)
    for (std::size_t i = 0; i < count; ++i) outside += !(y[i] > -2147483648.5f) | !(y[i] < 2147483520.0f);
    if (outside == 0) {
        for (std::size_t i = 0; i < count; ++i) samples[i] = std::int32_t((double(y[i]) + Shift) - Shift);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double v = std::isnan(y[i]) ? 0.0 : std::clamp(double(y[i]), -2147483648.0, 2147483647.0);
        samples[i] = std::int32_t((v + Shift) - Shift);
    }
}

// Without the FIR, the sound goes to the smearing in pieces of this many samples.
constexpr std::size_t PieceSamples = 16384;

}  // namespace

CorrectedFilter::CorrectedFilter(const BlockFilterSettings& settings, std::int32_t frames, std::int32_t fps) {
    std::vector<Band> bands = settings.bands;
    if (settings.extraBand) bands.push_back(*settings.extraBand);
    m_fir = HearingFir::design(bands, fps);
    if (settings.smearingFactor) skipIfFails([&] { m_smearing.emplace(fps, *settings.smearingFactor); });
    // The loaded frames sit at 1..frames; the filter rings on for half its
    // length and the smearing for up to a frame.
    m_loaded = std::size_t(std::max(frames, 0)) + 1;
    m_reach = m_loaded;
    if (m_fir) m_reach += std::size_t(m_fir->halfLength());
    if (m_smearing) m_reach += std::size_t(m_smearing->frameSize());
}

std::int64_t CorrectedFilter::workUnits() const {
    std::int64_t units = 0;
    if (m_fir) units += m_fir->blocksFor(m_loaded, m_reach);
    if (m_smearing) units += m_smearing->framesFor(m_reach);
    return units;
}

bool CorrectedFilter::apply(std::vector<std::int32_t>& samples, const std::function<bool(std::int64_t)>& progress) const {
    if (!changesSound()) return !progress || progress(0);
    const std::size_t input = std::min(samples.size(), m_loaded);
    if (samples.size() < m_reach) samples.resize(m_reach, 0);
    // The stages hand the sound on in pieces, each output as soon as it is
    // final, and the last stage's output goes back into `samples`: every
    // stage gives an output only after the input at its place has been read.
    std::int32_t* out = samples.data();
    std::size_t stored = 0;
    auto store = [&](const float* y, std::size_t n) {
        storeRounded(y, n, out + stored);
        stored += n;
    };
    std::optional<SmearingPass> smearing;
    if (m_smearing) smearing.emplace(*m_smearing, m_reach, store);
    const HearingFir::Sink next = smearing ? HearingFir::Sink([&](const float* y, std::size_t n) { smearing->feed(y, n); })
                                           : HearingFir::Sink(store);
    std::int64_t firDone = 0;
    auto report = [&] { return !progress || progress(firDone + (smearing ? smearing->framesDone() : 0)); };

    if (m_fir) {
        auto firProgress = [&](std::int64_t done) {
            firDone = done;
            return report();
        };
        if (!m_fir->apply(samples.data(), input, m_reach, next, firProgress)) return false;
    } else {
        std::vector<float> piece(PieceSamples);
        for (std::size_t at = 0; at < m_reach; at += PieceSamples) {
            const std::size_t n = std::min(PieceSamples, m_reach - at);
            for (std::size_t i = 0; i < n; ++i) piece[i] = at + i < input ? float(samples[at + i]) : 0.0f;
            next(piece.data(), n);
            if (!report()) return false;
        }
    }
    if (smearing) smearing->finish();
    return report();
}

}  // namespace velmora::audrin
