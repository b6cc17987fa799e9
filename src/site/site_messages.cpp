#include "site_messages.h"

#include "log_categories.h"

void SiteMessages::Show(Message message, const QString& argument, QObject* /*raised_by*/) {
    m_told.insert(message);
    Tell(MessageText(message, argument));
}

void SiteMessages::ShowWithReason(Message message, const QString& reason, QObject* /*raised_by*/) {
    m_told.insert(message);
    Tell(MessageTextWithReason(message, reason));
}

void SiteMessages::Withdraw(Message message) {
    // Every stop taken withdraws the notice of a stop not taken: said only when it was told.
    if (m_told.erase(message) > 0) {
        qCInfo(SiteLogCategory).noquote() << "over:" << MessageText(message);
    }
}

void SiteMessages::Tell(const QString& text) {
    qCWarning(SiteLogCategory).noquote() << text;
    if (m_tell) {
        m_tell(text);
    }
}
