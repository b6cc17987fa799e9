#include "settings/settings_store.h"

#include <limits>
#include <thread>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "settings/stored_values.h"

namespace {

QString Key(const char* name) {
    return QStringLiteral("Settings/") + QLatin1String(name);
}

// A writer fills its lock file with its process id the moment it creates it; an empty one this
// old belongs to a writer that died in between.
constexpr std::chrono::milliseconds kAbandonedLockAge{500};

// Optional, like "ComDevice": absent means 0.
constexpr const char* kAddressBaseName = "PelcoPAddressBase";

// An INI file gives every value back as text; the registry gives a DWORD. Both pass through
// text here; a text that is not a whole number reads as nothing.
std::optional<std::int32_t> WholeNumber(const QVariant& value) {
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
    if (!ok || value.typeId() == QMetaType::QStringList ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    // A DWORD above the signed range reads back as the negative number with the same bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

}  // namespace

SettingsStore::SettingsStore()
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ostrevan"),
              QStringLiteral("Talvero")) {}

SettingsStore::SettingsStore(const QString& ini_path) : m_store(ini_path, QSettings::IniFormat) {}

std::optional<QString> SettingsStore::ReadText(const char* name) const {
    const QVariant value = m_store.value(Key(name));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // A hand-edited INI line with commas and no quotes comes back as a list; joined again it is
    // the text that was written.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

bool SettingsStore::ReadValue(const StoredValue& value, Settings& settings) const {
    if (value.kind == StoredKind::Number) {
        const QVariant stored = m_store.value(Key(value.name));
        const std::optional<std::int32_t> number =
            stored.isValid() ? WholeNumber(stored) : std::nullopt;
        if (!number || *number == value.missing_number) {
            return false;
        }
        value.set_number(settings, *number);
        return true;
    }
    const std::optional<QString> text = ReadText(value.name);
    const bool missing =
        !text || (value.kind == StoredKind::Address ? text->isEmpty()
                                                    : *text == QLatin1String(kMissingList));
    if (missing) {
        return false;
    }
    value.set_text(settings, *text);
    return true;
}

void SettingsStore::WriteValue(const StoredValue& value, const Settings& settings) {
    if (value.kind == StoredKind::Number) {
        WriteInteger(value.name, value.number(settings));
    } else {
        m_store.setValue(Key(value.name), value.text(settings));
    }
}

void SettingsStore::WriteInteger(const char* name, std::int32_t value) {
    m_store.setValue(Key(name), value);
}

SettingsLoad SettingsStore::LoadSettings(Settings& settings) {
    std::vector<const StoredValue*> replaced;
    for (const StoredValue& value : StoredValues()) {
        if (!ReadValue(value, settings)) {
            SetToDefault(settings, value);
            replaced.push_back(&value);
        }
    }
    settings.ComDevice = ReadText("ComDevice").value_or(QString());
    const bool base_read = ReadAddressBase(settings);
    DeriveWorkingCopies(settings);

    SettingsLoad load;
    load.first_start = replaced.size() == StoredValues().size();
    for (const StoredValue* value : replaced) {
        WriteValue(*value, settings);
        if (!load.first_start) {
            load.reset.push_back({QLatin1String(value->name), value->DefaultText()});
        }
    }
    if (!base_read) {
        m_store.remove(Key(kAddressBaseName));
        load.reset.push_back({QLatin1String(kAddressBaseName), QStringLiteral("0")});
    }
    if (!replaced.empty() || !base_read) {
        Sync();
    }
    return load;
}

bool SettingsStore::ReadAddressBase(Settings& settings) const {
    settings.PelcoPAddressBase = 0;
    const QVariant stored = m_store.value(Key(kAddressBaseName));
    if (!stored.isValid()) {
        return true;
    }
    const std::optional<std::int32_t> base = WholeNumber(stored);
    if (!base || *base < 0 || *base > 255) {
        return false;
    }
    settings.PelcoPAddressBase = *base;
    return true;
}

void SettingsStore::WriteAddressBase(const Settings& settings) {
    if (settings.PelcoPAddressBase == 0) {
        m_store.remove(Key(kAddressBaseName));
    } else {
        WriteInteger(kAddressBaseName, settings.PelcoPAddressBase);
    }
}

void SettingsStore::WriteDefaultSettings(Settings& settings) {
    settings = DefaultSettings();
    for (const StoredValue& value : StoredValues()) {
        WriteValue(value, settings);
    }
    m_store.remove(Key("ComDevice"));
    m_store.remove(Key(kAddressBaseName));
    Sync();
}

void SettingsStore::SaveSettings(const Settings& settings, const WindowPositionSource& window) {
    for (const StoredValue& value : StoredValues()) {
        if (!value.window_value) {
            WriteValue(value, settings);
        }
    }
    if (settings.ComDevice.isEmpty()) {
        m_store.remove(Key("ComDevice"));
    } else {
        m_store.setValue(Key("ComDevice"), settings.ComDevice);
    }
    WriteAddressBase(settings);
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

std::vector<ResetValue> SettingsStore::LoadGamepadSettings(GamepadSettings& gamepad) {
    gamepad = DefaultGamepadSettings();
    const GamepadSettings defaults = gamepad;
    std::vector<ResetValue> reset;
    bool written = false;
    for (const GamepadValue& value : GamepadValues()) {
        const QString key = QStringLiteral("Gamepad/") + value.name;
        const QVariant stored = m_store.value(key);
        if (stored.isValid() && value.read(gamepad, stored.toString(), value.index)) {
            continue;
        }
        if (stored.isValid()) {
            reset.push_back({key, value.default_text});
        }
        m_store.setValue(key, value.write(defaults, value.index));
        written = true;
    }
    if (written) {
        Sync();
    }
    return reset;
}

QByteArray SettingsStore::ReadMonitorGeometry() const {
    return m_store.value(QStringLiteral("Monitor/Geometry")).toByteArray();
}

void SettingsStore::WriteMonitorGeometry(const QByteArray& geometry) {
    m_store.setValue(QStringLiteral("Monitor/Geometry"), geometry);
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

QString ResetList(const std::vector<ResetValue>& reset) {
    QStringList lines;
    for (const ResetValue& value : reset) {
        lines << QStringLiteral("%1 = %2").arg(value.name, value.default_text);
    }
    return lines.join(QLatin1Char('\n'));
}
