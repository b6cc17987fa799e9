#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QSettings>
#include <QString>

#include "settings/gamepad_settings.h"
#include "settings/settings.h"
#include "settings/window_position_source.h"

struct StoredValue;

// A value that could not be read and took its default.
struct ResetValue {
    QString name;
    QString default_text;
    bool operator==(const ResetValue&) const = default;
};

// What loading the store found.
struct SettingsLoad {
    // None of the values was there (a first start): every default was written.
    bool first_start = false;
    // Values that were missing or unreadable, in store order, each now at its default (also in
    // the store). Empty on a first start.
    std::vector<ResetValue> reset;
};

// Moves the Settings record to and from the per-user store, section "Settings". Each stored value
// has a marker that means "missing"; a missing or unreadable value takes its own default.
class SettingsStore {
public:
    // The user's store: on Windows the registry key HKCU\Software\Ostrevan\Talvero, elsewhere
    // $XDG_CONFIG_HOME/Ostrevan/Talvero.conf.
    SettingsStore();
    // A store kept in the INI file at the given path.
    explicit SettingsStore(const QString& ini_path);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads every value into the record. A value that is missing or unreadable takes its default,
    // which is written back; the values that loaded are kept. With none of the values there,
    // every default is written (a first start).
    SettingsLoad LoadSettings(Settings& settings);
    void WriteDefaultSettings(Settings& settings);
    // Writes every value but "Hue", with "Left" and "Top" taken from the main window.
    void SaveSettings(const Settings& settings, const WindowPositionSource& window);
    void SaveWindowPosition(const WindowPositionSource& window);
    void WriteHue(std::uint8_t hue);

    // Reads the "Gamepad" group. A missing value takes its default quietly (a store from before
    // the gamepad has none); one that cannot be read takes its default and is returned, named
    // "Gamepad/<name>". Either way the default is written, so the file shows what can be set.
    std::vector<ResetValue> LoadGamepadSettings(GamepadSettings& gamepad);

    // The traffic monitor's window geometry (Qt's own encoding), in the "Monitor" group; empty
    // when none was kept.
    QByteArray ReadMonitorGeometry() const;
    void WriteMonitorGeometry(const QByteArray& geometry);

private:
    // False when the value is absent, unreadable or its missing marker.
    bool ReadValue(const StoredValue& value, Settings& settings) const;
    std::optional<QString> ReadText(const char* name) const;
    // False when a stored base cannot be read or lies outside 0..255; the record then has 0.
    bool ReadAddressBase(Settings& settings) const;
    void WriteAddressBase(const Settings& settings);
    void WriteValue(const StoredValue& value, const Settings& settings);
    void WriteInteger(const char* name, std::int32_t value);
    void WritePosition(const WindowPositionSource& window);
    void Sync();

    QSettings m_store;
};

// Values that were reset, one "name = default" line each, for the operator's notice.
QString ResetList(const std::vector<ResetValue>& reset);
