// On air: the guard's rules by table, then the station end to end over real UDP on loopback: a
// switcher's tally refusing a recall and a move on the program camera and letting them through on
// preview, the modifier and the second press, an index for no camera, follow-preview, and the
// drive ramps (speeds rising over the ramp, a soft stop ending in the stop within the ramp time,
// hard stops at once, and no step after a stop).
#include <QTest>

#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recorded_station.h"
#include "tally/later_queue.h"

Q_DECLARE_METATYPE(CameraCommand)
Q_DECLARE_METATYPE(TallySettings::Guard)
Q_DECLARE_METATYPE(Tally)

namespace {

using Guard = TallySettings::Guard;
using ms = std::chrono::milliseconds;

const PresetCommand kRecall3{PresetCommand::Action::Recall, 3};
const Drive kLeft = DriveFor(Motion::Left, KeypadSpeed(100));

// Pelco-D frames from the published command table, address 1: sync, address, command 1 and 2,
// pan and tilt speed, checksum of bytes 2-6.
const char* const kGoToPreset3 = "FF 01 00 07 00 03 0B";
const char* const kStop = "FF 01 00 00 00 00 01";

// A station driving Pelco-D cameras 1-64 over UDP to a listener on loopback, paced by the test.
struct OnAir {
    OnAir() {
        camera.Bind(QStringLiteral("127.0.0.1"), port);
        station.settings.FlagLan = 1;
        station.settings.FlagCom = 0;
        RouteToLoopback(station, port);
        station.OpenLinks(LinkUse::SendOnly);
        station.PaceCameraAnswers(later.After(), later.Now());
        TallySettings tally;
        tally.guard = Guard::Warn;
        station.UseTallySettings(tally);
    }
    // The frames the camera heard since the last call, but the keypad's questions where it
    // points (Pelco-D's query commands 51, 53 and 55).
    QStringList Heard() {
        QStringList frames;
        const QList<QByteArray>& all = camera.Received();
        for (qsizetype i = seen; i < all.size(); ++i) {
            const bool query =
                all[i].size() == 7 && (all[i][3] == 0x51 || all[i][3] == 0x53 || all[i][3] == 0x55);
            if (!query) {
                frames << QString::fromLatin1(all[i].toHex(' ').toUpper());
            }
        }
        seen = all.size();
        return frames;
    }
    void Tally(int index, ::Tally tally) { station.HearTally({{index, false, tally, {}}}); }

    UdpListener camera;
    const quint16 port = FreeUdpPort();
    qsizetype seen = 0;
    LaterQueue later;
    RecordedStation recorded;
    Station& station = recorded.station;
};

// The pan speed byte of a Pelco-D drive frame.
int PanSpeedOf(const QString& frame) {
    return frame.split(u' ').value(4).toInt(nullptr, 16);
}

}  // namespace

class TestOnAir : public QObject {
    Q_OBJECT

private slots:
    void guard_rules_data() {
        QTest::addColumn<Guard>("mode");
        QTest::addColumn<Tally>("tally");
        QTest::addColumn<CameraCommand>("command");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("deliberate");
        QTest::addColumn<bool>("allowed");
        const CameraCommand recall = kRecall3;
        const CameraCommand left = kLeft;
        const CameraCommand stop = Drive{};
        const CameraCommand store = PresetCommand{PresetCommand::Action::Store, 3};
        const CameraCommand scan = PatternCommand{PatternCommand::Kind::Scan, 1};
        QTest::newRow("warn: recall on program")
            << Guard::Warn << Tally::Program << recall << false << false << false;
        QTest::newRow("warn: recall on preview")
            << Guard::Warn << Tally::Preview << recall << false << false << true;
        QTest::newRow("warn: move on program")
            << Guard::Warn << Tally::Program << left << false << false << false;
        QTest::newRow("warn: move with the modifier")
            << Guard::Warn << Tally::Program << left << false << true << true;
        QTest::newRow("warn: recall with the modifier")
            << Guard::Warn << Tally::Program << recall << false << true << true;
        QTest::newRow("warn: a move that began before")
            << Guard::Warn << Tally::Program << left << true << false << true;
        QTest::newRow("warn: a scan moves")
            << Guard::Warn << Tally::Program << scan << false << false << false;
        QTest::newRow("warn: a store does not")
            << Guard::Warn << Tally::Program << store << false << false << true;
        QTest::newRow("block: even deliberate")
            << Guard::Block << Tally::Program << recall << false << true << false;
        QTest::newRow("block: the stop always")
            << Guard::Block << Tally::Program << stop << true << false << true;
        QTest::newRow("block: a camera off air")
            << Guard::Block << Tally::None << left << false << false << true;
        QTest::newRow("off") << Guard::Off << Tally::Program << left << false << false << true;
    }
    void guard_rules() {
        QFETCH(Guard, mode);
        QFETCH(Tally, tally);
        QFETCH(CameraCommand, command);
        QFETCH(bool, moving);
        QFETCH(bool, deliberate);
        QFETCH(bool, allowed);
        OnAirGuard guard;
        guard.SetMode(mode);
        const OnAirGuard::Answer answer =
            guard.Ask(2, command, tally, moving, deliberate, OnAirGuard::Clock::now());
        QCOMPARE(answer.allowed, allowed);
        QCOMPARE(answer.reason.isEmpty(), allowed);
    }

