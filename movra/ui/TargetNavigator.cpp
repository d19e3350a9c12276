#include "movra/ui/TargetNavigator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "movra/core/TargetNavigation.h"

namespace velmora::movra {

TargetNavigator::TargetNavigator(Targets targets, QWidget* window)
    : KeyboardLayer(window), m_targets(std::move(targets)) {
    setObjectName("picTargets");
    describe();
}

void TargetNavigator::setCurrent(int index) {
    const int count = static_cast<int>(m_targets().size());
    m_current = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    describe();
}

void TargetNavigator::describe() {
    const std::span<const LayoutTarget> targets = m_targets();
    const int count = static_cast<int>(targets.size());
    if (count == 0) {
        announce("Targets", "The layout has no targets.");
        return;
    }
    if (m_current < 0 || m_current >= count) {
        announce("Targets", QString("%1 targets. Tab or the arrow keys move through them.").arg(count));
        return;
    }
    const LayoutTarget& t = targets[std::size_t(m_current)];
    announce(QString("Target %1 of %2").arg(m_current + 1).arg(count),
             QString("Left %1, top %2, %3 by %4 pixels. Enter runs the simulation to its centre.")
                 .arg(t.left)
                 .arg(t.top)
                 .arg(t.width)
                 .arg(t.height));
}

bool TargetNavigator::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Tab leaves the targets for the window's other controls.
            focusNextPrevChild(!back);
            return true;
        }
        if (tab && !(key->modifiers() & Qt::AltModifier)) {
            const int count = static_cast<int>(m_targets().size());
            const int next = m_current + (back ? -1 : 1);
            if (next >= 0 && next < count) {
                setCurrent(next);
                return true;
            }
            // Past the last target (or before the first): on to the next control.
        }
    }
    return KeyboardLayer::event(event);
}

void TargetNavigator::keyPressEvent(QKeyEvent* event) {
    const std::span<const LayoutTarget> targets = m_targets();
    std::optional<TargetDirection> direction;
    switch (event->key()) {
        case Qt::Key_Left: direction = TargetDirection::Left; break;
        case Qt::Key_Right: direction = TargetDirection::Right; break;
        case Qt::Key_Up: direction = TargetDirection::Up; break;
        case Qt::Key_Down: direction = TargetDirection::Down; break;
        case Qt::Key_Home: setCurrent(0); return;
        case Qt::Key_End: setCurrent(static_cast<int>(targets.size()) - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat() && m_current >= 0 && m_current < static_cast<int>(targets.size()))
                emit runRequested(m_current);
            return;
        default: KeyboardLayer::keyPressEvent(event); return;
    }
    if (m_current < 0) {
        setCurrent(0);
        return;
    }
    if (auto next = targetInDirection(targets, m_current, *direction)) setCurrent(*next);
}

void TargetNavigator::focusInEvent(QFocusEvent* event) {
    const int count = static_cast<int>(m_targets().size());
    if (event->reason() == Qt::TabFocusReason) m_current = 0;
    else if (event->reason() == Qt::BacktabFocusReason) m_current = count - 1;
    else if (m_current < 0 || m_current >= count) m_current = 0;
    KeyboardLayer::focusInEvent(event);
    setCurrent(m_current);
}

void TargetNavigator::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    const std::span<const LayoutTarget> targets = m_targets();
    if (m_current < 0 || m_current >= static_cast<int>(targets.size())) return;
    const LayoutTarget& t = targets[std::size_t(m_current)];
    QPainterPath outline;
    outline.addRect(QRectF(t.left - 3, t.top - 3, t.width + 6, t.height + 6));
    QPainter painter(this);
    drawMark(painter, outline);
}

}  // namespace velmora::movra
