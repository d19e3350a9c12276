#include "common/testsupport/QtTestApp.h"

#include <cstdlib>

#include <QCoreApplication>

#include "common/ui/GuardedApplication.h"

namespace velmora::test {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "velmora-tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static GuardedApplication* app = new GuardedApplication(argc, argv);
    return *app;
}

EventGuardScope::EventGuardScope(MessageService& messages) {
    qtApp();
    GuardedApplication::instance()->guardEvents(&messages);
}

EventGuardScope::~EventGuardScope() {
    deliverReports();
    GuardedApplication::instance()->unguardEvents();
}

void EventGuardScope::deliverReports() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

}  // namespace velmora::test
