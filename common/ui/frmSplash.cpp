#include "common/ui/frmSplash.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

frmSplash::frmSplash(Settings settings, FormFactory openForm, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool),
      m_openForm(std::move(openForm)),
      m_reacting(settings.reacting) {
    setObjectName("frmSplash");
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("Frame1");
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("#Frame1 { background: #f7f9fc; border: 2px solid #28467a; }");
    outer->addWidget(frame);
    m_frame = frame;

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(24, 20, 24, 16);
    m_picture1 = new QLabel(frame);
    m_picture1->setObjectName("Picture1");
    m_picture1->setPixmap(drawProgramArt(settings.art, 96));
    grid->addWidget(m_picture1, 0, 0, 3, 1, Qt::AlignTop);

    auto* title = new QLabel(settings.programName, frame);
    title->setObjectName("lblProductName");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 14);
    big.setBold(true);
    title->setFont(big);
    grid->addWidget(title, 0, 1);

    auto* subtitle = new QLabel(settings.subtitle, frame);
    subtitle->setObjectName("lblSubtitle");
    QFont mid = subtitle->font();
    mid.setPointSize(mid.pointSize() + 3);
    subtitle->setFont(mid);
    grid->addWidget(subtitle, 1, 1);

    auto* version = new QLabel(settings.version, frame);
    version->setObjectName("lblVersion");
    grid->addWidget(version, 2, 1, Qt::AlignBottom);

    auto* credits = new QLabel("Corvanel \xE2\x80\x94 accessibility research tools\n"
                               "Experience your interface as your users do.", frame);
    credits->setObjectName("lblCredits");
    grid->addWidget(credits, 3, 0, 1, 2);

    m_picture2 = new QLabel(frame);
    m_picture2->setObjectName("Picture2");
    m_picture2->setPixmap(drawProgramArt(ProgramArtKind::Suite, 56));
    grid->addWidget(m_picture2, 0, 2, 2, 1, Qt::AlignTop | Qt::AlignRight);

    // Key presses on any control reach the window; clicks on the frame and the
    // reacting picture leave it.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    frame->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(1500);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &frmSplash::leave);
    m_timer->start();

    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(460, 220)));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    event->accept();
    leave();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        leave();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const bool reactingPicture = (m_reacting == ReactingPicture::Picture1 && watched == m_picture1) ||
                                     (m_reacting == ReactingPicture::Picture2 && watched == m_picture2);
        if (watched == m_frame || reactingPicture) {
            leave();
            return true;
        }
        // Other pictures and labels are controls of their own: a click on them
        // must not fall through to the frame.
        if (watched != this) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::leave() {
    if (m_left) return;  // the first trigger wins; later ones find the form already open
    m_left = true;
    m_timer->stop();
    m_form = m_openForm ? m_openForm() : nullptr;
    if (m_form) m_form->show();
    close();
}

}  // namespace velmora
