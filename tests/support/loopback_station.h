#pragma once

#include "station.h"

// Sends every device address to 127.0.0.1 at the given port, with the table built and the
// network pointed at address 1: no test frame can leave the machine.
inline void RouteToLoopback(Station& station, quint16 port) {
    Settings settings = station.settings;
    settings.IPPort = port;
    settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    settings.StringNum.fill(QString());
    settings.StringNum[0] = QStringLiteral("1-64");
    station.keypad.current_address = 1;
    station.UseSettings(settings);
}
