#pragma once
// Shows the busy cursor for the lifetime of the object, so a window busy with a
// long effect run does not look frozen without a sign.

#include <QApplication>
#include <QEventLoop>

namespace velmora::optrel {

class BusyCursor {
public:
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Let the cursor change reach the screen before the work blocks the
        // window thread; user input waits until the work is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace velmora::optrel
