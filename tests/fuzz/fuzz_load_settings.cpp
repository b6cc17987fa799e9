// Fuzzes loading the settings from an arbitrary file: the load gives a record within the limits
// the store promises, and leaves a store that loads back whole to the same record.
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "settings/settings_store.h"

namespace {

QString SettingsPath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Talvero.conf"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(SettingsPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    SettingsStore store(SettingsPath());
    Settings settings;
    store.LoadSettings(settings);
    const bool within_limits = settings.ComPort != 0 && settings.IPPort != 0 &&
                               settings.BaudRate != 0 && settings.Protocol != 65535 &&
                               settings.FlagCom != 65535 && settings.FlagLan != 65535 &&
                               settings.Left != 65535 && settings.Top != 65535;
    for (const QString& list : settings.StringNum) {
        if (list == QLatin1String("m")) {
            std::abort();
        }
    }
    if (!within_limits) {
        std::abort();
    }
    // Whatever was reset was written back: the store now loads whole, to the same record.
    Settings reloaded;
    const SettingsLoad again = SettingsStore(SettingsPath()).LoadSettings(reloaded);
    if (again.first_start || !again.reset.empty() || !(reloaded == settings)) {
        std::abort();
    }
    return 0;
}
