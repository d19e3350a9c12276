#include "optrel/core/LiveRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/core/SkipStep.h"
#include "optrel/core/ColourVision.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/FieldShapeCache.h"
#include "optrel/core/Filters.h"
#include "optrel/core/LiveFrame.h"

namespace velmora::optrel {

namespace {

constexpr std::int64_t PixelCount = std::int64_t(ScreenWidth) * ScreenHeight;
// Pictures kept per settings, one per distinct contrast mean (the means move by a
// level with the gaze at most, so a channel or two near a half give a few).
constexpr std::size_t KeptBases = 8;
// How near a half a channel's mean must lie for its other rounding to be made
// ahead (a pointer's distortion moves a mean by up to a few tenths of a level).
constexpr double NearAHalf = 0.3;

std::uint8_t* rowOf(PixelBytes& pixels, int y) { return pixels.data() + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes; }
const std::uint8_t* rowOf(const PixelBytes& pixels, int y) {
    return pixels.data() + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes;
}

void copyRect(PixelBytes& to, const PixelBytes& from, const PixelRect& r) {
    for (int y = r.top; y <= r.bottom; ++y)
        std::memcpy(rowOf(to, y) + 3 * r.left, rowOf(from, y) + 3 * r.left, std::size_t(3 * r.width()));
}
void copyRect(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from, const PixelRect& r) {
    for (int y = r.top; y <= r.bottom; ++y) {
        const std::size_t at = std::size_t(y) * ScreenWidth + std::size_t(r.left);
        std::memcpy(to.data() + at, from.data() + at, std::size_t(r.width()) * sizeof(std::uint32_t));
    }
}
void toRgb32(const std::uint8_t* bgr, std::uint32_t* out, int count) {
    for (int x = 0; x < count; ++x, bgr += 3)
        out[x] = 0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}

// Changed pixels gathered row by row, then as rectangles of consecutive rows.
class RowSpans {
public:
    RowSpans() { m_left.fill(ScreenWidth), m_right.fill(-1); }
    void add(int x, int y) {
        m_left[std::size_t(y)] = std::min(m_left[std::size_t(y)], x);
        m_right[std::size_t(y)] = std::max(m_right[std::size_t(y)], x);
    }
    void addOffset(std::int64_t offset) {
        const std::int64_t pixel = offset / 3;
        add(int(pixel % ScreenWidth), ScreenHeight - 1 - int(pixel / ScreenWidth));
    }
    void addSpan(int y, int left, int right) {
        add(left, y);
        add(right, y);
    }
    std::vector<PixelRect> rects() const {
        std::vector<PixelRect> out;
        PixelRect current;
        for (int y = 0; y < ScreenHeight; ++y) {
            if (m_right[std::size_t(y)] < 0) {
                if (!current.empty()) out.push_back(current), current = {};
                continue;
            }
            current = current.united({m_left[std::size_t(y)], y, m_right[std::size_t(y)], y});
        }
        if (!current.empty()) out.push_back(current);
        return out;
    }

private:
    std::array<int, ScreenHeight> m_left{}, m_right{};
};

// Overlapping rectangles joined until none overlaps, so no pixel is counted twice.
std::vector<PixelRect> disjoint(std::vector<PixelRect> rects) {
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !joined; ++j)
                if (rects[i].overlaps(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
    }
    return rects;
}

std::vector<PixelRect> differences(RowWorkers& workers, const PixelBytes& a, const PixelBytes& b) {
    // Each row's first and last differing pixel, rows shared among the workers.
    std::array<int, ScreenHeight> left{}, right{};
    workers.run(ScreenHeight, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* ra = rowOf(a, y);
            const std::uint8_t* rb = rowOf(b, y);
            left[std::size_t(y)] = -1;
            if (std::memcmp(ra, rb, ScreenRowBytes) == 0) continue;
            int l = 0, r = ScreenRowBytes - 1;
            while (ra[l] == rb[l]) ++l;
            while (ra[r] == rb[r]) --r;
            left[std::size_t(y)] = l / 3, right[std::size_t(y)] = r / 3;
        }
    });
    RowSpans spans;
    bool any = false;
    for (int y = 0; y < ScreenHeight; ++y)
        if (left[std::size_t(y)] >= 0) spans.addSpan(y, left[std::size_t(y)], right[std::size_t(y)]), any = true;
    return any ? spans.rects() : std::vector<PixelRect>{};
}

