#pragma once

#include <optional>

#include <QPoint>

// Where the main window stands on screen. The store asks it when it saves the position; with no
// main window there is no position and nothing is written.
class WindowPositionSource {
public:
    virtual ~WindowPositionSource() = default;
    virtual std::optional<QPoint> MainWindowPosition() const = 0;
};
