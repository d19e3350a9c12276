#include "movra/ui/frmPath.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "common/core/UniformSource.h"
#include "common/ui/Accessibility.h"
#include "common/ui/NamedControls.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"
#include "movra/core/TargetNavigation.h"
#include "movra/ui/AnalysisProgress.h"
#include "movra/ui/MovraRunState.h"
#include "movra/ui/frmParam.h"
#include "movra/ui/TargetNavigator.h"
#include "movra/ui/frmTargetMap.h"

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

    // Created first, so it lies under the other controls and comes first for Tab.
    m_targets = new TargetNavigator([&form] { return readTargets(form.layout()); }, this);
    connect(m_targets, &TargetNavigator::runRequested, this, [this](int index) { runToTarget(index); });

    m_txtResult = new QPlainTextEdit(this);
    m_txtResult->setObjectName("txtResult");
    // The result is read, not typed: keys go on to the window (A, Tab), and a
    // screen reader reads it as the result.
    m_txtResult->setReadOnly(true);
    m_txtResult->setTabChangesFocus(true);
    m_txtResult->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_txtResult->setFocusPolicy(Qt::StrongFocus);
    m_txtResult->setAccessibleName("Result");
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

    // Analyse All Targets, in a corner away from the picture's top left where
    // the screen is larger than the picture. A clicked picture gives the focus
    // back to the targets; the A key works wherever the focus is.
    setFocusPolicy(Qt::NoFocus);
    m_analysisBar = new QWidget(this);
    m_analysisBar->setObjectName("fraAnalysis");
    m_analysisBar->setAutoFillBackground(true);
    m_spnRuns = new QSpinBox;
    m_spnRuns->setObjectName("spnRuns");
    m_spnRuns->setRange(1, 1000);
    m_spnRuns->setValue(kDefaultAnalysisRuns);
    // Digits only: the A key is the window's, even here.
    m_spnRuns->installEventFilter(this);
    auto* cmdAnalyse = button("Analyse All Targets", "cmdAnalyse");
    connect(cmdAnalyse, &QPushButton::clicked, this, [this] { analyseAllTargets(); });
    m_chkKeepRuns = checkBox("Keep earlier runs", "chkKeepRuns");
    auto* bar = new QHBoxLayout(m_analysisBar);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(m_chkKeepRuns);
    bar->addSpacing(12);
    bar->addWidget(labelFor(label("Runs per target:"), m_spnRuns));
    bar->addWidget(m_spnRuns);
    bar->addWidget(cmdAnalyse);
    placeAnalysisBar();

    // Load: one more header line in the error-count file. A failed write has
    // been reported by the output files already.
    skipIfFails([&] { form.runState().files().appendErrorCountHeader(); });
    closeOnEscape(this);
}

frmPath::~frmPath() = default;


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
    // A clean picture for this run, so one run can be told from another.
    if (!m_chkKeepRuns->isChecked()) clearDrawing();
    MovraRunState& run = m_form.runState();
    PointerRuns runs(m_form.userValues(), m_form.layout(), run.pointer(), m_form.normalDeviate(), *this, *this,
                     run.files());
    PointerRuns::DoubleClickOutcome outcome;
    // Emptying the path files at the end may fail; the output files have told
    // the designer already.
    skipIfFails([&] { outcome = runs.doubleClick(chosenDevice(), chosenAdaptations()); });
    return outcome;
}

void frmPath::runToTarget(int index) {
    const std::span<const LayoutTarget> targets = readTargets(m_form.layout());
    if (index < 0 || index >= static_cast<int>(targets.size())) return;
    // What the pointer reports for a double-click on the target's centre: the
    // move there, the first release, the double-click, the second release.
    const TargetPoint at = targetCentrePixel(targets[std::size_t(index)]);
    pointerMoved(at.x, at.y);
    buttonReleased(at.x, at.y);
    doubleClicked();
    buttonReleased(at.x, at.y);
}

bool frmPath::isAnalyseKey(const QKeyEvent* event) {
    // A or Shift+A; with Ctrl or Alt it is some other command's key.
    return event->key() == Qt::Key_A && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
}

bool frmPath::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_spnRuns && event->type() == QEvent::KeyPress && isAnalyseKey(static_cast<QKeyEvent*>(event))) {
        analyseAllTargets();
        return true;
    }
    return PictureWindow::eventFilter(watched, event);
}

frmTargetMap* frmPath::analyseAllTargets() {
    AnalysisSettings settings;
    settings.user = m_form.userValues();
    settings.device = chosenDevice();
    settings.adaptations = chosenAdaptations();
    settings.runs = m_spnRuns->value();
    // Like every run of the windows, each analysis differs from the last.
    settings.seed = systemClockTicks();
    // A new analysis of the same layout keeps the ratio and marks of the last.
    if (m_map) {
        settings.devicePixelRatio = m_map->devicePixelRatio();
        settings.exceptions = m_map->exceptionsFor(m_form.layout());
    }
    std::optional<TargetAnalysis> analysis = analyseWithProgress(m_form.layout(), settings, this);
    if (!analysis) return nullptr;

    delete m_map.data();
    m_map = new frmTargetMap(picture(), std::move(*analysis), *m_messages, m_form.mapDialog(), this);
    m_map->show();
    m_map->raise();
    m_map->activateWindow();
    return m_map;
}

frmTargetMap* frmPath::targetMap() const { return m_map; }

void frmPath::placeAnalysisBar() {
    m_analysisBar->adjustSize();
    m_analysisBar->move(width() - m_analysisBar->width(), height() - m_analysisBar->height());
}

void frmPath::keyPressEvent(QKeyEvent* event) {
    if (isAnalyseKey(event)) {
        analyseAllTargets();
        return;
    }
    PictureWindow::keyPressEvent(event);
}

void frmPath::resizeEvent(QResizeEvent* event) {
    PictureWindow::resizeEvent(event);
    placeAnalysisBar();
}

void frmPath::showEvent(QShowEvent* event) {
    PictureWindow::showEvent(event);
    // The targets take the keys.
    m_targets->setFocus(Qt::OtherFocusReason);
}

void frmPath::setPicture(const std::string& path) {
    PictureWindow::setPicture(qs(path));
    // A new layout: the keys start again from its first target.
    m_targets->setCurrent(-1);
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
