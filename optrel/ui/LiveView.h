#pragma once
// The "Follow gaze" view of the simulation window: while it is on, the window
// shows the picture a double-click at the pointer would leave, computed in memory
// from the work image, which is never written. One seed holds for the whole
// session, so the random parts move with the gaze instead of flickering. The
// frames come from LiveRenderer, which redoes only what the gaze changes.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <QImage>

#include "common/core/UniformSource.h"
#include "optrel/core/EffectPipeline.h"
#include "optrel/core/LiveRenderer.h"
#include "optrel/core/VisualSettings.h"

namespace velmora::optrel {

class LiveView {
public:
    bool active() const { return m_active; }
    // Starts a session with a seed drawn from `random`.
    void start(UniformSource& random);
    void stop();
    // The seed of the current (or last) session.
    std::uint64_t seed() const { return m_seed; }

    // Reads the work image the frames start from. False when it cannot be read
    // as a screen picture; there are no frames then.
    bool loadWork(const std::string& path);
    bool hasWork() const { return m_renderer.hasWork(); }

    // The frame for these settings at this gaze point, computed again only when
    // either differs from the last frame's or the work image was read again. The
    // image shares the renderer's pixels: valid until the next frame (copy it to
    // keep it).
    const QImage& frame(const VisualSettings& settings, GazePoint gaze);

private:
    bool m_active = false;
    std::uint64_t m_seed = 0;
    LiveRenderer m_renderer;
    std::optional<std::pair<VisualSettings, GazePoint>> m_frameOf;
    QImage m_frame;
};

}  // namespace velmora::optrel
