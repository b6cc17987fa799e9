#pragma once

#include <optional>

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

// The file descriptor a writer thread of the link's own writes the port's frames to, where the
// port's handle is one (POSIX; -1 while the port is closed). Nothing where it is not (Windows):
// frames are written there on the window's thread, which waits for each.
std::optional<int> SerialWriterDescriptor(const QSerialPort& port);
