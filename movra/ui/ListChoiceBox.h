#pragma once
// An editable drop-down list that tells apart picking an item from merely
// leaving what was typed: `chosenFromList` fires when the user picks an item in
// the popup, or steps through the items with the arrow keys or the wheel while
// the box has the focus. Finishing an edit (the focus leaves, Enter) picks
// nothing, and the wheel over a box without the focus leaves it alone.

#include <QComboBox>

namespace velmora::movra {

class ListChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ListChoiceBox(QWidget* parent = nullptr);

signals:
    void chosenFromList(int index);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // QComboBox reports a finished edit whose text names an item as an
    // activation, from inside the focus-out and Enter handlers; while one of
    // them runs, an activation is no choice.
    bool m_finishingEdit = false;
};

}  // namespace velmora::movra
