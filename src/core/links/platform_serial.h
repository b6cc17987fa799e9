#pragma once

#include <QSerialPort>
#include <QString>

// What serial ports differ in from one platform to another.

// Whether a device of that name is present now.
bool SerialDeviceIsThere(const QString& device);

// The name of numbered port n (1 and up): COM<n> on Windows, /dev/ttyS<n-1> elsewhere.
QString NumberedSerialPortName(qint64 number);

// Waits until the bytes Qt handed to the driver have left the line, where the system can tell
// (tcdrain); true at once elsewhere.
bool DrainToLine(QSerialPort& port);
