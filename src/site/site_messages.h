#pragma once

#include <functional>
#include <set>

#include "operator_messages.h"

// How the site's cameras' links tell the operator, with no window: each message is logged and
// handed to tell, which publishes it as a notice (to the desk whose intent caused it, or to
// every desk).
class SiteMessages final : public OperatorMessages {
public:
    explicit SiteMessages(std::function<void(const QString& text)> tell)
        : m_tell(std::move(tell)) {}

    void Show(Message message, const QString& argument = {}, QObject* raised_by = nullptr) override;
    void ShowWithReason(Message message, const QString& reason,
                        QObject* raised_by = nullptr) override;
    void Withdraw(Message message) override;

private:
    void Tell(const QString& text);

    std::function<void(const QString& text)> m_tell;
    std::set<Message> m_told;
};
