#include "optrel/ui/ScreenCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace velmora::optrel {

namespace {
// Long enough for the window system (and a compositor's fade) to take hidden
// windows off the screen before it is grabbed.
constexpr int kSettleMilliseconds = 400;
}  // namespace

QImage QtScreenCapture::grabScreen() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSettleMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0).toImage();
}

}  // namespace velmora::optrel
