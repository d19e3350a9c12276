#pragma once
// The simulation window, "Navigation Path": the prepared interface picture with
// the runs' drawing on top. A release chooses the layout target nearest to the
// pointer; a double-click runs the device chosen on the Describe User form from
// the screen centre to the pointer, replays the path through the ticked
// adaptations and empties the path files.

#include <string>

#include "movra/ui/PictureWindow.h"
#include "movra/ui/TargetChoice.h"

class QPlainTextEdit;

namespace velmora::movra {

class frmParam;

class frmPath : public PictureWindow {
    Q_OBJECT
public:
    // Loading the window appends the error-count header to "Errors.txt".
    explicit frmPath(frmParam& form, QWidget* parent = nullptr);

    // Shows the prepared interface image; what earlier runs drew is cleared.
    void setPicture(const std::string& path);

    // The event handlers, callable as the window's events call them.
    void pointerMoved(double x, double y);
    void buttonReleased(double x, double y);
    void doubleClicked();

    QPlainTextEdit* resultBox() const { return m_txtResult; }
    const TargetChoice& lastChoice() const { return m_choice; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    frmParam& m_form;
    QPlainTextEdit* m_txtResult = nullptr;
    TargetChoice m_choice;
};

}  // namespace velmora::movra