// The rows of a rectangle shared out among the workers.
template <typename Task>
void forRows(RowWorkers& workers, const PixelRect& r, Task&& task) {
    workers.run(r.height(), [&](int first, int last) {
        if (first < last) task(PixelRect{r.left, r.top + first, r.right, r.top + last - 1});
    });
}

// The parts of `area` where the charts' loss lies around the gaze point, in
// bands of rows; within a band, stretches apart by more than `gap` stay apart (a
// loss-free centre splits a band in two).
std::vector<PixelRect> lossParts(const FieldLossMap& map, const PixelRect& area, int gazeX, int gazeY, int gap) {
    constexpr int Band = 32;
    std::vector<PixelRect> parts;
    for (int top = area.top; top <= area.bottom; top += Band) {
        const int bottom = std::min(area.bottom, top + Band - 1);
        std::vector<std::uint8_t> any(std::size_t(area.width()), 0);
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t* shares = map.shareRow(y - gazeY) + (FieldLossMap::MaxDx - gazeX);
            for (int x = area.left; x <= area.right; ++x) any[std::size_t(x - area.left)] |= shares[x] != 0;
        }
        int x = 0;
        while (x < area.width()) {
            if (!any[std::size_t(x)]) {
                ++x;
                continue;
            }
            int end = x, quiet = 0;
            for (int i = x; i < area.width() && quiet <= gap; ++i) {
                if (any[std::size_t(i)]) end = i, quiet = 0;
                else ++quiet;
            }
            parts.push_back({area.left + x, top, area.left + end, bottom});
            x = end + 1;
        }
    }
    return parts;
}

PixelRect unionOf(const std::vector<PixelRect>& rects) {
    PixelRect all;
    for (const PixelRect& r : rects) all = all.united(r);
    return all;
}

// Rows [first, last) of a screen picture are one span of pixels, from row last - 1 on.
std::uint8_t* rowsSpan(PixelBytes& pixels, int last) { return rowOf(pixels, last - 1); }

}  // namespace

struct LiveRenderer::Base {
    std::array<int, 3> means{};
    PixelBytes coloured;              // blurred, contrast, colour: no gaze yet
    std::vector<std::uint32_t> rgb;   // the same as 32-bit pixels (without charts)
    FieldLossLevels levels;           // its blurred levels (with charts)
};

LiveRenderer::LiveRenderer(int helpers) : m_workers(std::max(0, helpers)) {}
LiveRenderer::~LiveRenderer() = default;

bool LiveRenderer::setWork(PixelBytes work) {
    m_settings.reset();
    m_bases.clear();
    m_frameBase = m_levelsBase = m_outBase = nullptr;
    m_hasWork = std::int64_t(work.size()) >= ScreenImageSize;
    m_work = m_hasWork ? std::move(work) : PixelBytes();
    return m_hasWork;
}

void LiveRenderer::setSeed(std::uint64_t seed) {
    if (seed != m_seed) m_shapes.forget();
    m_seed = seed;
}

