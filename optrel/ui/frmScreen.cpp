#include "optrel/ui/frmScreen.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/core/Numbers.h"
#include "common/core/TextFile.h"
#include "common/ui/Accessibility.h"
#include "common/ui/InjectedService.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"
#include "optrel/ui/AppliedEffectsText.h"
#include "optrel/ui/BusyCursor.h"
#include "optrel/ui/FieldExtentOverlay.h"
#include "optrel/ui/PictureSaving.h"
#include "optrel/ui/ScreenControls.h"
#include "optrel/ui/frmPreProcessing.h"

namespace velmora::optrel {

namespace {
constexpr const char* kTitle = "Visual Impairment Simulation";
}  // namespace

// The drawing area: the picture at (0, 0), at least as large as the picture so
// that its coordinates are the picture's, and as large as the view otherwise.
// It takes the keyboard focus; its keys move and apply the gaze cursor.
class frmScreen::Canvas : public QWidget {
public:
    explicit Canvas(frmScreen& screen) : m_screen(screen) {
        setObjectName("picScreen");
        setMouseTracking(true);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName("Simulated picture");
    }

    void setPicture(QImage picture) {
        m_picture = std::move(picture);
        setMinimumSize(m_picture.size());
        updateGeometry();
        update();
    }
    const QImage& picture() const { return m_picture; }

    QSize sizeHint() const override { return m_picture.size(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawImage(QPoint(0, 0), m_screen.currentPicture());
        m_screen.paintOverPicture(painter);
        if (!hasFocus()) return;
        if (m_screen.gazeCursorShown()) drawGazeCursor(painter);
        // The focus mark, round the part of the picture in view.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(visibleRegion().boundingRect().intersected(QRect(QPoint(0, 0), m_picture.size()))
                             .adjusted(1, 1, -2, -2));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The pointer takes over from the keyboard's cursor until the next key.
        m_screen.m_cursorShown = false;
        m_screen.pointerMoved(event->position());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_screen.draw();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const int step = shift ? kCursorLargeStep : kCursorStep;
        switch (event->key()) {
            case Qt::Key_Left: m_screen.moveGazeCursor(-step, 0); break;
            case Qt::Key_Right: m_screen.moveGazeCursor(step, 0); break;
            case Qt::Key_Up: m_screen.moveGazeCursor(0, -step); break;
            case Qt::Key_Down: m_screen.moveGazeCursor(0, step); break;
            case Qt::Key_Home: m_screen.centreGazeCursor(); break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                // A held key would apply the effects again and again.
                if (!event->isAutoRepeat()) m_screen.applyAtCursor();
                break;
            default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    // A ring at the gaze radius around a cross, in black and white so it shows
    // on any picture.
    void drawGazeCursor(QPainter& painter) {
        const GazePoint gaze = m_screen.gazePoint();
        const QPointF centre(gaze.x + 0.5, gaze.y + 0.5);
        const double radius = m_screen.m_form.gazeRadius();
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& [colour, width, dashed] : {std::tuple{QColor(Qt::white), 4.0, false},
                                                   std::tuple{QColor(Qt::black), 2.0, true}}) {
            QPen pen(colour, width);
            if (dashed) pen.setDashPattern({4, 4});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, radius, radius);
            painter.drawLine(centre - QPointF(12, 0), centre + QPointF(12, 0));
            painter.drawLine(centre - QPointF(0, 12), centre + QPointF(0, 12));
        }
    }

    frmScreen& m_screen;
    QImage m_picture;
};

frmScreen::frmScreen(frmPreProcessing& form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName("frmScreen");
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_saveDialog = injectedOr<QtFileDialog>(form.injectedSaveDialog(), m_ownSaveDialog, this);

    m_canvas = new Canvas(*this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName("scrScreen");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_canvas);
    // The picture takes the keys; the view scrolls to keep the gaze cursor shown.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_canvas->setFocus(Qt::OtherFocusReason);
    // The focus mark follows the part in view.
    for (QScrollBar* bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));