    // The second press counts within a second, for the same camera and preset only.
    void guard_second_press() {
        OnAirGuard guard;
        const auto start = OnAirGuard::Clock::time_point{} + std::chrono::hours{1};
        const auto ask = [&](int camera, int preset, ms after) {
            return guard
                .Ask(camera, PresetCommand{PresetCommand::Action::Recall, preset}, Tally::Program,
                     false, false, start + after)
                .allowed;
        };
        QVERIFY(!ask(2, 3, ms{0}));
        QVERIFY(ask(2, 3, ms{900}));
        QVERIFY(!ask(2, 3, ms{1000}));  // the press that went was no first press
        QVERIFY(!ask(2, 3, ms{2001}));  // too late for the one before
        QVERIFY(!ask(2, 4, ms{2100}));  // another preset starts again
        QVERIFY(!ask(5, 4, ms{2200}));  // and so does another camera
        QVERIFY(ask(5, 4, ms{2300}));
    }

    void recall_on_program_refused_and_on_preview_sent() {
        OnAir f;
        f.Tally(1, Tally::Program);
        f.station.SendTo(1, kRecall3);
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, f.port));
        QTest::qWait(0);
        QCOMPARE(f.Heard(), QStringList{QString::fromLatin1(kEndMarker.toHex(' ').toUpper())});
        QVERIFY2(f.recorded.messages_log.events.contains(
                     "warning: Not sent: camera 1 is on air: press preset 3 again within a second "
                     "to recall it"),
                 qPrintable(f.recorded.messages_log.events.join('\n')));
        // The second press within the second goes.
        f.station.SendTo(1, kRecall3);
        QCOMPARE(f.Heard(), QStringList{kGoToPreset3});
        f.Tally(1, Tally::Preview);
        f.station.SendTo(1, kRecall3);
        QCOMPARE(f.Heard(), QStringList{kGoToPreset3});
    }

    void a_move_on_program_goes_while_the_modifier_is_held() {
        OnAir f;
        f.Tally(1, Tally::Program);
        f.station.Move(Motion::Left);
        QVERIFY(!f.station.CameraIsMoving());
        f.station.HoldModifier(true);
        f.station.Move(Motion::Left);
        QCOMPARE(f.Heard().size(), 1);
        QVERIFY(f.station.CameraIsMoving());
        // Let go of the modifier: the move on air ends.
        f.station.HoldModifier(false);
        QCOMPARE(f.Heard(), QStringList{kStop});
        QVERIFY(!f.station.CameraIsMoving());
    }

    // Tally for a source that is no camera changes nothing and is noted once; a row's own index
    // names its camera, and the camera's number then no longer does.
    void tally_indexes() {
        OnAir f;
        Settings settings = f.station.settings;
        settings.CameraRows[3] = {
            Protocol::PelcoD, TransportKind::Udp, {QStringLiteral("127.0.0.1"), f.port, {}}};
        settings.CameraRows[3].tally = 40;
        f.station.UseSettings(settings);
        QStringList notes;
        f.station.WatchWire([&notes](const WireEvent& event) {
            if (event.direction == WireDirection::Note) {
                notes << event.note;
            }
        });
        f.Tally(900, Tally::Program);
        f.Tally(900, Tally::Preview);
        f.Tally(40, Tally::Program);
        f.Tally(3, Tally::Preview);
        QCOMPARE(f.station.TallyOf(3), Tally::Program);
        // Index 40 is camera 3's by its row, and camera 40's by its number.
        QCOMPARE(notes, QStringList({"tally index 900 names no camera: it is left out",
                                     "camera 40: program", "camera 3: program",
                                     "tally index 3 names no camera: it is left out"}));
        QVERIFY(!f.station.SetTally(300, Tally::Program));
        QVERIFY(f.station.Ledger().Moving().empty());
    }

    // The keypad follows the switcher's preview: the camera it leaves gets its stop first.
    void follow_preview_picks_the_camera_and_stops_the_one_left() {
        OnAir f;
        TallySettings tally = f.station.TallySettingsInUse();
        tally.follow_preview = true;
        f.station.UseTallySettings(tally);
        std::vector<int> picked;
        f.station.TellChanges([&picked](const StationChange& change) {
            if (change.kind == StationChange::Kind::CameraPicked) {
                picked.push_back(change.camera);
            }
        });
        f.station.Move(Motion::Left);
        QCOMPARE(f.Heard().size(), 1);
        f.Tally(4, Tally::Preview);
        QCOMPARE(int{f.station.keypad.current_address}, 4);
        QCOMPARE(picked, std::vector{4});
        QCOMPARE(f.Heard(), QStringList{kStop});
        f.Tally(5, Tally::Program);  // program alone picks nothing
        QCOMPARE(int{f.station.keypad.current_address}, 4);
    }

    // A ramp of 200 ms: five steps 40 ms apart, the pan speed rising to the top (0x3F); the
    // release eases down the same way and ends in the stop frame within the ramp time.
    void soft_start_and_stop() {
        OnAir f;
        SpeedSettings speeds;
        speeds.ramp_ms = 200;
        f.station.UseSpeedSettings(speeds);
        f.station.SendTo(1, kLeft);
        QStringList up;
        for (int step = 0; step < 5; ++step) {
            up << f.Heard();
            f.later.Advance(DriveRamp::kStep);
        }
        up << f.Heard();
        QCOMPARE(up.size(), 5);
        std::vector<int> speeds_up;
        for (const QString& frame : up) {
            speeds_up.push_back(PanSpeedOf(frame));
        }
        QVERIFY2(std::is_sorted(speeds_up.begin(), speeds_up.end()) &&
                     speeds_up.front() < speeds_up.back() && speeds_up.back() == 0x3F,
                 qPrintable(up.join(" | ")));
        f.station.SendTo(1, Drive{});
        QStringList down;
        for (int step = 0; step < 5; ++step) {
            down << f.Heard();
            f.later.Advance(DriveRamp::kStep);
        }
        down << f.Heard();
        QCOMPARE(down.size(), 5);
        QCOMPARE(down.last(), QString::fromLatin1(kStop));
        QVERIFY(PanSpeedOf(down.first()) < 0x3F);
        QVERIFY(!f.station.Ledger().IsMoving(1));
        // Nothing after the stop.
        f.later.Advance(ms{1000});
        QTest::qWait(0);
        QCOMPARE(f.Heard(), QStringList{});
    }

    // With HardStop the release stops at once; a stop at once in the middle of a soft stop (a
    // dead-man, a camera change) ends it with the stop and no later step.
    void hard_stops() {
        OnAir f;
        SpeedSettings speeds;
        speeds.ramp_ms = 400;
        speeds.hard_stop = true;
        f.station.UseSpeedSettings(speeds);
        f.station.SendTo(1, kLeft);
        f.later.Advance(ms{400});
        QTest::qWait(0);
        f.Heard();
        f.station.SendTo(1, Drive{});
        QCOMPARE(f.Heard(), QStringList{kStop});

        speeds.hard_stop = false;
        f.station.UseSpeedSettings(speeds);
        f.station.SendTo(1, kLeft);
        f.later.Advance(ms{400});
        f.station.SendTo(1, Drive{});
        f.later.Advance(DriveRamp::kStep);
        QTest::qWait(0);
        f.Heard();
        f.station.StopAtOnce(1);
        QCOMPARE(f.Heard(), QStringList{kStop});
        f.later.Advance(ms{1000});
        QTest::qWait(0);
        QCOMPARE(f.Heard(), QStringList{});
        QVERIFY(!f.station.Ledger().IsMoving(1));
    }
};

QTEST_GUILESS_MAIN(TestOnAir)
#include "test_on_air.moc"
