#include "audrin/ui/QtProgress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QProgressDialog>

#include "common/ui/QtHelpers.h"

namespace velmora::audrin {

namespace {
constexpr int kSteps = 1000;
}

QtProgress::QtProgress(QWidget* parent) : m_parent(parent) {}
QtProgress::~QtProgress() = default;

void QtProgress::start(const std::string& label) {
    m_dialog = std::make_unique<QProgressDialog>(qs(label), "Cancel", 0, kSteps, m_parent);
    m_dialog->setObjectName("progressDialog");
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    m_dialog->setWindowModality(Qt::WindowModal);
    // Short work finishes before the dialog would appear, so it never flashes.
    m_dialog->setMinimumDuration(400);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_lastValue = 0;
}

bool QtProgress::update(double fraction, const std::string& label) {
    if (!m_dialog) return true;
    if (!label.empty()) m_dialog->setLabelText(qs(label));
    const int value = std::clamp(static_cast<int>(fraction * kSteps), 0, kSteps);
    if (value != m_lastValue) {
        // A modal progress dialog lets the window system run inside setValue,
        // which is where a click on Cancel arrives.
        m_dialog->setValue(value);
        m_lastValue = value;
    }
    return !m_dialog->wasCanceled();
}

void QtProgress::finish() {
    m_dialog.reset();
    m_lastValue = -1;
}

}  // namespace velmora::audrin
