#include "config/settings_store.h"

#include <limits>
#include <thread>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "config/settings_defaults.h"

namespace {

const char* const kIPAddressNames[kEndpointCount] = {"IPAddress",  "IPAddress2", "IPAddress3",
                                                     "IPAddress4", "IPAddress5", "IPAddress6",
                                                     "IPAddress7", "IPAddress8"};
const char* const kStringNumNames[kEndpointCount] = {"StringNum",  "StringNum2", "StringNum3",
                                                     "StringNum4", "StringNum5", "StringNum6",
                                                     "StringNum7", "StringNum8"};

// Missing markers: a value that reads back as its marker counts as absent.
const QString kMissingText;
const QString kMissingList = QStringLiteral("m");
constexpr std::int32_t kMissingZero = 0;
constexpr std::int32_t kMissingAllOnes16 = 65535;

QString Key(const char* name) {
    return QStringLiteral("Settings/") + QLatin1String(name);
}

// A writer fills its lock file with its process id the moment it creates it; an empty one this
// old belongs to a writer that died in between.
constexpr std::chrono::milliseconds kAbandonedLockAge{500};

}  // namespace

SettingsStore::SettingsStore()
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ostrevan"),
              QStringLiteral("Talvero")) {}

SettingsStore::SettingsStore(const QString& ini_path) : m_store(ini_path, QSettings::IniFormat) {}

