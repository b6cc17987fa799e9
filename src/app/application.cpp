#include "application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>

#include "cameras/cameras_window.h"
#include "config/config_dialog.h"
#include "desk_settings.h"
#include "exit_sequence.h"
#include "extended/extended_window.h"
#include "gamepad_source.h"
#include "input/input_mapping_window.h"
#include "input/keyboard_control.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "monitor/traffic_monitor_window.h"
#include "presets/preset_window.h"
#include "remote/remote_window.h"
#include "settings/private_copy_folder.h"
#include "widgets/template_builder.h"
#include "widgets/x11_display.h"

Application::Application(SettingsStore& store, const std::function<void(Settings&)>& adjust,
                         CameraCredentials* credentials)
    : m_store(store) {
    SettingsLoad load = m_store.LoadSettings(m_station.settings);
    m_settings_reset = std::move(load.reset);
    m_settings_refused = std::move(load.refused);
    const std::vector<ResetValue> gamepad_reset = m_store.LoadGamepadSettings(m_gamepad);
    m_settings_reset.insert(m_settings_reset.end(), gamepad_reset.begin(), gamepad_reset.end());
    std::vector<ResetValue> keys_reset;
    m_keys = ReadAssignedKeys(m_store.ReadTexts(kKeysGroup), keys_reset);
    if (!keys_reset.empty()) {
        m_store.WriteTexts(kKeysGroup, AssignedKeysTexts(m_keys));
        m_settings_reset.insert(m_settings_reset.end(), keys_reset.begin(), keys_reset.end());
    }
    const std::vector<ResetValue> remote_reset = m_remote.Load();
    m_settings_reset.insert(m_settings_reset.end(), remote_reset.begin(), remote_reset.end());
    LoadOnAirSettings();
    Settings loaded = m_station.settings;
    if (adjust) {
        adjust(loaded);
    }
    m_station.UseSettings(loaded);
    if (const SiteDeskSettings site = m_store.LoadSiteDeskSettings(); site.enabled) {
        const auto desk = DeskOptionsFrom(site, DeskPasswordPath(m_store.Folder()));
        if (const auto* options = std::get_if<DeskOptions>(&desk)) {
            m_desk = std::make_unique<SiteDesk>(m_station, *options);
        } else {
            m_desk_problem = std::get<QString>(desk);
            m_station.UseSiteCameras(std::map<int, CameraRow>{});
        }
    }
    m_station.PaceCameraAnswers();
    if (credentials != nullptr) {
        m_station.UseCredentials(credentials);
    } else {
        UseSecretStore(loaded);
    }
    // Before anything can move: what a past run left moving is owed its stop, which goes first
    // when the keypad opens its links.
    m_station.RecordMotionIn(MotionRecordPath(m_store));
    m_station.WatchWire([this](const WireEvent& event) { m_traffic.Add(event); });
    // A signal is a way out like Escape: the cameras are stopped at once, the keypad closes as
    // Escape closes it (its opacity kept), and every window's loop ends, a message box's too.
    if (!m_exit_signals.Error().isEmpty()) {
        // The keypad still runs; only these signals then end it without stopping the cameras.
        qWarning().noquote() << "talvero: SIGTERM, SIGINT and SIGHUP cannot be taken:"
                             << m_exit_signals.Error();
    }
    connect(&m_exit_signals, &ExitSignals::Received, this, [this] {
        StopEveryCameraBeforeExit(m_station, m_remote);
        if (m_keypad) {
            m_keypad->reject();
        }
        QCoreApplication::exit(0);
    });
}

void Application::UseSecretStore(const Settings& loaded) {
    // The file's passwords at once, the secret store's once it has answered.
    m_station.UseCredentials(&m_credentials);
    std::vector<int> logging_in;
    for (const auto& [camera, row] : loaded.CameraRows) {
        if (!row.user.isEmpty()) {
            logging_in.push_back(camera);
        }
    }
    m_credentials.Start(
        logging_in, [this] { m_station.UseCredentials(&m_credentials); },
        [this](const QString& problem) { m_messages.Show(Message::SettingsNotWritten, problem); });
}

