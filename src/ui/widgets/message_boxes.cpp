#include "widgets/message_boxes.h"

#include <QMessageBox>

void MessageBoxes::Show(Message message, const QString& argument, QObject* raised_by) {
    QWidget* owner = qobject_cast<QWidget*>(raised_by);
    if (owner == nullptr && MainWindowOwns(message)) {
        owner = m_main_window;
    }
    if (owner != nullptr) {
        owner = owner->window();
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption = QStringLiteral("Talvero");
    switch (LookOf(message)) {
        case MessageLook::Error:
            icon = QMessageBox::Critical;
            caption = QStringLiteral("Error");
            break;
        case MessageLook::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageLook::Notice:
            break;
    }
    QMessageBox box(icon, caption, MessageText(message, argument), QMessageBox::Ok, owner);
    box.exec();
    // The operator's next key belongs to the window the message came from.
    if (owner != nullptr && owner->isVisible()) {
        owner->activateWindow();
    }
}
