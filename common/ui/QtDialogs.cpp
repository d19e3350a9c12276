#include "common/ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace velmora {

namespace {
QString windowTitleOr(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : QString::fromStdString(title);
}
}  // namespace

void QtMessageService::showMessage(const std::string& text, const std::string& title, MessageIcon icon) {
    QMessageBox box(m_parent);
    box.setWindowTitle(windowTitleOr(title));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == MessageIcon::Error ? QMessageBox::Critical
                : icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtMessageService::askYesNo(const std::string& text, const std::string& title) {
    QMessageBox box(m_parent);
    box.setWindowTitle(windowTitleOr(title));
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString qtNameFilter(const std::string& filter) {
    const QString text = QString::fromStdString(filter);
    const int bar = text.indexOf('|');
    if (bar < 0) return text;
    QString description = text.left(bar);
    QString patterns = text.mid(bar + 1);
    patterns.replace(';', ' ');
    // The description often lists the patterns already; Qt reads the last
    // parenthesised list as the patterns, so give it the real ones.
    return description + " [" + patterns + "] (" + patterns + ")";
}

namespace {
// The form's filter first, then every file; a dialog without a filter lists every file.
QString dialogFilters(const std::string& filter) {
    return filter.empty() ? QString("All files (*)") : qtNameFilter(filter) + ";;All files (*)";
}
}  // namespace

std::optional<std::string> QtFileDialog::askOpen(const std::string& filter, const std::string& current) {
    QString chosen = QFileDialog::getOpenFileName(m_parent, QString(), QString::fromStdString(current),
                                                  dialogFilters(filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtFileDialog::askSave(const std::string& filter, const std::string& current) {
    QString chosen = QFileDialog::getSaveFileName(m_parent, QString(), QString::fromStdString(current),
                                                  dialogFilters(filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace velmora
