// No camera is left moving, whatever way the operator lets go: the keypad, its keyboard and a
// gamepad drive the virtual cameras over a real pseudo-terminal and over loopback UDP, and each
// case ends with every camera's last frame a stop and the camera still.
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <map>

#include "gamepad_source.h"
#include "input/keyboard_control.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "pelco/command_motion.h"
#include "protocol/frame_format.h"
#include "support/loopback_udp.h"
#include "support/pty_pair.h"
#include "support/recorded_station.h"
#include "support/recording_links.h"
#include "support/virtual_pad.h"
#include "virtual_cameras.h"
#include "widgets/icon_button.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 10000;

enum class Line { Pty, Udp };

// Cameras 1-8 on a line of their own and a keypad whose one link reaches them: the serial link
// alone on the pty, or the network link on a loopback port the cameras listen on.
struct Desk {
    explicit Desk(Line line, Protocols heard = Protocols::Both()) : line(line) {
        CameraOptions options;
        options.protocol.protocols = heard;
        if (line == Line::Udp) {
            options.line = CameraOptions::Line::Udp;
            options.udp_address = QHostAddress::LocalHost;
            options.udp_port = FreeUdpPort();
        }
        cameras = std::make_unique<VirtualCameras>(options);
        QObject::connect(&cameras->Bus(), &CameraBus::FrameApplied,
                         [this](int address, const WireFrame& frame) { last[address] = frame; });
        Settings& settings = station.settings;
        settings = DefaultSettings();
        if (line == Line::Pty) {
            settings.FlagCom = 1;
            settings.FlagLan = 0;
            settings.BaudRate = 9600;
            settings.ComDevice = cameras->Line().DevicePath();
        } else {
            settings.FlagCom = 0;
            settings.FlagLan = 1;
            settings.IPPort = options.udp_port;
            settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
            settings.StringNum.fill(QString());
            settings.StringNum[0] = QStringLiteral("1-64");
        }
        station.ApplySavedSettings();
        keypad = std::make_unique<KeypadWindow>(station, store);
        keyboard.Watch(*keypad);
        keypad->show();
        keypad->activateWindow();
    }
    ~Desk() { keypad.reset(); }

    bool Ready() {
        // The cameras hold the keypad's port on loopback: its receiving half reports that.
        return cameras->Error().isEmpty() &&
               QTest::qWaitFor(
                   [this] {
                       return line == Line::Pty
                                  ? station.SerialIsOpen()
                                  : log.events.contains("error: Settings connect error (4)");
                   },
                   kWaitMs) &&
               QTest::qWaitForWindowActive(keypad.get());
    }
    const CameraModel& Camera(int address) {
        cameras->Bus().Tick();
        return *cameras->Bus().Camera(address);
    }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }
    // A key as the X server sends it: the native scan code stays that of the physical key.
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scan_code) {
        QKeyEvent event(type, key, modifiers, scan_code, 0, 0);
        QGuiApplication::sendEvent(keypad->windowHandle(), &event);
    }
    // Every camera that heard anything last heard a stop and stands still.
    bool AllStill() {
        return QTest::qWaitFor(
            [this] {
                for (const auto& [address, frame] : last) {
                    const std::optional<CommandFrame> command =
                        CommandOf(frame, station.settings.PelcoPAddressBase);
                    if (!command || MotionOfCommand(*command) != CommandMotion::Stops ||
                        Camera(address).Moving() != QLatin1String("none")) {
                        return false;
                    }
                }
                return true;
            },
            kWaitMs);
    }
    QString Report() {
        QStringList cameras_heard;
        for (const auto& [address, frame] : last) {
            cameras_heard << QStringLiteral("%1: %2 %3")
                                 .arg(address)
                                 .arg(FrameToHex(frame), Camera(address).Moving());
        }
        return cameras_heard.join(QStringLiteral("; "));
    }

    Line line;
    std::unique_ptr<VirtualCameras> cameras;
    std::map<int, WireFrame> last;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    EventLog log;
    RecordingMessages messages{log};
    RecordingPause pause{log};
    Station station{messages, pause};
    KeyboardControl keyboard{station, 0ms};
    std::unique_ptr<KeypadWindow> keypad;
};

