#include "common/testsupport/QtTestApp.h"

#include <cstdlib>

#include <QApplication>

namespace velmora::test {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "velmora-tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace velmora::test
