#pragma once
// The application object of every window program. It is the one guard at the
// event boundary: an exception that leaves an event handler (or a slot run by
// one) is caught where Qt delivers the event, reported in a message that names
// the action and the reason, and the program goes on with the next event.

#include <string>

#include <QApplication>
#include <QEvent>

#include "common/core/Dialogs.h"

namespace velmora {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Turns the guard on. Failures are reported through `messages` (not owned),
    // or through a message box over the active window when null.
    void guardEvents(MessageService* messages = nullptr);
    // Turns it off: exceptions leave notify() as they would without the guard.
    void unguardEvents();
    bool guarded() const { return m_guarded; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The application itself, when it is a GuardedApplication.
    static GuardedApplication* instance();

private:
    void report(const std::string& action, const std::string& reason);

    bool m_guarded = false;
    MessageService* m_messages = nullptr;
    // One report at a time: a handler that fails again while its message is up
    // (a repaint, say) must not stack message boxes without end.
    bool m_reporting = false;
};

// What the user was doing, as the failure message names it: a button's or a
// caption's text ("Run Simulation"), otherwise the kind of event and the window
// ("the double-click in \"Navigation Path\"").
std::string describeEventAction(QObject* receiver, QEvent::Type type);

// The reason shown for an exception's text: a plain sentence for a failed
// allocation, "an unknown error" for an empty text.
std::string describeFailureReason(const std::exception* error);

// The whole message: the action, the reason, and that `program` goes on.
std::string failureMessage(const std::string& action, const std::string& reason, const std::string& program);

}  // namespace velmora