void LiveRenderer::prepare(const VisualSettings& s) {
    if (m_settings && *m_settings == s) return;
    m_settings = s;
    m_bases.clear();
    m_frameBase = m_levelsBase = m_outBase = nullptr;
    m_frameDirty.clear(), m_levelsDirty.clear(), m_outDirty.clear();
    m_map.reset();
    if (s.fieldChart.active()) {
        skipIfFails([&] { m_map = fieldLossMapFor(s.fieldChart); });
        if (m_map && !m_map->anyLoss()) m_map.reset();
    }
    if (s.distortion) m_distorted = m_work;
    m_distortedDirty.clear();

    // A colour step that cannot run (a severity outside 0 ... 100) is skipped, as
    // in the double-click's pipeline.
    const bool colour = s.colourBlindness && s.colourBlindnessType != ColourBlindnessType::None;
    m_colourRuns = colour && skipIfFails([&] {
        std::uint8_t probe[3] = {0, 0, 0};
        recolourSpan(probe, 1, static_cast<int>(s.colourBlindnessType), s.colourModel, s.colourSeverity);
    });

    // The whole picture's blur, in bands of rows on every worker.
    m_blurred = false;
    if (s.blurring && s.blurRadius >= 0) {
        m_blurredBase = m_work;
        m_blurred = skipIfFails([&] {
            m_workers.run(ScreenHeight, [&](int first, int last) {
                blurRegion(m_work, m_blurredBase, s.blurRadius, {0, first, ScreenWidth - 1, last - 1});
            });
        });
        m_blurredFrame = m_blurredBase;
    }
    m_blurredDirty.clear();

    const PixelBytes& blurred = m_blurred ? m_blurredBase : m_work;
    m_baseSums = {};
    for (std::int64_t p = 0; p < PixelCount; ++p)
        for (int c = 0; c < 3; ++c) m_baseSums[std::size_t(c)] += blurred[std::size_t(3 * p + c)];

    // The gaze moves the contrast's means only a little: a channel whose mean
    // lies near a half can round either way as the pointer moves. Those pictures
    // are made now, while the settings change anyway, rather than on a later
    // pointer move.
    if (s.contrast) {
        std::vector<std::array<int, 3>> means{{}};
        for (int c = 0; c < 3; ++c) {
            const double mean = double(m_baseSums[std::size_t(c)]) / double(PixelCount);
            const int nearest = int(std::lround(mean));
            const double fraction = mean - std::floor(mean);
            std::vector<std::array<int, 3>> grown;
            for (std::array<int, 3> m : means) {
                m[std::size_t(c)] = nearest;
                grown.push_back(m);
                if (std::abs(fraction - 0.5) < NearAHalf) {
                    m[std::size_t(c)] = nearest == int(std::floor(mean)) ? nearest + 1 : nearest - 1;
                    grown.push_back(m);
                }
            }
            means = std::move(grown);
        }
        for (const std::array<int, 3>& m : means) baseFor(m);
    }
}

LiveRenderer::Base& LiveRenderer::baseFor(const std::array<int, 3>& means) {
    for (std::size_t i = 0; i < m_bases.size(); ++i)
        if (m_bases[i]->means == means) {
            std::rotate(m_bases.begin(), m_bases.begin() + std::ptrdiff_t(i), m_bases.begin() + std::ptrdiff_t(i) + 1);
            return *m_bases.front();
        }
    const VisualSettings& s = *m_settings;
    auto base = std::make_unique<Base>();
    base->means = means;
    base->coloured = m_blurred ? m_blurredBase : m_work;
    const int type = static_cast<int>(s.colourBlindnessType);
    const ContrastTable contrast = contrastTable(means, s.contrastPercent);
    m_workers.run(ScreenHeight, [&](int first, int last) {
        std::uint8_t* span = rowsSpan(base->coloured, last);
        const std::int64_t count = std::int64_t(last - first) * ScreenWidth;
        if (s.contrast) contrastSpan(span, count, contrast);
        if (m_colourRuns) recolourSpan(span, count, type, s.colourModel, s.colourSeverity);
    });
    if (m_map) {
        for (std::size_t k = 0; k < 3; ++k) {
            base->levels[k] = base->coloured;
            const int radius = m_map->levelRadii()[k];
            m_workers.run(ScreenHeight, [&](int first, int last) {
                blurRegion(base->coloured, base->levels[k], radius, {0, first, ScreenWidth - 1, last - 1});
            });
        }
    } else {
        base->rgb.resize(std::size_t(PixelCount));
        m_workers.run(ScreenHeight, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                toRgb32(rowOf(base->coloured, y), base->rgb.data() + std::size_t(y) * ScreenWidth, ScreenWidth);
        });
    }
    m_bases.insert(m_bases.begin(), std::move(base));
    if (m_bases.size() > KeptBases) {
        const Base* dropped = m_bases.back().get();
        if (m_frameBase == dropped) m_frameBase = nullptr;
        if (m_levelsBase == dropped) m_levelsBase = nullptr;
        if (m_outBase == dropped) m_outBase = nullptr;
        m_bases.pop_back();
    }
    return *m_bases.front();
}

void LiveRenderer::restore() {
    for (const PixelRect& r : m_distortedDirty) copyRect(m_distorted, m_work, r);
    m_distortedDirty.clear();
    for (const PixelRect& r : m_blurredDirty) copyRect(m_blurredFrame, m_blurredBase, r);
    m_blurredDirty.clear();
    if (m_frameBase)
        for (const PixelRect& r : m_frameDirty) copyRect(m_frame, m_frameBase->coloured, r);
    m_frameDirty.clear();
    if (m_levelsBase && !m_levelsDirty.empty())
        m_workers.run(3, [&](int first, int last) {
            for (int k = first; k < last; ++k)
                for (const PixelRect& r : m_levelsDirty)
                    copyRect(m_levels[std::size_t(k)], m_levelsBase->levels[std::size_t(k)], r);
        });
    m_levelsDirty.clear();
    if (m_outBase)
        for (const PixelRect& r : m_outDirty) copyRect(m_out, m_outBase->rgb, r);
}

