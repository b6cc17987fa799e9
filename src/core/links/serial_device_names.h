#pragma once

#include <QString>
#include <QStringList>

// Where udev names each USB serial adapter after its maker and serial number. Such a name stays
// the same when the adapter is plugged in again and comes back as another ttyUSB.
inline constexpr char kStableSerialFolder[] = "/dev/serial/by-id";

// The serial devices an operator can pick: the stable names in by_id_folder whose device is
// there, sorted, then the system's devices as given.
QStringList SerialDeviceNames(const QString& by_id_folder, const QStringList& system_devices);

// The same for this machine: its stable names, then every serial port Qt finds.
QStringList SerialDeviceNames();
