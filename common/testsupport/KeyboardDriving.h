#pragma once
// Driving a window as a keyboard user does: shown and active, each key sent to
// whatever has the focus, as real key events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace velmora::test {

// Shows `window` and waits until the window system made it the active one.
inline void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

inline QWidget* focused() { return QApplication::focusWidget(); }

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

}  // namespace velmora::test