const std::vector<std::uint32_t>& LiveRenderer::frame(const VisualSettings& settings, GazePoint gaze) {
    if (!m_hasWork) {
        m_out.clear();
        return m_out;
    }
    prepare(settings);
    restore();
    const VisualSettings& s = *m_settings;
    CountedSource random(m_seed, liveSource(m_seed));

    // The distortion's copies land near the gaze; only they change the picture.
    std::vector<PixelRect> changed;
    if (s.distortion) {
        RowSpans spans;
        const bool done = skipIfFails([&] {
            distortInto(m_work, m_distorted, s.distortionAmount, gaze.x, gaze.y, s.gazeRadius, random,
                        [&spans](std::int64_t offset) { spans.addOffset(offset); });
        });
        m_distortedDirty = spans.rects();
        if (done) {
            changed = m_distortedDirty;
        } else {
            // A failed step leaves the picture as it was.
            for (const PixelRect& r : m_distortedDirty) copyRect(m_distorted, m_work, r);
            m_distortedDirty.clear();
        }
    }
    const PixelBytes& distorted = s.distortion ? m_distorted : m_work;

    // The blur of the pixels those copies reach.
    std::vector<PixelRect> blurChanged = changed;
    if (m_blurred) {
        for (PixelRect& r : blurChanged) r = r.grown(s.blurRadius);
        blurChanged = disjoint(std::move(blurChanged));
        for (const PixelRect& r : blurChanged)
            forRows(m_workers, r, [&](const PixelRect& part) { blurRegion(distorted, m_blurredFrame, s.blurRadius, part); });
        m_blurredDirty = blurChanged;
    }
    const PixelBytes& blurred = m_blurred ? m_blurredFrame : distorted;
    const PixelBytes& blurredBase = m_blurred ? m_blurredBase : m_work;

    // The contrast's means over the whole picture: the kept sums, corrected.
    std::array<int, 3> means{0, 0, 0};
    if (s.contrast) {
        std::array<std::int64_t, 3> sums{};
        for (int c = 0; c < 3; ++c) sums[std::size_t(c)] = std::int64_t(m_baseSums[std::size_t(c)]);
        for (const PixelRect& r : blurChanged)
            for (int y = r.top; y <= r.bottom; ++y) {
                const std::uint8_t* now = rowOf(blurred, y) + 3 * r.left;
                const std::uint8_t* was = rowOf(blurredBase, y) + 3 * r.left;
                for (int x = 0; x < r.width(); ++x)
                    for (int c = 0; c < 3; ++c) sums[std::size_t(c)] += int(now[3 * x + c]) - int(was[3 * x + c]);
            }
        means = contrastMeans({std::uint64_t(sums[0]), std::uint64_t(sums[1]), std::uint64_t(sums[2])}, PixelCount);
    }
    Base& base = baseFor(means);
    const bool baseChanged = m_frameBase != &base;
    if (baseChanged) {
        m_frame = base.coloured;
        m_frameBase = &base;
    }

    // The changed pixels through contrast and colour.
    // Only pixels whose blur came out differently need the per-pixel steps: the
    // others are the base picture's already.
    const ContrastTable contrast = contrastTable(means, s.contrastPercent);
    auto recomputeChanged = [&] {
        for (const PixelRect& r : blurChanged) {
            forRows(m_workers, r, [&](const PixelRect& part) {
                for (int y = part.top; y <= part.bottom; ++y) {
                    const std::uint8_t* now = rowOf(blurred, y);
                    const std::uint8_t* was = rowOf(blurredBase, y);
                    std::uint8_t* to = rowOf(m_frame, y);
                    int x = part.left;
                    while (x <= part.right) {
                        if (std::memcmp(now + 3 * x, was + 3 * x, 3) == 0) {
                            ++x;
                            continue;
                        }
                        int end = x + 1;
                        while (end <= part.right && std::memcmp(now + 3 * end, was + 3 * end, 3) != 0) ++end;
                        std::uint8_t* span = to + 3 * x;
                        std::memcpy(span, now + 3 * x, std::size_t(3 * (end - x)));
                        if (s.contrast) contrastSpan(span, end - x, contrast);
                        if (m_colourRuns)
                            recolourSpan(span, end - x, static_cast<int>(s.colourBlindnessType), s.colourModel,
                                         s.colourSeverity);
                        x = end;
                    }
                }
            });
        }
    };
    recomputeChanged();

    // The one field effect, painted around the gaze as the double-click paints it
    // (its shapes from the cache).
    switch (chooseFieldEffect(s)) {
    case FieldEffect::Scotomas: {
        const ScotomaArguments a = scotomaArguments(s);
        skipIfFails([&] { m_shapes.drawScotomas(m_frame, a.baseSize, a.count, gaze.x, gaze.y, s.gazeRadius, random); });
        break;
    }
    case FieldEffect::PeripheralLoss: {
        const PeripheralLossArguments a = peripheralLossArguments(s);
        skipIfFails([&] {
            m_shapes.drawPeripheralLoss(m_frame, a.patchSize, a.patchCount, gaze.x, gaze.y, a.inner, a.outer, random);
        });
        break;
    }
    case FieldEffect::CentralLoss:
        if (!skipIfFails([&] { m_shapes.drawCentralLoss(m_frame, centralLossFraction(s), gaze.x, gaze.y, s.gazeRadius); })) {
            // Every point is clamped into the picture, so this cannot happen on a
            // screen picture; were it to, the step leaves the frame as it was.
            m_frame = base.coloured;
            recomputeChanged();
        }
        break;
    case FieldEffect::None:
        break;
    }
    m_frameDirty = differences(m_workers, m_frame, base.coloured);

    // Out as 32-bit pixels: through the charts' loss, or the kept picture patched.
    const std::vector<PixelRect> previousOut = std::move(m_outDirty);
    m_outDirty.clear();
    if (m_map) {
        if (m_levelsBase != &base) {
            m_levels = base.levels;
            m_levelsBase = &base;
        }
        const int widest = m_map->levelRadii()[2];
        const int gx = std::clamp(gaze.x, 0, ScreenWidth - 1);
        const int gy = std::clamp(gaze.y, 0, ScreenHeight - 1);
        // The levels are read only where there is a loss: made again only there.
        std::vector<PixelRect> needed;
        for (const PixelRect& r : m_frameDirty)
            for (const PixelRect& part : lossParts(*m_map, r.grown(widest), gx, gy, 2 * widest)) needed.push_back(part);
        m_workers.run(int(3 * needed.size()), [&](int first, int last) {
            for (int task = first; task < last; ++task) {
                const std::size_t k = std::size_t(task % 3);
                blurRegion(m_frame, m_levels[k], m_map->levelRadii()[k], needed[std::size_t(task / 3)]);
            }
        });
        for (const PixelRect& part : needed) m_levelsDirty.push_back(part);
        m_out.resize(std::size_t(PixelCount));
        m_outBase = nullptr;
        m_workers.run(ScreenHeight, [&](int first, int last) {
            std::array<std::uint8_t, ScreenRowBytes> bgr;
            for (int y = first; y < last; ++y) {
                mixFieldLossRow(m_frame, m_levels, *m_map, gx, gy, y, bgr.data());
                toRgb32(bgr.data(), m_out.data() + std::size_t(y) * ScreenWidth, ScreenWidth);
            }
        });
        m_lastChange = PixelRect::wholeScreen();
    } else {
        const bool whole = m_outBase != &base || m_out.size() != std::size_t(PixelCount);
        if (whole) {
            m_out = base.rgb;
            m_outBase = &base;
        }
        for (const PixelRect& r : m_frameDirty)
            for (int y = r.top; y <= r.bottom; ++y)
                toRgb32(rowOf(m_frame, y) + 3 * r.left, m_out.data() + std::size_t(y) * ScreenWidth + std::size_t(r.left),
                        r.width());
        m_outDirty = m_frameDirty;
        // New settings or a new picture drop the frame's base, so `whole` covers them.
        m_lastChange = whole ? PixelRect::wholeScreen() : unionOf(previousOut).united(unionOf(m_outDirty));
    }
    return m_out;
}

}  // namespace velmora::optrel
