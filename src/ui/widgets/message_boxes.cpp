#include "widgets/message_boxes.h"

#include <QMessageBox>

void MessageBoxes::Withdraw(Message message) {
    const auto shown = m_notices.find(message);
    if (shown == m_notices.end()) {
        return;
    }
    // Closed, the box is deleted at the next turn of the event loop: a notice of the next
    // outage, even one told before that, gets a box of its own.
    if (shown->second != nullptr) {
        shown->second->close();
    }
    m_notices.erase(shown);
}

void MessageBoxes::Show(Message message, const QString& argument, QObject* raised_by) {
    ShowText(message, MessageText(message, argument), raised_by);
}

void MessageBoxes::ShowWithReason(Message message, const QString& reason, QObject* raised_by) {
    ShowText(message, MessageTextWithReason(message, reason), raised_by);
}

void MessageBoxes::ShowText(Message message, const QString& text, QObject* raised_by) {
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
    if (IsOutageNotice(message)) {
        QPointer<QMessageBox>& shown = m_notices[message];
        if (shown == nullptr) {
            shown = new QMessageBox(icon, caption, QString(), QMessageBox::Ok, owner);
            shown->setAttribute(Qt::WA_DeleteOnClose);
            shown->setWindowModality(Qt::NonModal);
            // A notice comes while the operator works the keys: it must not take them.
            shown->setAttribute(Qt::WA_ShowWithoutActivating);
            shown->setFocusPolicy(Qt::NoFocus);
        }
        shown->setText(text);
        shown->show();
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
    // The operator's next key belongs to the window the message came from.
    if (owner != nullptr && owner->isVisible()) {
        owner->activateWindow();
    }
}
