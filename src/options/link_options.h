#pragma once

#include <QString>

// The options that name a line, spelt alike by every program that takes one: a serial device
// and its rate, or a UDP or TCP port to listen on.
inline const QString kSerialOption = QStringLiteral("--serial");
inline const QString kBaudOption = QStringLiteral("--baud");
inline const QString kUdpListenOption = QStringLiteral("--udp-listen");
inline const QString kTcpListenOption = QStringLiteral("--tcp-listen");
// Where a program serves HTTP ([ADDR:]PORT).
inline const QString kHttpListenOption = QStringLiteral("--http-listen");

// The serial rate the option gives, 50 to 4000000 bit/s; throws UsageError naming the option
// otherwise.
int ParseBaudRate(const QString& option, const QString& text);

// Why a rate given without a serial line is refused.
QString BaudWithoutSerial();
