#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "settings/gamepad_settings.h"
#include "settings/remote_settings.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "settings/site_desk_settings.h"
#include "settings/window_position_source.h"

class PrivateCopyFolder;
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
    // The store cannot be used at all ("PATH: not a regular file"): the record holds the
    // defaults, and nothing is written for the rest of the run. Empty when it can.
    QString refused;
};

// Why a write did not reach the store: "PATH: the system's reason". Nothing when it did.
using StoreFailure = std::optional<QString>;

// Moves the Settings record to and from the per-user store, section "Settings". Each stored value
// has a marker that means "missing"; a missing or unreadable value takes its own default.
//
// A file store is read and written through SettingsFile, never by QSettings at its path: QSettings
// would wait without end on a named pipe there or on a lock it cannot take, and keeps a write it
// could not make pending in memory, to be made by whatever write comes next. QSettings reads and
// writes a private copy instead, and each write replaces the real file whole. Every write says
// whether it reached the store; one that did not leaves the store as it was.
class SettingsStore {
public:
    // The user's store: on Linux $XDG_CONFIG_HOME/Ostrevan/Talvero.conf, a file store like the
    // one below; on Windows the registry key HKCU\Software\Ostrevan\Talvero (on macOS Qt's
    // native store), written through QSettings and taken back when a write fails.
    SettingsStore();
    // A store kept in the INI file at the given path.
    explicit SettingsStore(const QString& ini_path);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Where the store is, as the operator's messages name it.
    QString Location() const;

    // Reads every value into the record. A value that is missing or unreadable takes its default,
    // which is written back; the values that loaded are kept. With none of the values there,
    // every default is written (a first start).
    SettingsLoad LoadSettings(Settings& settings);
    StoreFailure WriteDefaultSettings(Settings& settings);
    // Writes every value but "Hue", with "Left" and "Top" taken from the main window.
    StoreFailure SaveSettings(const Settings& settings, const WindowPositionSource& window);
    // A position that could not be written is tried again with the next WriteHue, the other
    // value written at exit.
    StoreFailure SaveWindowPosition(const WindowPositionSource& window);
    StoreFailure WriteHue(std::uint8_t hue);

    // Writes the "Cameras" group as the rows say: a row that changed is written as
    // CameraRowText gives it, one that did not keeps the text the operator typed, and a readable
    // row not among them is removed. Rows the store could not read stay as typed unless a row
    // for their camera replaces them.
    StoreFailure SaveCameraRows(const std::map<int, CameraRow>& rows);

    // Reads the "Gamepad" group. A missing value takes its default quietly (a store from before
    // the gamepad has none); one that cannot be read takes its default and is returned, named
    // "Gamepad/<name>". Either way the default is written, so the file shows what can be set.
    std::vector<ResetValue> LoadGamepadSettings(GamepadSettings& gamepad);

    // Reads the "RemoteControl" group: Enabled, Port (1..65535), AllInterfaces, HostNames and
    // Origins (lists with "," between, lower case). A missing value
    // takes its default quietly and nothing is written; an unreadable one takes its default, is
    // returned, named "RemoteControl/<name>", and the group is written.
    std::vector<ResetValue> LoadRemoteSettings(RemoteSettings& remote);
    StoreFailure SaveRemoteSettings(const RemoteSettings& remote);
    // Reads the "Site" group (site_desk_settings.h); a value missing is empty, and nothing is
    // written.
    SiteDeskSettings LoadSiteDeskSettings() const;
    StoreFailure SaveSiteDeskSettings(const SiteDeskSettings& site);
    // The folder the store's file is in, for files kept beside it; the user's configuration
    // folder for a store that is no file.
    QString Folder() const;

    // Every value of a group of texts the store keeps for another part ("PresetNames"), by key
    // within the group; a value that is no text is left out. Empty when there is none.
    std::map<QString, QString> ReadTexts(const QString& group) const;
    // The group holds these texts from now on: its other keys are removed.
    StoreFailure WriteTexts(const QString& group, const std::map<QString, QString>& texts);

    // The traffic monitor's window geometry (Qt's own encoding), in the "Monitor" group; empty
    // when none was kept.
    QByteArray ReadMonitorGeometry() const;
    StoreFailure WriteMonitorGeometry(const QByteArray& geometry);

private:
    // One value to write; an invalid value removes the key.
    struct Change {
        QString key;
        QVariant value;
    };

    // False when the value is absent, unreadable or its missing marker.
    bool ReadValue(const StoredValue& value, Settings& settings) const;
    // Nothing when absent or of a kind no text is stored as.
    std::optional<QString> ReadText(const QString& key) const;
    // A camera row's text: in a file, as the operator typed it.
    std::optional<QString> ReadRowText(const QString& key) const;
    // False when a stored base cannot be read or lies outside 0..255; the record then has 0.
    bool ReadAddressBase(Settings& settings) const;
    // False when a stored device cannot be read as text; the record then has none.
    bool ReadComDevice(Settings& settings) const;
    // Reads the "Cameras" group into the record; returns the rows it could not read, named
    // "Cameras/<number>". Those are left in the store as the operator typed them.
    std::vector<QString> ReadCameraRows(Settings& settings) const;
    // The row stored at a key of the "Cameras" group, with its camera number; nothing when it
    // cannot be read.
    std::optional<std::pair<int, CameraRow>> ReadCameraRow(const QString& key) const;
    // Every key of the "Cameras" group, readable or not.
    QStringList CameraRowKeys() const;
    void WriteAddressBase(const Settings& settings, std::vector<Change>& changes) const;
    static Change ValueChange(const StoredValue& value, const Settings& settings);
    static void PositionChanges(std::optional<QPoint> position, std::vector<Change>& changes);

    // Writes the changes; a failure is logged as well as returned. Changes that leave every value
    // as the store has it write nothing.
    StoreFailure Commit(const std::vector<Change>& changes);
    StoreFailure CommitToRegistry(const std::vector<Change>& changes);
    bool Unchanged(const std::vector<Change>& changes) const;
    // A private INI file holding these bytes, and QSettings over it; nullptr when the private
    // folder cannot take it.
    std::unique_ptr<QSettings> OpenCopy(const QByteArray& bytes);
    // The view from now on, over the file's bytes given.
    void ReplaceView(std::unique_ptr<QSettings> view, const QByteArray& bytes);

    // The INI file; none for the registry.
    std::optional<SettingsFile> m_file;
    std::unique_ptr<PrivateCopyFolder> m_copies;
    int m_copy_count = 0;
    // The store as last read or written: a private copy of the file, or the registry itself.
    std::unique_ptr<QSettings> m_view;
    // The file's camera rows as typed (ini_typed_values.h), from the same bytes as m_view.
    std::map<QString, QString> m_typed_rows;
    // Why the file cannot be used this run; empty when it can.
    QString m_refused;
    std::optional<QPoint> m_unsaved_position;
};

// Values that were reset, one "name = default" line each, for the operator's notice.
QString ResetList(const std::vector<ResetValue>& reset);
