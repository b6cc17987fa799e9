#pragma once

#include <map>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "operator_messages.h"

// Shows the operator's messages as modal message boxes, synchronously, so that the flow after a
// message goes on only once it has been read. Outage notices are boxes that block nothing: the
// keypad stays usable, a newer notice of the same kind takes the place of the one shown, and the
// end of the outage closes it. A box is centred over the window that owns it, and
// that window has the focus again once the box is closed.
class MessageBoxes final : public OperatorMessages {
public:
    // The main window owns the boxes that the catalogue gives it; none until it exists.
    void SetMainWindow(QWidget* window) { m_main_window = window; }

    void Show(Message message, const QString& argument = {}, QObject* raised_by = nullptr) override;
    void ShowWithReason(Message message, const QString& reason,
                        QObject* raised_by = nullptr) override;
    void Withdraw(Message message) override;

private:
    void ShowText(Message message, const QString& text, QObject* raised_by);

    QPointer<QWidget> m_main_window;
    // The outage notices shown now, one per kind.
    std::map<Message, QPointer<QMessageBox>> m_notices;
};
