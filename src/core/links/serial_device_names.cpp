/*
 * Lists serial devices for the operator to pick from, putting names that survive replugging ahead
 * of those the system reports.
 */
#include "links/serial_device_names.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QStringList SerialDeviceNames(const QString& by_id_folder, const QStringList& system_devices) {
    QStringList names;
    const QDir folder(by_id_folder);
    // QDir counts device nodes as system entries, so without the System flag links to them would
    // be left out.
    for (const QString& entry : folder.entryList(QDir::System | QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(entry);
        // A name left behind by an adapter that is gone points nowhere.
        if (QFileInfo::exists(path)) {
            names << path;
        }
    }
    return names + system_devices;
}

QStringList SerialDeviceNames() {
    QStringList system_devices;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        system_devices << port.systemLocation();
    }
    return SerialDeviceNames(QString::fromLatin1(kStableSerialFolder), system_devices);
}
