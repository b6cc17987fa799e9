#pragma once

#include <QPointer>
#include <QWidget>

#include "links/operator_messages.h"

// Shows the operator's messages as modal message boxes, synchronously, so that the flow after a
// message goes on only once it has been read.
class MessageBoxes final : public OperatorMessages {
public:
    // The main window owns the boxes that belong to it; none until it exists.
    void SetMainWindow(QWidget* window) { m_main_window = window; }

    void ShowError(const QString& text) override;
    void ShowWindowError(const QString& text) override;
    void ShowNotice(const QString& text) override;

private:
    QPointer<QWidget> m_main_window;
};
