#pragma once

#include <QString>

// How the links and routing tell the operator about a failure. The core never opens a window;
// the window layer shows these boxes synchronously, so the order of messages and the flow after
// them stay as they are.
class OperatorMessages {
public:
    virtual ~OperatorMessages() = default;
    // Caption "Error", error icon, owned by no window.
    virtual void ShowError(const QString& text) = 0;
    // Caption "Error", error icon, owned by the main window.
    virtual void ShowWindowError(const QString& text) = 0;
    // The application's plain message box with an OK button only.
    virtual void ShowNotice(const QString& text) = 0;
};
