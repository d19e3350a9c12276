#pragma once
// The layout's targets on the simulation window, from the keyboard. Tab and
// Shift+Tab step through them in the layout's order and, past the last (or the
// first), on to the window's other controls; Ctrl+Tab leaves at once. The arrow
// keys go to the nearest target in their direction, Home and End to the first
// and last. The current target is outlined, and a screen reader reads "Target 3
// of 21" with its place and size. Enter asks to run to it.

#include <functional>
#include <span>

#include "movra/core/Layouts.h"
#include "movra/ui/KeyboardLayer.h"

namespace velmora::movra {

class TargetNavigator : public KeyboardLayer {
    Q_OBJECT
public:
    // The layout's targets, read at each use (the layout may be read anew).
    using Targets = std::function<std::span<const LayoutTarget>()>;
    TargetNavigator(Targets targets, QWidget* window);

    // The target the keys point at, or -1 before the first.
    int current() const { return m_current; }
    void setCurrent(int index);

signals:
    void runRequested(int index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    Targets m_targets;
    int m_current = -1;
};

}  // namespace velmora::movra
