// The two complete settings records the interrupted-write helper saves in turn.
#pragma once

#include <optional>

#include <QPoint>

#include "settings/settings.h"
#include "settings/window_position_source.h"

// Both records share the opacity: a save of the other values leaves "Hue" as the first write put
// it, so the file holds one record or the other and never a mix of the two.
inline constexpr std::uint8_t kSavedHue = 180;

// Every value differs between the two, and only the first names a serial device, so that a file
// mixing parts of both, or missing any part, cannot pass for either.
inline Settings SavedRecord(int which) {
    const bool first = which == 0;
    Settings settings;
    settings.IPMask = InetAddr(first ? QStringLiteral("255.255.0.0") : QStringLiteral("255.0.0.0"));
    settings.IPPort = first ? 6100 : 7200;
    for (int i = 0; i < kEndpointCount; ++i) {
        settings.IPAddress[i] =
            InetAddr(QStringLiteral("127.0.%1.%2").arg(first ? 1 : 2).arg(10 + i));
        settings.StringNum[i] = first
                                    ? QStringLiteral("%1,%2-%3").arg(i + 1).arg(20 + i).arg(30 + i)
                                    : QStringLiteral("%1").arg(40 + i);
    }
    settings.BaudRate = first ? 9600 : 57600;
    settings.Protocol = first ? 0 : 1;
    settings.ComPort = first ? 2 : 5;
    settings.FlagCom = first ? 1 : 0;
    settings.FlagLan = first ? 0 : 1;
    settings.Hue = kSavedHue;
    settings.Left = first ? 111 : 222;
    settings.Top = first ? 33 : 44;
    settings.ComDevice = first ? QStringLiteral("/dev/ttyUSB3") : QString();
    return settings;
}

// The main window's place as the record has it, for the store to save.
class RecordPosition final : public WindowPositionSource {
public:
    explicit RecordPosition(const Settings& settings)
        : m_position(QPoint(settings.Left, settings.Top)) {}
    std::optional<QPoint> MainWindowPosition() const override { return m_position; }

private:
    QPoint m_position;
};