int Application::Run() {
    // Once, before the keypad: a store that cannot be used, or which stored values could not be
    // read and what they are now.
    if (!m_settings_refused.isEmpty()) {
        m_messages.Show(Message::SettingsRefused, m_settings_refused);
    }
    if (!m_settings_reset.empty()) {
        m_messages.Show(Message::SettingsReset, ResetList(m_settings_reset));
    }
    {
        KeypadWindow keypad(m_station, m_store);
        ExtendedWindow& extended = ConnectDialogs(keypad, m_station, m_store);
        // Without the server's detectable auto-repeat a held key arrives as release/press pairs.
        KeyboardControl keyboard(m_station, AskForDetectableAutoRepeat()
                                                ? std::chrono::milliseconds::zero()
                                                : KeyboardControl::kRepeatPairGrace);
        keyboard.Watch(keypad);
        keyboard.Watch(extended);
        keyboard.UseAssignedKeys(&m_keys);
        GamepadSource gamepad(m_station, m_gamepad);
        // After the first paint, like the links: starting SDL must not hold up the keypad.
        QObject::connect(&keypad, &KeypadWindow::LinksOpened, &gamepad, &GamepadSource::Start);
        QObject::connect(&keypad, &KeypadWindow::LinksOpened, this, [this, &keypad] {
            m_tally.Listen(m_station.TallySettingsInUse());
            // Left by keypads that were killed: no one else removes them. Once the keypad can
            // send, since looking through the temporary folder takes a moment.
            RemoveStalePrivateCopyFolders();
            emit LinksOpened(&keypad);
        });
        QObject::connect(&keypad, &KeypadWindow::HelpRequested, &keypad, [this, &keypad, &gamepad] {
            InputMappingWindow window(m_gamepad, &gamepad, m_keys, m_store, m_messages, &keypad);
            window.exec();
        });
        ConnectMonitor(keypad, m_traffic, m_store);
        ConnectPresets(keypad, extended, m_station, m_remote.Presets(), m_preset_pictures);
        ConnectRemote(keypad, m_remote);
        if (m_desk) {
            keypad.SetDeviceNotice([this](int camera) { return m_desk->DeviceNotice(camera); });
            QObject::connect(m_desk.get(), &SiteDesk::NoticeChanged, &keypad,
                             &KeypadWindow::RefreshDeviceField);
            // After the first paint, like the links: a broker named by a host name is looked up.
            QObject::connect(&keypad, &KeypadWindow::LinksOpened, m_desk.get(), &SiteDesk::Start);
        } else if (!m_desk_problem.isEmpty()) {
            keypad.SetDeviceNotice([this](int) { return m_desk_problem; });
        }
        m_messages.SetMainWindow(&keypad);
        m_keypad = &keypad;
        keypad.exec();
        m_keypad = nullptr;
        if (TrafficMonitorWindow* monitor = OpenedChild<TrafficMonitorWindow>(keypad)) {
            monitor->hide();
        }
        if (PresetWindow* presets = OpenedChild<PresetWindow>(keypad)) {
            presets->hide();
        }
        m_messages.SetMainWindow(nullptr);
    }
    // No remote request comes in once the keypad is gone. Whatever moves when the keypad closes
    // (a stop refused and still owed, a remote move) is stopped before the program ends.
    StopEveryCameraBeforeExit(m_station, m_remote);
    if (m_desk) {
        // After the stops, which go out first; the goodbye leaves no will for the site.
        m_desk->Leave();
    }
    // The keypad is gone, so a box owned by no window says it; told once, as the position that
    // the exit could not write is tried again here. A store refused at the start was told then.
    const StoreFailure failure = m_store.WriteHue(m_station.hue_to_save);
    if (failure && m_settings_refused.isEmpty()) {
        m_messages.Show(Message::SettingsNotWritten, *failure);
    }
    return 0;
}

void Application::LoadOnAirSettings() {
    // Values that could not be read are written back at their defaults, as the other groups'.
    std::vector<ResetValue> reset;
    const TallySettings tally = ReadTallySettings(m_store.ReadTexts(kTallyGroup), reset);
    const SpeedSettings speeds = ReadSpeedSettings(m_store.ReadTexts(kSpeedsGroup), reset);
    for (const ResetValue& value : reset) {
        if (value.name.startsWith(kTallyGroup + QLatin1Char('/'))) {
            m_store.WriteTexts(kTallyGroup, TallySettingsTexts(tally));
        } else {
            m_store.WriteTexts(kSpeedsGroup, SpeedSettingsTexts(speeds));
        }
    }
    m_settings_reset.insert(m_settings_reset.end(), reset.begin(), reset.end());
    m_station.UseTallySettings(tally);
    m_station.UseSpeedSettings(speeds);
}

