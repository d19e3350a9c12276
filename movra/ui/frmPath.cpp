#include "movra/ui/frmPath.h"

#include <QFont>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "common/core/NumberText.h"
#include "common/ui/QtHelpers.h"
#include "movra/ui/frmParam.h"

namespace velmora::movra {

frmPath::frmPath(frmParam& form, QWidget* parent) : PictureWindow(parent), m_form(form) {
    setObjectName("frmPath");
    setWindowTitle("Navigation Path");
    setMouseTracking(true);

    m_txtResult = new QPlainTextEdit(this);
    m_txtResult->setObjectName("txtResult");
    m_txtResult->setFrameShape(QFrame::NoFrame);
    m_txtResult->setGeometry(688, 0, 1121 - 688, 57);
    QFont font("Calibri", 12);
    font.setBold(true);
    m_txtResult->setFont(font);
    QPalette palette = m_txtResult->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    m_txtResult->setPalette(palette);
}

void frmPath::setPicture(const std::string& path) { PictureWindow::setPicture(qs(path)); }

void frmPath::pointerMoved(double x, double y) {
    setWindowTitle(qs(numberText(x) + "," + numberText(y)));
}

void frmPath::buttonReleased(double x, double y) { m_choice = chooseTarget(m_form.layout(), x, y); }

void frmPath::doubleClicked() { m_txtResult->setPlainText(QString()); }

void frmPath::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved(event->position().x(), event->position().y());
    PictureWindow::mouseMoveEvent(event);
}

void frmPath::mouseReleaseEvent(QMouseEvent* event) {
    buttonReleased(event->position().x(), event->position().y());
    PictureWindow::mouseReleaseEvent(event);
}

void frmPath::mouseDoubleClickEvent(QMouseEvent* event) {
    doubleClicked();
    PictureWindow::mouseDoubleClickEvent(event);
}

}  // namespace velmora::movra
