#include "optrel/ui/LiveView.h"

#include <exception>

#include "common/screen/import/ImageImport.h"
#include "optrel/core/LiveFrame.h"

namespace velmora::optrel {

void LiveView::start(UniformSource& random) {
    m_seed = drawLiveSeed(random);
    m_active = true;
    m_frameOf.reset();
}

void LiveView::stop() {
    m_active = false;
    m_frameOf.reset();
    m_frame = QImage();
}

bool LiveView::loadWork(const std::string& path) {
    m_frameOf.reset();
    m_frame = QImage();
    m_hasWork = false;
    m_work.clear();
    try {
        ScreenImage work;
        LoadBitmapFile(work, path);
        if (std::int64_t(work.pixels.size()) < ScreenImageSize) return false;
        m_work = std::move(work.pixels);
        m_hasWork = true;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

const QImage& LiveView::frame(const VisualSettings& settings, GazePoint gaze) {
    if (!m_hasWork) {
        m_frame = QImage();
        return m_frame;
    }
    if (m_frameOf && m_frameOf->first == settings && m_frameOf->second == gaze) return m_frame;
    RandomSource random = liveSource(m_seed);
    m_frame = screenQImage(simulatedPixels(m_work, settings, gaze, random));
    m_frameOf.emplace(settings, gaze);
    return m_frame;
}

}  // namespace velmora::optrel
