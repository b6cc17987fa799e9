#pragma once

#include <cstdint>

#include <QSettings>
#include <QString>

#include "config/settings.h"
#include "config/window_position_source.h"

// Moves the Settings record to and from the per-user store, section "Settings". Each stored value
// has a marker that means "missing"; one missing value makes LoadSettings fail, and start-up then
// writes every default back.
class SettingsStore {
public:
    // The user's store: on Windows the registry key HKCU\Software\Ostrevan\Talvero, elsewhere
    // $XDG_CONFIG_HOME/Ostrevan/Talvero.conf.
    SettingsStore();
    // A store kept in the INI file at the given path.
    explicit SettingsStore(const QString& ini_path);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads the values in their fixed order straight into the record and returns false at the
    // first missing one; the values read before it stay in the record.
    bool LoadSettings(Settings& settings);
    void WriteDefaultSettings(Settings& settings);
    // Writes every value but "Hue", with "Left" and "Top" taken from the main window.
    void SaveSettings(const Settings& settings, const WindowPositionSource& window);
    void SaveWindowPosition(const WindowPositionSource& window);
    void WriteHue(std::uint8_t hue);

private:
    std::int32_t ReadInteger(const char* name, std::int32_t missing_marker) const;
    QString ReadText(const char* name, const QString& missing_marker) const;
    void WriteInteger(const char* name, std::int32_t value);
    void WriteText(const char* name, const QString& value);
    void WritePosition(const WindowPositionSource& window);
    void Sync();

    QSettings m_store;
};
