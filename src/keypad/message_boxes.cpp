/*
 * Runs each box in its own event loop, so timers still fire while the caller waits for it to
 * close.
 */
#include "keypad/message_boxes.h"

#include <QMessageBox>

namespace {

void Show(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

void MessageBoxes::ShowError(const QString& text) {
    Show(QMessageBox::Critical, QStringLiteral("Error"), text, nullptr);
}

void MessageBoxes::ShowWindowError(const QString& text) {
    // The QPointer turns null when the window is destroyed; the box then simply has no owner.
    Show(QMessageBox::Critical, QStringLiteral("Error"), text, m_main_window);
}

void MessageBoxes::ShowNotice(const QString& text) {
    Show(QMessageBox::NoIcon, QStringLiteral("Talvero"), text, m_main_window);
}