// A gamepad through real SDL: a virtual pad and the program's source reading it, polled a tenth
// of a second apart on the pad's own clock.
class Gamepad {
public:
    explicit Gamepad(Station& station) : m_source(station, m_settings) {
        m_open = m_source.Open();
        Poll();  // the pad is found, at rest
    }
    bool ok() const { return m_open && m_pad.ok(); }
    // The left stick across, then a poll that sends what it asks for.
    void Stick(Sint16 across) {
        m_pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, across);
        Poll();
    }

private:
    void Poll() {
        m_now += 100ms;
        m_source.Poll(m_now);
    }
    GamepadSettings m_settings = DefaultGamepadSettings();
    VirtualPad m_pad;
    GamepadSource m_source;
    GamepadControl::Clock::time_point m_now{};
    bool m_open = false;
};

constexpr Sint16 kFull = 32767;

// What the operator does, given the desk, with camera 1 selected and the links open.
using Scene = std::function<void(Desk&)>;

void PressLeft(Desk& desk) {
    QTest::mousePress(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return desk.Camera(1).Moving() == "left"; }, kWaitMs));
}

void ReleaseLeft(Desk& desk) {
    QTest::mouseRelease(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
}

}  // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Line)

class TestNoCameraLeftMoving : public QObject {
    Q_OBJECT

private slots:
    void every_way_of_letting_go_ends_in_a_stop_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Scene>("scene");
        const std::pair<const char*, Scene> scenes[] = {
            {"released while configuring",
             [](Desk& desk) {
                 PressLeft(desk);
                 desk.station.BeginConfiguring();
                 ReleaseLeft(desk);
                 desk.station.EndConfiguring();
             }},
            {"another number typed while the stick is held",
             [](Desk& desk) {
                 Gamepad pad(desk.station);
                 QVERIFY(pad.ok());
                 pad.Stick(-kFull);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(1).Moving() == "left"; }, kWaitMs));
                 auto* number = FindControl<QLineEdit>(*desk.keypad, keypad_ids::kDeviceNumber);
                 number->setFocus();
                 number->selectAll();
                 QTest::keyClicks(number, QStringLiteral("2"));
                 QCOMPARE(desk.station.keypad.current_address, std::uint8_t{2});
                 pad.Stick(-kFull);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(2).Moving() == "left"; }, kWaitMs));
                 pad.Stick(0);
             }},
            {"numpad 4 let go after Shift",
             [](Desk& desk) {
                 // Num Lock on: numpad 4 goes down as "4" and, with Shift, comes up as "Left".
                 desk.SendKey(QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier, 83);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(1).Moving() == "left"; }, kWaitMs));
                 desk.SendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50);
                 desk.SendKey(QEvent::KeyRelease, Qt::Key_Left,
                              Qt::KeypadModifier | Qt::ShiftModifier, 83);
                 desk.SendKey(QEvent::KeyRelease, Qt::Key_Shift, {}, 50);
             }},
            {"Next camera while an arrow is held",
             [](Desk& desk) {
                 desk.SendKey(QEvent::KeyPress, Qt::Key_Left, {}, 113);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(1).Moving() == "left"; }, kWaitMs));
                 desk.SendKey(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier, 114);
                 desk.SendKey(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier, 114);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(2).Moving() == "left"; }, kWaitMs));
                 desk.SendKey(QEvent::KeyRelease, Qt::Key_Left, {}, 113);
             }},
            {"stick held through the configuration dialog",
             [](Desk& desk) {
                 Gamepad pad(desk.station);
                 QVERIFY(pad.ok());
                 pad.Stick(kFull);
                 QVERIFY(
                     QTest::qWaitFor([&] { return desk.Camera(1).Moving() == "right"; }, kWaitMs));
                 desk.station.BeginConfiguring();
                 pad.Stick(0);
                 desk.station.EndConfiguring();
             }},
        };
        for (const Line line : {Line::Pty, Line::Udp}) {
            for (const auto& [name, scene] : scenes) {
                QTest::addRow("%s, %s", name, line == Line::Pty ? "pty" : "udp") << line << scene;
            }
        }
    }
    void every_way_of_letting_go_ends_in_a_stop() {
        QFETCH(Line, line);
        QFETCH(Scene, scene);
        Desk desk(line);
        QVERIFY(desk.Ready());
        scene(desk);
        QVERIFY2(!desk.last.empty(), "no camera heard anything");
        QVERIFY2(desk.AllStill(), qPrintable(desk.Report()));
        // The ledger counts a stop once the line has carried it, which the line's writer tells.
        QTRY_VERIFY_WITH_TIMEOUT(
            !desk.station.Ledger().IsMoving(1) && !desk.station.Ledger().IsMoving(2), kWaitMs);
    }

    // The protocol changed while a camera that only speaks Pelco-D moved: its stop goes out in
    // Pelco-D, on the route it moved on, before the new protocol takes over.
    void protocol_changed_while_moving_stops_in_the_old_protocol() {
        Desk desk(Line::Pty, Protocols::Only(Protocol::PelcoD));
        QVERIFY(desk.Ready());
        PressLeft(desk);
        desk.station.BeginConfiguring();
        desk.station.settings.Protocol = 1;
        desk.station.ApplySavedSettings();
        ReleaseLeft(desk);
        desk.station.EndConfiguring();
        QVERIFY2(desk.AllStill(), qPrintable(desk.Report()));
        QCOMPARE(desk.last[1].GetProtocol(), Protocol::PelcoD);
    }

    // Sixty presses and releases as fast as the keypad takes them, faster than the serial line
    // carries frames: the line's queue keeps the last stop, the camera ends still, and no stop
    // is left owed while the line is healthy.
    void sixty_quick_presses_on_a_serial_line_end_still() {
        Desk desk(Line::Pty);
        QVERIFY(desk.Ready());
        for (int press = 0; press < 60; ++press) {
            desk.station.Move(press % 2 == 0 ? Motion::Left : Motion::Right);
            desk.station.Stop();
        }
        QVERIFY2(desk.AllStill(), qPrintable(desk.Report()));
        QTRY_VERIFY_WITH_TIMEOUT(!desk.station.Ledger().IsMoving(1), kWaitMs);
        QVERIFY(!desk.station.Ledger().AnyOwed());
    }

    // Enter held on a focused motion key repeats as presses Qt does not flag: one motion and one
    // stop all the same.
    void enter_held_on_a_key_is_one_press() {
        Desk desk(Line::Pty);
        QVERIFY(desk.Ready());
        int frames = 0;
        QObject::connect(&desk.cameras->Bus(), &CameraBus::FrameApplied, [&] { ++frames; });
        QStringList sent;
        desk.station.WatchWire([&](const WireEvent& event) {
            if (event.direction == WireDirection::Sent) {
                sent << FrameToHex(event.frame);
            }
        });
        IconButton* left = desk.Key(keypad_ids::kLeft);
        left->setFocus();
        for (int repeat = 0; repeat < 150; ++repeat) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, {}, 36, 0, 0);
            QApplication::sendEvent(left, &press);
            QTest::qWait(repeat == 0 ? 0 : 33);
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, {}, 36, 0, 0);
        QApplication::sendEvent(left, &release);
        QVERIFY2(desk.AllStill(), qPrintable(desk.Report()));
        QTest::qWait(100);
        // Pan left at 0x1F and the stop (Pelco D Protocol Manual, Pelco TF-0002, summed by
        // hand).
        QCOMPARE(sent, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
        QCOMPARE(frames, 2);
    }

    // The adapter goes away while a key is held and the key is let go meanwhile: the stop is
    // owed, and it is the first thing sent when the device is back.
    void stop_refused_while_the_adapter_is_away_goes_out_when_it_is_back() {
        PtyPair pty;
        QVERIFY(pty.Start());
        RecordedStation recorded;
        Station& station = recorded.station;
        UseSerialAlone(station, pty.LinkEnd());
        QStringList wire;
        station.WatchWire([&](const WireEvent& event) {
            wire << (event.direction == WireDirection::Note
                         ? event.note
                         : FrameToHex(event.frame) + (event.delivered ? "" : " refused"));
        });
        station.OpenLinks();
        QVERIFY(station.SerialIsOpen());

        station.Move(Motion::Left);
        pty.KillFromAnyThread();
        QVERIFY(pty.WaitUntilGone());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialState().IsAway(), kWaitMs);
        station.Stop();
        QVERIFY(station.CameraIsMoving());

        QVERIFY(pty.Start());
        QTRY_VERIFY_WITH_TIMEOUT(!station.CameraIsMoving(), kWaitMs);
        // Pelco D Protocol Manual (Pelco TF-0002): pan left at 0x1F, then the stop, summed by
        // hand.
        QCOMPARE(wire.filter(QRegularExpression("^FF|owed")),
                 QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01 refused",
                              "FF 01 00 00 00 00 01", "owed stop sent to camera 1"}));
    }
};

QTEST_MAIN(TestNoCameraLeftMoving)
#include "test_no_camera_left_moving.moc"
