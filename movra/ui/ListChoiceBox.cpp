#include "movra/ui/ListChoiceBox.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>

namespace velmora::movra {

ListChoiceBox::ListChoiceBox(QWidget* parent) : QComboBox(parent) {
    // Not WheelFocus: a wheel turned while scrolling past the box must not
    // take the focus and then change the item.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_finishingEdit) emit chosenFromList(index);
    });
}

void ListChoiceBox::focusOutEvent(QFocusEvent* event) {
    const QScopedValueRollback finishing(m_finishingEdit, true);
    QComboBox::focusOutEvent(event);
}

void ListChoiceBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QScopedValueRollback finishing(m_finishingEdit, m_finishingEdit || enter);
    QComboBox::keyPressEvent(event);
}

void ListChoiceBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();  // the page under the box may scroll instead
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace velmora::movra
