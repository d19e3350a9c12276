#pragma once
// One QApplication for a widget test executable (offscreen under CTest).

#include "common/core/Dialogs.h"

class QApplication;

namespace velmora::test {

// Creates the application on first use and returns it. It is the programs' own
// GuardedApplication with its guard off, so an exception a test does not expect
// still fails that test.
QApplication& qtApp();

// Turns the event guard on for the lifetime of the object, reporting failures to
// `messages` as a program reports them to its user.
class EventGuardScope {
public:
    explicit EventGuardScope(MessageService& messages);
    ~EventGuardScope();
    EventGuardScope(const EventGuardScope&) = delete;
    EventGuardScope& operator=(const EventGuardScope&) = delete;

    // Delivers the reports the guard has queued (a report waits until the failed
    // event is left behind).
    static void deliverReports();
};

}  // namespace velmora::test