QString MotionRecordPath(const SettingsStore& store) {
    return QFileInfo(store.Location()).dir().filePath(QStringLiteral("Talvero-moving.json"));
}

void PrepareQtApplication() {
    if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
    QApplication::setOrganizationName(QStringLiteral("Ostrevan"));
    QApplication::setApplicationName(QStringLiteral("Talvero"));
}

void ConnectPresets(KeypadWindow& keypad, ExtendedWindow& extended, Station& station,
                    PresetNames& names, PresetPictureTaker& pictures) {
    const auto show = [&keypad, &station, &names, &pictures] {
        ShowChild<PresetWindow>(
            keypad, [&] { return new PresetWindow(station, names, pictures, &keypad); });
    };
    QObject::connect(&keypad, &KeypadWindow::PresetsRequested, &keypad, show);
    QObject::connect(&extended, &ExtendedWindow::PicturesRequested, &keypad, show);
    extended.ShowPresetNames(names);
    // Whatever picks another camera (the device field, a hotkey, the gamepad, a remote client,
    // follow-preview), the keypad's field shows its number: both follow it there.
    QObject::connect(FindControl<QLineEdit>(keypad, keypad_ids::kDeviceNumber),
                     &QLineEdit::textChanged, &extended, [&keypad, &extended] {
                         extended.RefreshPresetNames();
                         if (PresetWindow* window = OpenedChild<PresetWindow>(keypad);
                             window != nullptr && window->isVisible()) {
                             window->Refresh();
                         }
                     });
}

void ConnectMonitor(KeypadWindow& keypad, TrafficLog& traffic, SettingsStore& store) {
    QObject::connect(
        &keypad, &KeypadWindow::MonitorRequested, &keypad, [&keypad, &traffic, &store] {
            ShowChild<TrafficMonitorWindow>(
                keypad, [&] { return new TrafficMonitorWindow(traffic, store, &keypad); });
        });
}

ExtendedWindow& ConnectDialogs(KeypadWindow& keypad, Station& station, SettingsStore& store) {
    // The keypad closes the serial port before this runs and reopens the links after it,
    // whatever the dialog's result.
    QObject::connect(&keypad, &KeypadWindow::ConfigureRequested, &keypad,
                     [&keypad, &station, &store] {
                         ConfigDialog dialog(station, store, keypad, &keypad);
                         dialog.exec();
                     });
    QObject::connect(&keypad, &KeypadWindow::CamerasRequested, &keypad,
                     [&keypad, &station, &store] {
                         CamerasWindow cameras(station, store, &keypad);
                         cameras.exec();
                     });
    auto* extended = new ExtendedWindow(station, &keypad);
    QObject::connect(&keypad, &KeypadWindow::ExtendedRequested, extended,
                     [&keypad, extended] { extended->OpenBeside(keypad); });
    return *extended;
}

void ConnectRemote(KeypadWindow& keypad, RemoteControl& remote) {
    QObject::connect(&remote, &RemoteControl::CameraSelected, &keypad,
                     &KeypadWindow::ShowCurrentDevice);
    QObject::connect(&remote, &RemoteControl::DrivingChanged, &keypad,
                     &KeypadWindow::ShowRemoteDriving);
    // The slider follows a speed set remotely, and sets it on the keypad as a drag would; its
    // top is the fastest (speed = 100 - position).
    QObject::connect(&remote, &RemoteControl::SpeedChanged, &keypad, [&keypad](int speed) {
        FindControl<QSlider>(keypad, keypad_ids::kSpeedSlider)->setValue(100 - speed);
    });
    QObject::connect(&keypad, &KeypadWindow::RemoteRequested, &keypad, [&keypad, &remote] {
        ShowChild<RemoteWindow>(keypad, [&] { return new RemoteWindow(remote, &keypad); });
    });
}
