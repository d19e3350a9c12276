#include "movra/ui/frmPath.h"

#include <QFont>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"
#include "movra/ui/MovraRunState.h"
#include "movra/ui/frmParam.h"

namespace velmora::movra {

namespace {
QColor qtColour(Rgb c) { return QColor(c.red, c.green, c.blue); }
}  // namespace

frmPath::frmPath(frmParam& form, QWidget* parent) : PictureWindow(parent), m_form(form) {
    setObjectName("frmPath");
    // Closing it ends it: the next opening loads a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Navigation Path");
    setMouseTracking(true);

    // The run's message boxes open over this window when they are Qt's own.
    if (form.ownsMessageBoxes()) m_ownMessages = std::make_unique<QtMessageService>(this);
    m_messages = m_ownMessages ? m_ownMessages.get() : &form.messages();

    m_txtResult = new QPlainTextEdit(this);
    m_txtResult->setObjectName("txtResult");
    m_txtResult->setFrameShape(QFrame::NoFrame);
    m_txtResult->setGeometry(688, 0, 1121 - 688, 57);
    QFont font("Calibri", 12);
    // Where Calibri is missing, its metric twin or a narrow face keeps the
    // two-line result inside the box.
    font.setFamilies({"Calibri", "Carlito", "DejaVu Sans Condensed"});
    font.setBold(true);
    m_txtResult->setFont(font);
    QPalette palette = m_txtResult->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    m_txtResult->setPalette(palette);

    // Load: one more header line in the error-count file. A failed write has
    // been reported by the output files already.
    skipIfFails([&] { form.runState().files().appendErrorCountHeader(); });
}

frmPath::~frmPath() = default;

void frmPath::setPicture(const std::string& path) { PictureWindow::setPicture(qs(path)); }

// ---------------------------------------------------------------- events

void frmPath::pointerMoved(double x, double y) {
    setWindowTitle(qs(numberText(x) + "," + numberText(y)));
    skipIfFails([&] { m_form.runState().pointer().runPoints.point[1] = PixelPoint{toInt32(x), toInt32(y)}; });
}

void frmPath::buttonReleased(double x, double y) { chooseTarget(m_form.runState().pointer(), m_form.layout(), x, y); }

PointingDevice frmPath::chosenDevice() const {
    if (m_form.mouseChosen()) return PointingDevice::Mouse;
    if (m_form.trackballChosen()) return PointingDevice::TrackBall;
    if (m_form.touchChosen()) return PointingDevice::Touch;
    return PointingDevice::Stylus;
}

AdaptationChoices frmPath::chosenAdaptations() const {
    AdaptationChoices choices;
    choices.gravityWell = m_form.adaptationTicked(0);
    choices.expAvg = m_form.adaptationTicked(1);
    choices.damping = m_form.adaptationTicked(2);
    return choices;
}

PointerRuns::DoubleClickOutcome frmPath::doubleClicked() {
    MovraRunState& run = m_form.runState();
    PointerRuns runs(m_form.userValues(), m_form.layout(), run.pointer(), m_form.normalDeviate(), *this, *this,
                     run.files());
    PointerRuns::DoubleClickOutcome outcome;
    // Emptying the path files at the end may fail; the output files have told
    // the designer already.
    skipIfFails([&] { outcome = runs.doubleClick(chosenDevice(), chosenAdaptations()); });
    return outcome;
}

void frmPath::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved(event->position().x(), event->position().y());
    PictureWindow::mouseMoveEvent(event);
}

void frmPath::mouseReleaseEvent(QMouseEvent* event) {
    buttonReleased(event->position().x(), event->position().y());
    PictureWindow::mouseReleaseEvent(event);
}

void frmPath::mouseDoubleClickEvent(QMouseEvent* event) {
    doubleClicked();
    PictureWindow::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- canvas and report

void frmPath::setDrawWidth(int width) { setPenWidth(width); }
void frmPath::setForeColor(Rgb colour) { setPenColour(qtColour(colour)); }
void frmPath::dot(double x, double y) { drawDot(x, y); }
void frmPath::line(double x1, double y1, double x2, double y2) { drawLine(x1, y1, x2, y2); }
void frmPath::line(double x1, double y1, double x2, double y2, Rgb colour) {
    drawLine(x1, y1, x2, y2, qtColour(colour));
}
void frmPath::circle(double x, double y, double radius, Rgb colour) { drawCircle(x, y, radius, qtColour(colour)); }

void frmPath::showMessage(const std::string& text) { m_messages->showMessage(text, "Movra"); }
void frmPath::setResultText(const std::string& text) { m_txtResult->setPlainText(qs(text)); }
void frmPath::appendResultText(const std::string& text) {
    m_txtResult->setPlainText(m_txtResult->toPlainText() + qs(text));
}

}  // namespace velmora::movra
