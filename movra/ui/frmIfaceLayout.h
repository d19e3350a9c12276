#pragma once
// The layout recording window: the prepared interface picture, maximised. With
// Shift held, a left-button release records a corner; the first of a pair is
// marked with a small circle, the second (the opposite corner, in either order)
// completes the rectangle, which is drawn and appended as one record to the
// text layout named after the picture. A line at the bottom says how; Esc
// closes the window.

#include <functional>
#include <string>

#include "movra/ui/PictureWindow.h"

class QLabel;

namespace velmora::movra {

class WriteFailureNotice;

class frmIfaceLayout : public PictureWindow {
    Q_OBJECT
public:
    // `imageTitle` gives the file title of the Describe User form's last chosen
    // file when a rectangle is completed; the layout file is named after it.
    frmIfaceLayout(std::function<std::string()> imageTitle, WriteFailureNotice& writeFailures,
                   QWidget* parent = nullptr);

    bool cornerPending() const { return m_pending; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recordCorner(double x, double y);

    void placeHowTo();

    std::function<std::string()> m_imageTitle;
    QLabel* m_howTo = nullptr;
    WriteFailureNotice& m_writeFailures;
    bool m_pending = false;
    double m_x1 = 0;
    double m_y1 = 0;
};

}  // namespace velmora::movra
