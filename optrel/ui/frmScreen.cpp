#include "optrel/ui/frmScreen.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/core/Numbers.h"
#include "common/ui/QtHelpers.h"
#include "optrel/ui/BusyCursor.h"
#include "optrel/ui/frmPreProcessing.h"

namespace velmora::optrel {

// The drawing area: the picture at (0, 0), at least as large as the picture so
// that its coordinates are the picture's, and as large as the view otherwise.
class frmScreen::Canvas : public QWidget {
public:
    explicit Canvas(frmScreen& screen) : m_screen(screen) {
        setObjectName("picScreen");
        setMouseTracking(true);
        setAutoFillBackground(false);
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
        painter.drawImage(QPoint(0, 0), m_picture);
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_screen.setGazeFromPosition(event->position()); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_screen.draw();
    }

private:
    frmScreen& m_screen;
    QImage m_picture;
};

frmScreen::frmScreen(frmPreProcessing& form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName("frmScreen");
    setWindowTitle("Visual Impairment Simulation");
    setAttribute(Qt::WA_QuitOnClose, false);

    m_canvas = new Canvas(*this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName("scrScreen");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_canvas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    resize(1280, 800);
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
}

void frmScreen::draw() {
    show();
    const std::string work = frmPreProcessing::workImagePath();
    FieldEffectOutcome outcome;
    bool shown = false;
    {
        BusyCursor busy;
        m_form.Preprocess(work, m_gaze);
        // The field effect reads the form as it is now, after the filters.
        outcome = drawFieldEffect(m_form.imageState(), work, m_form.visualSettings(), m_gaze, m_form.randomSource());
        shown = loadBackground();
    }
    const char* title = "Visual Impairment Simulation";
    if (!outcome.ok) {
        m_form.messages().showMessage("The central field loss could not be drawn on \"" + work + "\": " +
                                          outcome.error,
                                      title, MessageIcon::Error);
    } else if (!shown) {
        m_form.messages().showMessage("The work image \"" + work + "\" could not be shown.", title,
                                      MessageIcon::Error);
    }
}

}  // namespace velmora::optrel
