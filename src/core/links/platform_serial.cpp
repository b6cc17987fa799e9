#include "links/platform_serial.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

bool SerialDeviceIsThere(const QString& device) {
#ifdef Q_OS_WIN
    // COM ports are no files; the system's list of ports knows them.
    return !QSerialPortInfo(device).isNull();
#else
    return QFileInfo::exists(device);
#endif
}

QString NumberedSerialPortName(qint64 number) {
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

bool DrainToLine(QSerialPort& port) {
#ifdef Q_OS_UNIX
    // Qt's "written" means handed to the driver; tcdrain waits until the UART has sent it.
    return ::tcdrain(static_cast<int>(port.handle())) == 0;
#else
    Q_UNUSED(port);
    return true;
#endif
}

std::optional<int> SerialWriterDescriptor(const QSerialPort& port) {
#ifdef Q_OS_UNIX
    return static_cast<int>(port.handle());
#else
    Q_UNUSED(port);
    return std::nullopt;
#endif
}
