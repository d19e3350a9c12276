#include "audrin/ui/QtProgress.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QProgressDialog>

#include "common/ui/QtHelpers.h"

namespace velmora::audrin {

namespace {
constexpr int kSteps = 1000;
constexpr qint64 kShowAfterMs = 400;
}

QtProgress::QtProgress(QWidget* parent) : m_parent(parent) {}
QtProgress::~QtProgress() = default;

void QtProgress::start(const std::string& label) {
    m_dialog = std::make_unique<QProgressDialog>(qs(label), "Cancel", 0, kSteps, m_parent);
    m_dialog->setObjectName("progressDialog");
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    // Every window waits while the work runs; only Cancel answers.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // The dialog is shown from update() only, once the work has run a little:
    // short work never flashes it, and it never pops up over a question the
    // work is waiting on.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_lastValue = 0;
    m_clock.start();
}

bool QtProgress::update(double fraction, const std::string& label) {
    if (!m_dialog) return true;
    if (!label.empty()) m_dialog->setLabelText(qs(label));
    const int value = std::clamp(static_cast<int>(fraction * kSteps), 0, kSteps);
    if (!m_dialog->isVisible() && m_clock.elapsed() >= kShowAfterMs) m_dialog->show();
    if (value != m_lastValue) {
        m_dialog->setValue(value);
        m_lastValue = value;
        // Let the window system run, which is where a click on Cancel arrives.
        if (m_dialog->isVisible()) QCoreApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}

void QtProgress::finish() {
    m_dialog.reset();
    m_lastValue = -1;
}

}  // namespace velmora::audrin
