#pragma once
// The "Follow gaze" frames, fast enough to follow the pointer. A frame is the
// picture simulatedPixels gives (the double-click's effects at the gaze point,
// in memory), but most of it does not depend on the gaze: the blur, contrast and
// colour of the whole picture are made once per work image and settings, and a
// frame redoes only what the gaze changes:
//
// - the distortion's copies near the gaze, and the blur over the pixels they
//   reach;
// - the contrast's means (the whole picture's, kept as sums and corrected by the
//   changed pixels), with the picture once per distinct mean;
// - the field effect painted around the gaze, its shapes kept (FieldShapeCache);
// - the field charts' loss, which moves with the gaze over the whole picture:
//   mixed row by row on all usable CPUs from blurred levels kept per picture.
//
// The frame comes out as the 32-bit pixels a window draws. Working buffers are
// put back to their bases over what a frame changed, so the next frame starts
// clean without copying whole pictures.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/core/WorkerPool.h"
#include "common/screen/mdlBitmap.h"
#include "optrel/core/EffectPipeline.h"
#include "optrel/core/FieldChartEffect.h"
#include "optrel/core/FieldShapeCache.h"
#include "optrel/core/PixelRect.h"
#include "optrel/core/RowWorkers.h"
#include "optrel/core/VisualSettings.h"

namespace velmora::optrel {

class LiveRenderer {
public:
    // `helpers` pool threads besides the caller share the whole-picture work.
    explicit LiveRenderer(int helpers = availableCpus() - 1);
    ~LiveRenderer();

    // The work image's pixel bytes every frame starts from; false (and no frames)
    // when they are not a screen picture.
    bool setWork(PixelBytes work);
    bool hasWork() const { return m_hasWork; }
    // The seed each frame starts its random source from (liveSource).
    void setSeed(std::uint64_t seed);

    // The frame for these settings at this gaze point: 1280 x 800 pixels
    // 0xffRRGGBB, rows from the top (QImage::Format_RGB32's layout). Valid until
    // the next call. Empty when there is no work image.
    const std::vector<std::uint32_t>& frame(const VisualSettings& settings, GazePoint gaze);
    // The part of the picture the last frame changed from the one before it
    // (the whole picture after a change of settings or work image).
    PixelRect lastChange() const { return m_lastChange; }

private:
    struct Base;
    void prepare(const VisualSettings& settings);
    Base& baseFor(const std::array<int, 3>& means);
    void restore();

    RowWorkers m_workers;
    FieldShapeCache m_shapes;
    PixelBytes m_work;
    bool m_hasWork = false;
    std::uint64_t m_seed = 0;

    std::optional<VisualSettings> m_settings;  // what the caches below were made for
    std::shared_ptr<const FieldLossMap> m_map;
    bool m_blurred = false;
    bool m_colourRuns = false;  // the settings have a colour step that can run
    PixelBytes m_blurredBase;
    std::array<std::uint64_t, 3> m_baseSums{};
    std::vector<std::unique_ptr<Base>> m_bases;  // most recently used first

    // Working copies, equal to their bases outside the listed rectangles.
    PixelBytes m_distorted;  // base: m_work
    std::vector<PixelRect> m_distortedDirty;
    PixelBytes m_blurredFrame;  // base: m_blurredBase
    std::vector<PixelRect> m_blurredDirty;
    PixelBytes m_frame;  // base: m_frameBase->coloured
    const Base* m_frameBase = nullptr;
    std::vector<PixelRect> m_frameDirty;
    FieldLossLevels m_levels;  // base: m_levelsBase->levels
    const Base* m_levelsBase = nullptr;
    std::vector<PixelRect> m_levelsDirty;
    std::vector<std::uint32_t> m_out;  // base: m_outBase->rgb, when no chart is shown
    const Base* m_outBase = nullptr;
    std::vector<PixelRect> m_outDirty;
    PixelRect m_lastChange = PixelRect::wholeScreen();
};

}  // namespace velmora::optrel