    m_controls = new ScreenControls;
    connect(m_controls->followGaze(), &QCheckBox::toggled, this, [this](bool on) { setFollowGaze(on); });
    connect(m_controls->reset(), &QPushButton::clicked, this, [this] { resetPicture(); });
    connect(m_controls->saveAs(), &QPushButton::clicked, this, [this] { saveAs(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_controls);
    resize(1280, 800);
    closeOnEscape(this);
    describePicture();
    refresh();
}

QWidget* frmScreen::pictureArea() const { return m_canvas; }
const QImage& frmScreen::picture() const { return m_canvas->picture(); }

bool frmScreen::loadBackground() {
    QImage picture(qs(frmPreProcessing::workImagePath()));
    if (picture.isNull()) return false;
    m_canvas->setPicture(std::move(picture));
    return true;
}

void frmScreen::setGazeFromPosition(QPointF position) {
    m_gaze.x = toInt32(position.x());
    m_gaze.y = toInt32(position.y());
    m_gazeSet = true;
}

void frmScreen::draw() {
    show();
    // The double-click's own result is shown until the pointer moves again.
    m_liveShown = false;
    const std::string work = frmPreProcessing::workImagePath();
    FieldEffectOutcome outcome;
    bool shown = false;
    {
        BusyCursor busy;
        m_form.Preprocess(work, m_gaze);
        // The field effect reads the form as it is now, after the filters.
        outcome = drawFieldEffect(m_form.imageState(), work, m_form.visualSettings(), m_gaze, m_form.randomSource());
        drawFieldChart(m_form.imageState(), work, m_form.visualSettings(), m_gaze);
        shown = loadBackground();
        workImageChanged();
    }
    ++m_applications;
    m_lastApplication = applicationText(m_form.visualSettings(), m_gaze);
    describePicture();
    if (!outcome.ok) {
        m_form.messages().showMessage("The central field loss could not be drawn on \"" + work + "\": " +
                                          outcome.error,
                                      kTitle, MessageIcon::Error);
    } else if (!shown) {
        m_form.messages().showMessage("The work image \"" + work + "\" could not be shown.", kTitle,
                                      MessageIcon::Error);
    }
}

// ---- Beside the double-click: live view, comparison, reset, save ----

bool frmScreen::openPrepared() {
    if (!loadBackground()) return false;
    m_original = picture();
    try {
        m_openedBytes = readFileBytes(frmPreProcessing::workImagePath());
    } catch (const std::exception&) {
        m_openedBytes.clear();
    }
    m_applications = 0;
    m_lastApplication.clear();
    workImageChanged();
    describePicture();
    return true;
}

const QImage& frmScreen::currentPicture() {
    if (m_showingOriginal && !m_original.isNull()) return m_original;
    if (m_live.active() && m_liveShown && m_live.hasWork()) {
        const QImage& frame = m_live.frame(m_form.visualSettings(), m_gaze);
        if (!frame.isNull()) return frame;
    }
    return picture();
}

QImage frmScreen::shownPicture() {
    // A deep copy: a live frame shares the renderer's pixels, which the next frame overwrites.
    return currentPicture().copy();
}

void frmScreen::paintOverPicture(QPainter& painter) {
    if (m_showingOriginal || !m_form.showsFieldExtent()) return;
    paintFieldExtent(painter, m_form.visualSettings().fieldChart, QPoint(m_gaze.x, m_gaze.y));
}

void frmScreen::pointerMoved(QPointF position) {
    setGazeFromPosition(position);
    if (m_live.active()) m_liveShown = true;
    // The outline of the field charts' extent moves with the pointer too.
    if (m_live.active() || m_form.showsFieldExtent()) m_canvas->update();
}

void frmScreen::setGaze(QPoint point) {
    const QSize size = picture().isNull() ? QSize(1280, 800) : picture().size();
    point.setX(std::clamp(point.x(), 0, size.width() - 1));
    point.setY(std::clamp(point.y(), 0, size.height() - 1));
    m_cursorShown = true;
    // Exactly what a pointer move to that pixel does, Follow gaze included.
    pointerMoved(QPointF(point));
    m_scroll->ensureVisible(point.x(), point.y(), 120, 120);
    describePicture();
    m_canvas->update();
}

void frmScreen::moveGazeCursor(int dx, int dy) {
    if (!m_gazeSet) {
        centreGazeCursor();
        return;
    }
    setGaze(QPoint(m_gaze.x + dx, m_gaze.y + dy));
}

void frmScreen::centreGazeCursor() {
    const QSize size = picture().isNull() ? QSize(1280, 800) : picture().size();
    setGaze(QPoint(size.width() / 2, size.height() / 2));
}

void frmScreen::applyAtCursor() {
    m_cursorShown = true;
    draw();
}

void frmScreen::describePicture() {
    std::string text = m_applications == 0
                           ? std::string("The prepared picture, no effect applied yet.")
                           : "Effects applied " + std::to_string(m_applications) +
                                 (m_applications == 1 ? " time" : " times") + "; the last " + m_lastApplication + ".";
    text += " Gaze point at " + std::to_string(m_gaze.x) + ", " + std::to_string(m_gaze.y) +
            ". Arrow keys move it (Shift for larger steps), Enter or Space applies the effects there.";
    m_canvas->setAccessibleDescription(qs(text));
}

void frmScreen::setFollowGaze(bool on) {
    if (on == m_live.active()) return;
    if (on) {
        m_live.start(m_form.randomSource());
        m_liveShown = true;
    } else {
        m_live.stop();
    }
    // The box follows the F key as well as clicks.
    if (m_controls->followGaze()->isChecked() != on) m_controls->followGaze()->setChecked(on);
    refresh();
}

void frmScreen::setShowingOriginal(bool on) {
    if (on == m_showingOriginal) return;
    m_showingOriginal = on;
    refresh();
}

void frmScreen::workImageChanged() {
    m_live.loadWork(frmPreProcessing::workImagePath());
    refresh();
}

bool frmScreen::restoreOpenedPicture() {
    if (m_openedBytes.empty()) return false;
    try {
        writeFileAtomically(frmPreProcessing::workImagePath(), m_openedBytes, Durability::WorkFile);
        return true;
    } catch (const std::exception& error) {
        m_form.messages().showMessage(std::string("The picture could not be reset: ") + error.what(), kTitle,
                                      MessageIcon::Error);
        return false;
    }
}

void frmScreen::resetPicture() {
    const bool prepared = m_form.hasChosenPicture() ? m_form.prepareLastPictureAgain() : restoreOpenedPicture();
    if (!prepared) return;
    // With Follow gaze on, the fresh picture is seen through the effects at once.
    if (m_live.active()) m_liveShown = true;
    if (!openPrepared()) {
        m_form.messages().showMessage("The work image \"" + frmPreProcessing::workImagePath() +
                                          "\" could not be shown.",
                                      kTitle, MessageIcon::Error);
    }
}

void frmScreen::saveAs() {
    m_saveDialog->setFilter(kSavePictureFilter, {}, FileDialogService::SaveName::WithExtension);
    if (!m_saveDialog->showSave()) return;
    try {
        savePicture(shownPicture(), m_saveDialog->fileName());
    } catch (const std::exception& error) {
        m_form.messages().showMessage(std::string("The picture could not be saved: ") + error.what(), kTitle,
                                      MessageIcon::Error);
    }
}

void frmScreen::refresh() {
    m_controls->setStatus(screenStatusText(m_live.active(), m_showingOriginal && !m_original.isNull(),
                                           m_live.hasWork()));
    m_canvas->update();
}

void frmScreen::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_O && modifiers == Qt::NoModifier) {
        // Holding O repeats the press; only the first one counts.
        if (!event->isAutoRepeat()) setShowingOriginal(true);
        event->accept();
        return;
    }
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F && modifiers == Qt::NoModifier) {
        setFollowGaze(!m_live.active());
    } else if (event->key() == Qt::Key_R && modifiers == Qt::NoModifier) {
        resetPicture();
    } else if (event->matches(QKeySequence::Save)) {
        saveAs();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void frmScreen::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_O) {
        if (!event->isAutoRepeat()) setShowingOriginal(false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void frmScreen::changeEvent(QEvent* event) {
    // A release that goes to another window never arrives here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) setShowingOriginal(false);
    QWidget::changeEvent(event);
}

}  // namespace velmora::optrel
