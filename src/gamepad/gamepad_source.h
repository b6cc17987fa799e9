#pragma once

#include <chrono>
#include <map>
#include <vector>

#include <SDL2/SDL_gamecontroller.h>
#include <QFileSystemWatcher>
#include <QLibrary>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "gamepad_control.h"
#include "sdl_library.h"
#include "settings/gamepad_settings.h"

class Station;

// The gamepads on this machine, through SDL's game-controller API: read whether or not a window
// has the focus (the operator watches video elsewhere), opened and closed as they come and go,
// and handed to a GamepadControl. One source at a time per process: SDL is process-wide.
class GamepadSource final : public QObject {
    Q_OBJECT

public:
    // How often the pads are read: SDL is pumped from the window's thread, and 100 Hz keeps a
    // stick's change within 10 ms of the wire for about 0.1 ms of processor a tick.
    static constexpr std::chrono::milliseconds kPollInterval{10};
    // With no pad attached only a pad that comes is looked for: a keypad left idle all day
    // should not wake for nothing. The system's input devices are watched (/dev/input, or /dev
    // until /dev/input appears, as it does on a machine without one when the first input
    // device comes), and nothing is looked for until one comes or goes, and then for
    // kLookAfterDeviceChange. Only where there is no /dev at all are the pads looked for every
    // kLookForPadsInterval.
    static constexpr std::chrono::milliseconds kLookForPadsInterval{1000};
    static constexpr std::chrono::milliseconds kLookAfterDeviceChange{3000};

    GamepadSource(Station& station, const GamepadSettings& settings, QObject* parent = nullptr);
    ~GamepadSource() override;

    GamepadSource(const GamepadSource&) = delete;
    GamepadSource& operator=(const GamepadSource&) = delete;

    // Starts SDL's game-controller part; false when the settings turn the gamepad off or SDL
    // would not start (Error() tells why). The pads present now are announced to the next Poll.
    bool Open();
    // Opens, then reads the pads every poll interval from now on (while none is attached, only
    // looks for one, as above).
    void Start();
    // One round: pads that came or went, every pad's reading, and the drive if it is due.
    void Poll(GamepadControl::Clock::time_point now);
    // The folder of the system's device nodes, /dev unless set (before Start).
    void SetDeviceFolder(const QString& folder) { m_device_folder = folder; }

    // Whether the pads are read at all: the settings may turn the gamepad off, and SDL may not
    // start (Error() tells why).
    bool IsEnabled() const { return m_settings.enabled; }
    const QString& Error() const { return m_error; }
    // The names of the pads open now.
    QStringList PadNames() const;
    // The pads open now: SDL's instance id, the pad's name and its GUID (a model's, by which
    // its own mapping is kept).
    struct Pad {
        int instance = 0;
        QString name;
        QString guid;
    };
    std::vector<Pad> Pads() const;
    // The settings' mappings changed: each open pad maps as they say from now on.
    void MappingsChanged();

signals:
    // A pad came or went.
    void PadsChanged();
    // A control of a pad was worked: a button went down, or an axis went past the deadzone;
    // control is its stored name ("A", "AxisLeftX"). For finding a control by working it.
    void ControlWorked(const QString& guid, const QString& control);

private:
    void OnTimer();
    // Watches the input devices' folder, or the device folder for it to appear.
    void WatchDevices();
    void DevicesChanged();
    QString InputFolder() const { return m_device_folder + QStringLiteral("/input"); }
    void OpenPad(int device_index);
    void ClosePad(int instance_id);
    void ApplyMapping(int instance_id, SDL_GameController* pad);
    void TellWorked(SDL_GameController* pad, const PadReading& before, const PadReading& now);

    const GamepadSettings& m_settings;
    GamepadControl m_control;
    QString m_error;
    QLibrary m_sdl_library;
    SdlFunctions m_sdl;
    bool m_sdl_started = false;
    bool m_polling = false;
    std::map<int, SDL_GameController*> m_pads;  // by SDL's instance id
    std::map<int, PadReading> m_readings;       // each pad's last, by instance id
    QTimer m_timer;
    // The system's input devices, where they can be watched; pads are looked for until then.
    QFileSystemWatcher m_devices;
    QString m_device_folder = QStringLiteral("/dev");
    GamepadControl::Clock::time_point m_look_until{};
};
