#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QWidget>

#include "exit_signals.h"
#include "input/assigned_keys.h"
#include "keychain_credentials.h"
#include "presets/preset_picture_taker.h"
#include "presets/preset_pictures.h"
#include "remote_control.h"
#include "settings/gamepad_settings.h"
#include "settings/settings_store.h"
#include "site_desk.h"
#include "station.h"
#include "tally/tally_listener.h"
#include "timing/pause.h"
#include "widgets/message_boxes.h"
#include "wire/traffic_log.h"

class KeypadWindow;
class ExtendedWindow;
class PresetWindow;
class TrafficMonitorWindow;
class RemoteWindow;

// Start-up and shutdown: the settings loaded (a value that cannot be read takes its default, and
// the operator is told), the endpoint table built, the keypad run with the keyboard and the
// gamepads as inputs until it closes, and its opacity stored for the next start (the operator is
// told when that cannot be written).
class Application final : public QObject {
    Q_OBJECT

public:
    // adjust, when given, changes the loaded settings before anything uses them; credentials,
    // when given, keep the cameras' passwords instead of the desktop's secret store (the demo's
    // own).
    explicit Application(SettingsStore& store, const std::function<void(Settings&)>& adjust = {},
                         CameraCredentials* credentials = nullptr);

    // Runs the keypad; returns when it has closed and "Hue" is written.
    int Run();

    Station& GetStation() { return m_station; }
    const std::vector<ResetValue>& SettingsReset() const { return m_settings_reset; }
    // Why the store could not be used ("PATH: why"); empty when it could.
    const QString& SettingsRefused() const { return m_settings_refused; }
    std::uint8_t HueToSave() const { return m_station.hue_to_save; }
    const GamepadSettings& Gamepad() const { return m_gamepad; }
    // The operator's own keys ("Keys" group), as the keyboard follows them.
    const std::vector<AssignedKey>& Keys() const { return m_keys; }
    TrafficLog& Traffic() { return m_traffic; }
    // The remote control API: on when its settings say so, or when the demo turns it on.
    RemoteControl& Remote() { return m_remote; }
    // The keypad as a desk of a site, when its "Site" group says so (and describes a desk).
    SiteDesk* Desk() { return m_desk.get(); }
    // The presets' pictures, taken as presets are stored, beside the settings.
    PresetPictureTaker& PresetPictureSource() { return m_preset_pictures; }

signals:
    // The keypad has opened its links (after its first paint, once the gamepads have started):
    // from now on a press can reach a camera.
    void LinksOpened(KeypadWindow* keypad);

private:
    // The "Tally" and "Speeds" groups, into the station.
    void LoadOnAirSettings();
    // The cameras' passwords from the desktop's secret store, or the file where none runs.
    void UseSecretStore(const Settings& loaded);

    SettingsStore& m_store;
    // Before the station, which asks it for the cameras' passwords.
    KeychainCredentials m_credentials{m_store.Folder()};
    MessageBoxes m_messages;
    EventLoopPause m_pause;
    Station m_station{m_messages, m_pause};
    // Every frame from the start, for the traffic monitor whenever it is opened.
    TrafficLog m_traffic;
    // After the station, so that it goes first: its last remote motions are stopped through it.
    RemoteControl m_remote{m_station, m_store};
    GamepadSettings m_gamepad;
    std::vector<AssignedKey> m_keys;
    // The switcher's tally, heard once the keypad's links are open.
    TallyListener m_tally{m_station};
    PresetPictures m_pictures{PresetPicturesFolder(m_store.Location())};
    PresetPictureTaker m_preset_pictures{m_station, m_pictures};
    // A desk of a site: every camera the site's, reached through it. A "Site" group that is on
    // but describes no desk leaves the keypad a desk without cameras, saying why at the device
    // field, rather than driving the site's lines itself.
    std::unique_ptr<SiteDesk> m_desk;
    QString m_desk_problem;
    // SIGTERM, SIGINT and SIGHUP end the program the way Escape does.
    ExitSignals m_exit_signals;
    KeypadWindow* m_keypad = nullptr;
    std::vector<ResetValue> m_settings_reset;
    QString m_settings_refused;
};

// Where the cameras that move are recorded: beside the settings file.
QString MotionRecordPath(const SettingsStore& store);

// What the program sets on Qt before its first window: the classic style (the windows are laid
// out to fixed template geometry, which it fits best; an explicit QT_STYLE_OVERRIDE still wins)
// and the names the settings store is found under.
void PrepareQtApplication();

// Opens the preset window from the keypad's context menu and the extended window's names, which
// it shows beside the preset keys; both follow the camera the keypad drives. The one preset
// window is built the first time it is asked for and is the keypad's child from then on.
void ConnectPresets(KeypadWindow& keypad, ExtendedWindow& extended, Station& station,
                    PresetNames& names, PresetPictureTaker& pictures);

// Opens the traffic monitor over the traffic log from the keypad's context menu, built the
// first time it is asked for: nothing of it costs the start. The one monitor window is the
// keypad's child from then on.
void ConnectMonitor(KeypadWindow& keypad, TrafficLog& traffic, SettingsStore& store);

// The keypad's one window of the kind (its monitor, its presets, its remote control window) once
// it has been opened; nullptr before.
template <typename Window>
Window* OpenedChild(const QObject& keypad) {
    return keypad.findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
}

// Shows the keypad's one window of the kind, raised, made by `make` (with the keypad as its
// parent) the first time it is asked for: nothing of it costs the start, and as the keypad's
// child the keypad's modality leaves it usable.
template <typename Window, typename Make>
void ShowChild(QWidget& keypad, const Make& make) {
    Window* window = OpenedChild<Window>(keypad);
    if (window == nullptr) {
        window = make();
    }
    window->ShowRaised();
}

// Runs the configuration dialog from the keypad's Configure button and the Cameras window from
// its context menu, and opens the extended window from its ">" button. The one extended window is
// the keypad's child from here on.
ExtendedWindow& ConnectDialogs(KeypadWindow& keypad, Station& station, SettingsStore& store);

// The keypad follows the remote control (a camera selected remotely shows in its number field, a
// mark shows while a remote client drives) and opens its window from the context menu, built the
// first time it is asked for. The one remote control window is the keypad's child from then on.
void ConnectRemote(KeypadWindow& keypad, RemoteControl& remote);
