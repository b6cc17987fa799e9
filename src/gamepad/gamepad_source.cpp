/*
 * Keeps the open gamepads in step with SDL and feeds their readings to a GamepadControl. Each Poll
 * empties SDL's event queue, opening and closing pads as it says, then reads the open pads, passes
 * the readings on and flushes the drive. A timer runs the polls, and a watch on the device folder
 * starts it again after it has stopped for want of pads. SDL has to be started by Open before a
 * Poll does anything.
 */
#include "gamepad_source.h"

#include <array>

#include <QFileInfo>

#include "log_categories.h"
#include "station.h"
#include "stick_speed.h"

namespace {

SDL_GameControllerButton SdlButton(PadButton button) {
    switch (button) {
        case PadButton::A:
            return SDL_CONTROLLER_BUTTON_A;
        case PadButton::B:
            return SDL_CONTROLLER_BUTTON_B;
        case PadButton::X:
            return SDL_CONTROLLER_BUTTON_X;
        case PadButton::Y:
            return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::Back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case PadButton::LeftShoulder:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadButton::RightShoulder:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadButton::DpadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::DpadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::DpadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::DpadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// SDL's axes run from -32768 to 32767, so full right is 1.0 and 16384 about 0.5, while a stick
// pushed fully up reads -32768 and comes out a hair above 1 after the sign change. Triggers rest
// at 0 and go one way.
PadReading ReadingOf(const SdlFunctions& sdl, SDL_GameController* pad) {
    const auto scaled = [&sdl, pad](SDL_GameControllerAxis axis) {
        return sdl.controller_axis(pad, axis) / 32767.0;
    };
    PadReading reading;
    reading.Axis(PadAxis::LeftX) = scaled(SDL_CONTROLLER_AXIS_LEFTX);
    // SDL counts a stick's vertical axis downwards.
    reading.Axis(PadAxis::LeftY) = -scaled(SDL_CONTROLLER_AXIS_LEFTY);
    reading.Axis(PadAxis::RightX) = scaled(SDL_CONTROLLER_AXIS_RIGHTX);
    reading.Axis(PadAxis::RightY) = -scaled(SDL_CONTROLLER_AXIS_RIGHTY);
    reading.Axis(PadAxis::LeftTrigger) = scaled(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    reading.Axis(PadAxis::RightTrigger) = scaled(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    for (const PadButtonNames& button : kPadButtons) {
        reading.buttons[static_cast<int>(button.button)] =
            sdl.controller_button(pad, SdlButton(button.button)) != 0;
    }
    return reading;
}

// A GUID is written as 32 hex digits; the 33rd place holds the closing zero.
QString GuidOf(const SdlFunctions& sdl, SDL_GameController* pad) {
    char text[33] = {};
    sdl.joystick_guid_string(sdl.joystick_guid(sdl.controller_joystick(pad)), text, sizeof(text));
    return QString::fromLatin1(text);
}

QString NameOf(const SdlFunctions& sdl, SDL_GameController* pad) {
    const char* name = sdl.controller_name(pad);
    return name != nullptr ? QString::fromUtf8(name) : QStringLiteral("Gamepad");
}

}  // namespace

// Only sets the timer up; it runs from Start on, or from a device change once SDL is started.
GamepadSource::GamepadSource(Station& station, const GamepadSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_control(station, settings) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &GamepadSource::OnTimer);
    connect(&m_devices, &QFileSystemWatcher::directoryChanged, this,
            &GamepadSource::DevicesChanged);
}

void GamepadSource::WatchDevices() {
    const QString input = InputFolder();
    const QString watched = QFileInfo(input).isDir() ? input : m_device_folder;
    // Nothing to do when the right folder is watched already or does not exist. When /dev is
    // watched and /dev/input appears, the input folder takes its place, so that the many other
    // changes under /dev no longer wake anything.
    if (m_devices.directories() == QStringList{watched} || !QFileInfo(watched).isDir()) {
        return;
    }
    if (!m_devices.directories().isEmpty()) {
        m_devices.removePaths(m_devices.directories());
    }
    m_devices.addPath(watched);
}

void GamepadSource::DevicesChanged() {
    // Any change under /dev but the input folder's coming or going is no pad's.
    const bool was_input = m_devices.directories().contains(InputFolder());
    WatchDevices();
    if (!was_input && !m_devices.directories().contains(InputFolder())) {
        return;
    }
    // A device came or went: look at once, and for a while, since a new node takes a moment to
    // become readable.
    m_look_until = GamepadControl::Clock::now() + kLookAfterDeviceChange;
    // A timer that is still running is left alone; its next Poll sees the new deadline and sets
    // its own interval.
    if (m_sdl_started && !m_timer.isActive()) {
        m_timer.start(kPollInterval);
    }
}

// Calling it again is harmless: once started it returns true without a second init. With gamepads
// turned off it returns false and leaves the error text as it was.
bool GamepadSource::Open() {
    if (m_sdl_started || !m_settings.enabled) {
        return m_sdl_started;
    }
    std::optional<SdlFunctions> sdl = LoadSdl(m_sdl_library, m_error);
    if (!sdl) {
        qCWarning(GamepadLogCategory, "talvero: gamepads cannot be read: %s", qPrintable(m_error));
        return false;
    }
    m_sdl = *sdl;
    // SDL would otherwise take SIGINT and SIGTERM for itself, and the program would no longer
    // end on them.
    m_sdl.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The operator watches video in another program's window while steering.
    m_sdl.set_hint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Has to follow the hints, since SDL decides about its signal handlers while it starts up.
    if (m_sdl.init(SDL_INIT_GAMECONTROLLER) != 0) {
        m_error = QString::fromUtf8(m_sdl.get_error());
        qCWarning(GamepadLogCategory, "talvero: gamepads cannot be read: %s", qPrintable(m_error));
        return false;
    }
    m_sdl_started = true;
    return true;
}

// Pads are closed while SDL's controller part still runs. m_control is destroyed after this body
// and may still send a stop, so the station has to outlive this object.
GamepadSource::~GamepadSource() {
    m_timer.stop();
    for (const auto& [instance_id, pad] : m_pads) {
        m_sdl.controller_close(pad);
    }
    if (m_sdl_started) {
        m_sdl.quit_sub_system(SDL_INIT_GAMECONTROLLER);
    }
}

void GamepadSource::Start() {
    if (Open()) {
        WatchDevices();
        // Pads present now are announced over the first polls.
        m_look_until = GamepadControl::Clock::now() + kLookAfterDeviceChange;
        m_timer.start();
    }
}

void GamepadSource::OnTimer() {
    Poll(GamepadControl::Clock::now());
}

void GamepadSource::Poll(GamepadControl::Clock::time_point now) {
    // A frame sent from here may open a message box, whose own event loop runs this timer
    // again; that round is skipped rather than nested.
    if (!m_sdl_started || m_polling) {
        return;
    }
    // Besides sending twice, a nested round could open or close pads and change m_pads under the
    // loop below.
    m_polling = true;
    SDL_Event event;
    // Event mode stays on: the queue carries the pads that come and go, and must be emptied.
    while (m_sdl.poll_event(&event) != 0) {
        if (event.type == SDL_CONTROLLERDEVICEADDED) {
            OpenPad(event.cdevice.which);  // a device index
        } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
            ClosePad(event.cdevice.which);  // an instance id
        }
    }
    for (const auto& [instance_id, pad] : m_pads) {
        const PadReading reading = ReadingOf(m_sdl, pad);
        // Begins as the reading OpenPad took. It is a reference into the map, so TellWorked has to
        // compare before the new reading is written over it.
        PadReading& last = m_readings[instance_id];
        TellWorked(pad, last, reading);
        last = reading;
        m_control.Update(instance_id, reading);
    }
    // Once per round, after the pads have been updated, so the one whose drive changed last is the
    // one sent. It runs with no pads as well, which is how the stop of a removed pad gets out.
    m_control.Flush(now);
    m_polling = false;
    // A pad that went away while driving still has its stop to send at the link's pace.
    const bool idle = m_pads.empty() && m_control.SentDrive().IsStop();
    // While a pad is open or a stop is due, rounds come every 10 ms. Idle with no folder to watch,
    // they come every second. Idle with a watched folder, they go on until m_look_until, 3 s after
    // the last device change, and then the timer stops until DevicesChanged starts it.
    if (!idle) {
        m_timer.setInterval(kPollInterval);
    } else if (m_devices.directories().isEmpty()) {
        m_timer.setInterval(kLookForPadsInterval);
    } else if (now >= m_look_until) {
        m_timer.stop();
    }
}

void GamepadSource::OpenPad(int device_index) {
    SDL_GameController* pad = m_sdl.controller_open(device_index);
    if (pad == nullptr) {
        qCWarning(GamepadLogCategory, "talvero: a gamepad could not be opened: %s",
                  m_sdl.get_error());
        return;
    }
    // A device index shifts as pads come and go; the instance id stays with the pad while it is
    // attached, and SDL's removal event names it, so it is the key everywhere here.
    const int instance_id = m_sdl.joystick_instance_id(m_sdl.controller_joystick(pad));
    // SDL counts the opens of one pad and returns the same handle, so this close gives back the
    // second open and the stored handle stays usable.
    if (m_pads.count(instance_id) != 0) {
        // Reported twice (present at start and announced again): one handle is enough.
        m_sdl.controller_close(pad);
        return;
    }
    m_pads[instance_id] = pad;
    // Taken now so that the first Poll compares against it, and a button already read as down here
    // is not told as worked.
    m_readings[instance_id] = ReadingOf(m_sdl, pad);
    // Before the pad's first Update, so that its first reading is already judged by its own
    // mapping.
    ApplyMapping(instance_id, pad);
    emit PadsChanged();
}

// The GUID stands for a model, so two pads of one model share a mapping. The control gets a copy,
// which is why a change in the settings needs MappingsChanged to reach the open pads.
void GamepadSource::ApplyMapping(int instance_id, SDL_GameController* pad) {
    const auto own = m_settings.pads.find(GuidOf(m_sdl, pad));
    m_control.UseMapping(instance_id, own == m_settings.pads.end()
                                          ? std::nullopt
                                          : std::optional<PadMapping>(own->second));
}

void GamepadSource::MappingsChanged() {
    for (const auto& [instance_id, pad] : m_pads) {
        ApplyMapping(instance_id, pad);
    }
}

// Tells the moment a control leaves rest, not its being held. If the deadzone were 0.1, an axis
// going from 0.05 to 0.6 would be told once, and going on to 0.9 would not be told again.
void GamepadSource::TellWorked(SDL_GameController* pad, const PadReading& before,
                               const PadReading& now) {
    for (const PadButtonNames& button : kPadButtons) {
        if (now.Pressed(button.button) && !before.Pressed(button.button)) {
            emit ControlWorked(GuidOf(m_sdl, pad), QLatin1String(button.stored));
        }
    }
    for (const PadAxisNames& axis : kPadAxes) {
        if (BeyondDeadzone(now.Axis(axis.axis), m_settings) &&
            !BeyondDeadzone(before.Axis(axis.axis), m_settings)) {
            emit ControlWorked(GuidOf(m_sdl, pad), QLatin1String(axis.stored));
        }
    }
}

std::vector<GamepadSource::Pad> GamepadSource::Pads() const {
    std::vector<Pad> pads;
    for (const auto& [instance_id, pad] : m_pads) {
        pads.push_back({instance_id, NameOf(m_sdl, pad), GuidOf(m_sdl, pad)});
    }
    return pads;
}

// The control drops the pad too, so the Flush of this same round can already send the stop.
// PadsChanged comes last, so that whoever asks for Pads on hearing it no longer finds this one.
void GamepadSource::ClosePad(int instance_id) {
    const auto found = m_pads.find(instance_id);
    if (found == m_pads.end()) {
        return;
    }
    m_sdl.controller_close(found->second);
    m_pads.erase(found);
    m_readings.erase(instance_id);
    m_control.Remove(instance_id);
    emit PadsChanged();
}

// In order of instance id, the same order as Pads, so the two lists match place by place.
QStringList GamepadSource::PadNames() const {
    QStringList names;
    for (const auto& [instance_id, pad] : m_pads) {
        names << NameOf(m_sdl, pad);
    }
    return names;
}