std::int32_t SettingsStore::ReadInteger(const char* name, std::int32_t missing_marker) const {
    const QVariant value = m_store.value(Key(name));
    if (!value.isValid()) {
        return missing_marker;
    }
    // An INI file gives every value back as text; the registry gives a DWORD. Both pass through
    // text here, and a text that is not a whole number counts as missing.
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
    if (!ok || value.typeId() == QMetaType::QStringList ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max()) {
        return missing_marker;
    }
    // A DWORD above the signed range reads back as the negative number with the same bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

QString SettingsStore::ReadText(const char* name, const QString& missing_marker) const {
    const QVariant value = m_store.value(Key(name));
    if (!value.isValid()) {
        return missing_marker;
    }
    // A hand-edited INI line with commas and no quotes comes back as a list; joined again it is
    // the text that was written.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

void SettingsStore::WriteInteger(const char* name, std::int32_t value) {
    m_store.setValue(Key(name), value);
}

void SettingsStore::WriteText(const char* name, const QString& value) {
    m_store.setValue(Key(name), value);
}

bool SettingsStore::LoadSettings(Settings& settings) {
    const QString mask = ReadText("IPMask", kMissingText);
    if (mask == kMissingText) {
        return false;
    }
    settings.IPMask = InetAddr(mask);

    settings.IPPort = ReadInteger("IPPort", kMissingZero);
    if (settings.IPPort == kMissingZero) {
        return false;
    }

    for (int i = 0; i < kEndpointCount; ++i) {
        const QString address = ReadText(kIPAddressNames[i], kMissingText);
        if (address == kMissingText) {
            return false;
        }
        settings.IPAddress[i] = InetAddr(address);
    }

    for (int i = 0; i < kEndpointCount; ++i) {
        settings.StringNum[i] = ReadText(kStringNumNames[i], kMissingList);
        if (settings.StringNum[i] == kMissingList) {
            return false;
        }
    }

    struct IntegerField {
        const char* name;
        std::int32_t missing_marker;
        std::int32_t* field;
    };
    const IntegerField line_fields[] = {
        {"BaudRate", kMissingZero, &settings.BaudRate},
        {"Protocol", kMissingAllOnes16, &settings.Protocol},
        {"ComPort", kMissingZero, &settings.ComPort},
        {"FlagCom", kMissingAllOnes16, &settings.FlagCom},
        {"FlagLan", kMissingAllOnes16, &settings.FlagLan},
    };
    for (const IntegerField& f : line_fields) {
        *f.field = ReadInteger(f.name, f.missing_marker);
        if (*f.field == f.missing_marker) {
            return false;
        }
    }

    // The whole stored number is compared with the marker; only its low byte is the opacity.
    const std::int32_t hue = ReadInteger("Hue", kMissingAllOnes16);
    if (hue == kMissingAllOnes16) {
        return false;
    }
    settings.Hue = static_cast<std::uint8_t>(hue & 0xFF);

    const IntegerField position_fields[] = {
        {"Left", kMissingAllOnes16, &settings.Left},
        {"Top", kMissingAllOnes16, &settings.Top},
    };
    for (const IntegerField& f : position_fields) {
        *f.field = ReadInteger(f.name, f.missing_marker);
        if (*f.field == f.missing_marker) {
            return false;
        }
    }

    settings.ComDevice = ReadText("ComDevice", QString());
    DeriveWorkingCopies(settings);
    return true;
}

void SettingsStore::WriteDefaultSettings(Settings& settings) {
    WriteText("IPMask", QLatin1String(kDefaultIPMask));
    WriteInteger("IPPort", kDefaultIPPort);
    for (int i = 0; i < kEndpointCount; ++i) {
        WriteText(kIPAddressNames[i], QLatin1String(kDefaultIPAddress[i]));
    }
    WriteInteger("BaudRate", kDefaultBaudRate);
    WriteInteger("Protocol", kDefaultProtocol);
    WriteInteger("ComPort", kDefaultComPort);
    WriteInteger("FlagCom", kDefaultFlagCom);
    WriteInteger("FlagLan", kDefaultFlagLan);
    WriteInteger("Hue", kDefaultHue);
    for (int i = 0; i < kEndpointCount; ++i) {
        WriteText(kStringNumNames[i], QLatin1String(kDefaultStringNum[i]));
    }
    WriteInteger("Left", kDefaultLeft);
    WriteInteger("Top", kDefaultTop);
    m_store.remove(Key("ComDevice"));
    Sync();

    settings = DefaultSettings();
}

void SettingsStore::SaveSettings(const Settings& settings, const WindowPositionSource& window) {
    WriteText("IPMask", InetNtoa(settings.IPMask));
    WriteInteger("IPPort", settings.IPPort);
    for (int i = 0; i < kEndpointCount; ++i) {
        WriteText(kIPAddressNames[i], InetNtoa(settings.IPAddress[i]));
    }
    for (int i = 0; i < kEndpointCount; ++i) {
        WriteText(kStringNumNames[i], settings.StringNum[i]);
    }
    WriteInteger("BaudRate", settings.BaudRate);
    WriteInteger("Protocol", settings.Protocol);
    WriteInteger("ComPort", settings.ComPort);
    WriteInteger("FlagCom", settings.FlagCom);
    WriteInteger("FlagLan", settings.FlagLan);
    if (settings.ComDevice.isEmpty()) {
        m_store.remove(Key("ComDevice"));
    } else {
        WriteText("ComDevice", settings.ComDevice);
    }
    WritePosition(window);
    Sync();
}

void SettingsStore::SaveWindowPosition(const WindowPositionSource& window) {
    WritePosition(window);
    Sync();
}

void SettingsStore::WritePosition(const WindowPositionSource& window) {
    const std::optional<QPoint> position = window.MainWindowPosition();
    if (!position) {
        return;
    }
    WriteInteger("Left", position->x());
    WriteInteger("Top", position->y());
}

void SettingsStore::WriteHue(std::uint8_t hue) {
    WriteInteger("Hue", hue);
    Sync();
}

void SettingsStore::Sync() {
    // The settings file is written through a lock file next to it. A writer killed between
    // creating that lock and writing its process id into it leaves it empty, and Qt would then
    // wait half a minute for it to go stale before every save, freezing the keypad.
    if (m_store.format() == QSettings::IniFormat) {
        const QFileInfo lock(m_store.fileName() + QStringLiteral(".lock"));
        if (lock.exists() && lock.size() == 0) {
            const qint64 age_ms = lock.lastModified().msecsTo(QDateTime::currentDateTime());
            if (age_ms < kAbandonedLockAge.count()) {
                std::this_thread::sleep_for(kAbandonedLockAge -
                                            std::chrono::milliseconds(std::max<qint64>(age_ms, 0)));
            }
            if (QFileInfo(lock.filePath()).size() == 0) {
                QFile::remove(lock.filePath());
            }
        }
    }
    m_store.sync();
}
