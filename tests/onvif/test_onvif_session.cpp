// Our ONVIF session against the virtual ONVIF camera over real HTTP on loopback, with every quirk
// the camera can copy from real ones: moves, stops, authentication, presets, AUX, position.
#include <csignal>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include "virtual_onvif_camera.h"

namespace {

constexpr int kWaitMs = 3000;

Drive Right() {
    Drive drive;
    drive.pan = Speed(1, 2);
    return drive;
}

Drive RightAndTele() {
    Drive drive = Right();
    drive.zoom = Speed(1, 2);
    return drive;
}

// What the session should have learnt of a camera with the quirks.
struct Learnt {
    bool stop_refused = false;
    bool axes_apart = false;
    bool timeout_refused = false;
    int clock_offset = 0;
};

}  // namespace

Q_DECLARE_METATYPE(OnvifQuirks)
Q_DECLARE_METATYPE(Learnt)

class TestOnvifSession : public QObject {
    Q_OBJECT

private slots:
    void held_drive_moves_the_camera_and_the_stop_stops_it_data();
    void held_drive_moves_the_camera_and_the_stop_stops_it();
    void camera_stops_after_the_client_is_killed_unless_it_ignores_timeout_data();
    void camera_stops_after_the_client_is_killed_unless_it_ignores_timeout();
    void clock_is_read_again_when_a_token_is_refused();
    void wrong_password_is_refused_and_moves_nothing();
    void slow_status_does_not_hold_back_the_stop();
    void preset_numbers_map_to_the_cameras_tokens_data();
    void preset_numbers_map_to_the_cameras_tokens();
    void aux_is_the_cameras_listed_command_and_others_are_refused();
    void position_is_in_degrees_and_focus_goes_through_imaging();
};

void TestOnvifSession::held_drive_moves_the_camera_and_the_stop_stops_it_data() {
    QTest::addColumn<OnvifQuirks>("quirks");
    QTest::addColumn<Learnt>("learnt");
    const auto with = [](auto set) {
        OnvifQuirks quirks;
        set(quirks);
        return quirks;
    };
    QTest::newRow("a camera that does it all") << OnvifQuirks{} << Learnt{};
    QTest::newRow("digest-only") << with([](OnvifQuirks& q) { q.digest_only = true; }) << Learnt{};
    QTest::newRow("wsse-only") << with([](OnvifQuirks& q) { q.wsse_only = true; }) << Learnt{};
    QTest::newRow("wsse-only, clock-off 3600") << with([](OnvifQuirks& q) {
        q.wsse_only = true;
        q.clock_off_seconds = 3600;
    }) << Learnt{false, false, false, 3600};
    QTest::newRow("wsse-only, clock-off -86400") << with([](OnvifQuirks& q) {
        q.wsse_only = true;
        q.clock_off_seconds = -86400;
    }) << Learnt{false, false, false, -86400};
    QTest::newRow("wsse-only, local-time-as-utc")
        << with([](OnvifQuirks& q) { q.wsse_only = q.local_time_as_utc = true; })
        << Learnt{false, false, false, OnvifCamera::kLocalOffsetSeconds};
    QTest::newRow("no-stop") << with([](OnvifQuirks& q) { q.no_stop = true; })
                             << Learnt{true, false, false, 0};
    QTest::newRow("no-combined-move")
        << with([](OnvifQuirks& q) { q.no_combined_move = true; }) << Learnt{false, true, false, 0};
    QTest::newRow("no-stop, no-combined-move")
        << with([](OnvifQuirks& q) { q.no_stop = q.no_combined_move = true; })
        << Learnt{true, true, false, 0};
    QTest::newRow("rejects-timeout")
        << with([](OnvifQuirks& q) { q.rejects_timeout = true; }) << Learnt{false, false, true, 0};
    QTest::newRow("whole-seconds-only")
        << with([](OnvifQuirks& q) { q.whole_seconds_only = true; }) << Learnt{};
    QTest::newRow("wrong-xaddr") << with([](OnvifQuirks& q) { q.wrong_xaddr = true; }) << Learnt{};
    QTest::newRow("ignores-timeout")
        << with([](OnvifQuirks& q) { q.ignores_timeout = true; }) << Learnt{};
}

void TestOnvifSession::held_drive_moves_the_camera_and_the_stop_stops_it() {
    QFETCH(OnvifQuirks, quirks);
    QFETCH(Learnt, learnt);
    VirtualOnvifCamera camera(quirks);
    OnvifClient client(camera.Url());

    const ExchangeResult connected = client.Connect();
    QVERIFY2(connected.IsDone(), qPrintable(ResultText(connected)));
    QVERIFY(qAbs(client.session.ClockOffset().count() - learnt.clock_offset) <= 2);
    // Every service is reached where the keypad reached the device, whatever the camera named.
    const QUrl ptz = client.session.Services().For(OnvifService::Ptz);
    QCOMPARE(ptz.host(), camera.Url().host());
    QCOMPARE(ptz.port(), camera.Url().port());
    // The first profile has no PTZ; the session drives the one that has.
    QCOMPARE(client.session.Profile().token, QStringLiteral("profile_ptz"));

    const ExchangeResult moved = client.Send(RightAndTele());
    QVERIFY2(moved.IsDone(), qPrintable(ResultText(moved)));
    QCOMPARE(camera.Moving(), QStringLiteral("right"));
    const double zoom_at_start = camera.Model().Pose().zoom;
    // Held past the move's Timeout of 1 s, the renewals keep it going.
    QTest::qWait(1500);
    QCOMPARE(camera.Moving(), QStringLiteral("right"));
    QVERIFY(camera.Model().Pose().zoom > zoom_at_start);

    const ExchangeResult stopped = client.Send(Drive{});
    QVERIFY2(stopped.IsDone(), qPrintable(ResultText(stopped)));
    QCOMPARE(camera.Moving(), QStringLiteral("none"));
    const CameraPose at_stop = camera.Model().Pose();
    QTest::qWait(200);
    QCOMPARE(camera.Model().Pose(), at_stop);

    // The snapshot address (for the snapshot views) comes through the same NAT.
    QUrl snapshot;
    const ExchangeResult asked = client.Result([&](const OnvifResultHandler& done) {
        client.session.AskSnapshotUri([&, done](const ExchangeResult& result, const QUrl& uri) {
            snapshot = uri;
            done(result);
        });
    });
    QVERIFY2(asked.IsDone(), qPrintable(ResultText(asked)));
    QCOMPARE(snapshot.host(), camera.Url().host());
    QCOMPARE(snapshot.port(), camera.Url().port());
    QCOMPARE(snapshot.path(), QStringLiteral("/snapshot/profile_ptz"));

    QCOMPARE(client.session.RefusesStop(), learnt.stop_refused);
    QCOMPARE(client.session.MovesAxesApart(), learnt.axes_apart);
    QCOMPARE(client.session.RefusesTimeout(), learnt.timeout_refused);
    QVERIFY2(client.session.LastProblem().isEmpty(), qPrintable(client.session.LastProblem()));
}

void TestOnvifSession::camera_stops_after_the_client_is_killed_unless_it_ignores_timeout_data() {
    QTest::addColumn<bool>("ignores_timeout");
    QTest::newRow("honours Timeout") << false;
    QTest::newRow("ignores-timeout") << true;
}

void TestOnvifSession::camera_stops_after_the_client_is_killed_unless_it_ignores_timeout() {
    QFETCH(bool, ignores_timeout);
    OnvifQuirks quirks;
    quirks.ignores_timeout = ignores_timeout;
    VirtualOnvifCamera camera(quirks);
    // The command-line tool holds the move, renewing it, until it is killed without a word.
    QProcess tool;
    tool.start(QStringLiteral(CLI_PROGRAM),
               {"send", "--onvif", camera.Url().toString(), "--user", kCredentials.user,
                "--password", kCredentials.password, "--hold", "60", "right"});
    QVERIFY(tool.waitForStarted(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("right"), kWaitMs);
    QTest::qWait(700);
    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    QVERIFY(tool.waitForFinished(kWaitMs));
    if (ignores_timeout) {
        // Nothing can stop it now but another client: the documented risk of such cameras.
        QTest::qWait(2500);
        QCOMPARE(camera.Moving(), QStringLiteral("right"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("none"), 2000);
    }
}

void TestOnvifSession::clock_is_read_again_when_a_token_is_refused() {
    OnvifQuirks quirks;
    quirks.wsse_only = true;
    VirtualOnvifCamera camera(quirks);
    OnvifClient client(camera.Url());
    QVERIFY(client.Connect().IsDone());
    QCOMPARE(client.session.ClockOffset().count(), 0);
    // The camera's clock jumps an hour: the next token is late by its clock, it refuses it, and
    // the session reads the clock again and signs anew.
    camera.camera.SetClockOff(3600);
    const ExchangeResult moved = client.Send(Right());
    QVERIFY2(moved.IsDone(), qPrintable(ResultText(moved)));
    QVERIFY(qAbs(client.session.ClockOffset().count() - 3600) <= 2);
    QVERIFY(client.Send(Drive{}).IsDone());
}

void TestOnvifSession::wrong_password_is_refused_and_moves_nothing() {
    VirtualOnvifCamera camera;
    OnvifClient client(camera.Url(), {kCredentials.user, QStringLiteral("wrong")});
    const ExchangeResult moved = client.Send(Right());
    QCOMPARE(moved.outcome, ExchangeResult::Outcome::Refused);
    QVERIFY2(moved.reason.contains(QLatin1String("NotAuthorized")), qPrintable(moved.reason));
    QCOMPARE(camera.Moving(), QStringLiteral("none"));
    QVERIFY(!client.session.Holding() || !client.session.IsConnected());
}

void TestOnvifSession::slow_status_does_not_hold_back_the_stop() {
    OnvifQuirks quirks;
    quirks.slow_status = true;
    VirtualOnvifCamera camera(quirks);
    OnvifClient client(camera.Url());
    QVERIFY(client.Send(Right()).IsDone());
    bool position_told = false;
    client.session.AskPosition([&](const ExchangeResult& result, const OnvifPosition&) {
        position_told = result.IsDone();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.Send(Drive{}).IsDone());
    QVERIFY2(!position_told, "the stop waited for the slow status");
    QVERIFY(clock.elapsed() < OnvifCamera::kSlowStatus.count());
    QCOMPARE(camera.Moving(), QStringLiteral("none"));
    QTRY_VERIFY_WITH_TIMEOUT(position_told, kWaitMs);
}

void TestOnvifSession::preset_numbers_map_to_the_cameras_tokens_data() {
    QTest::addColumn<bool>("needs_restart");
    QTest::newRow("presets listed at once") << false;
    QTest::newRow("presets-need-restart") << true;
}

void TestOnvifSession::preset_numbers_map_to_the_cameras_tokens() {
    QFETCH(bool, needs_restart);
    OnvifQuirks quirks;
    quirks.presets_need_restart = needs_restart;
    VirtualOnvifCamera camera(quirks);
    OnvifClient client(camera.Url());
    QVERIFY(client.Send(Right()).IsDone());
    QTest::qWait(300);
    QVERIFY(client.Send(Drive{}).IsDone());
    const CameraPose stored = camera.Model().Pose();
    QVERIFY(client.Send(PresetCommand{PresetCommand::Action::Store, 3}).IsDone());
    QVERIFY(client.Send(Right()).IsDone());
    QTest::qWait(300);
    QVERIFY(client.Send(Drive{}).IsDone());
    QVERIFY(camera.Model().Pose().pan > stored.pan + 1.0);

    // A recall at a speed of its own travels at it: at a hundredth of the top the camera is
    // still on its way long after the camera took the request.
    const double away = camera.Model().Pose().pan;
    QVERIFY(client.Send(PresetCommand{PresetCommand::Action::Recall, 3, Speed(1, 100)}).IsDone());
    QTest::qWait(100);
    QVERIFY(qAbs(camera.Model().Pose().pan - away) < 0.5 * qAbs(away - stored.pan));

    // The token kept from the store takes the camera back, listed or not.
    QVERIFY(client.Send(PresetCommand{PresetCommand::Action::Recall, 3}).IsDone());
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(camera.Model().Pose().pan - stored.pan) < 0.01, kWaitMs);

    // A keypad started anew knows the camera's presets from its list, which names them "N".
    OnvifClient fresh(camera.Url());
    const ExchangeResult recalled = fresh.Send(PresetCommand{PresetCommand::Action::Recall, 3});
    QCOMPARE(recalled.IsDone(), !needs_restart);
    if (needs_restart) {
        QCOMPARE(recalled.reason, QStringLiteral("the camera has no preset 3"));
    }

    QVERIFY(client.Send(PresetCommand{PresetCommand::Action::Clear, 3}).IsDone());
    QCOMPARE(client.Send(PresetCommand{PresetCommand::Action::Recall, 3}).reason,
             QStringLiteral("the camera has no preset 3"));
}

void TestOnvifSession::aux_is_the_cameras_listed_command_and_others_are_refused() {
    VirtualOnvifCamera camera;
    OnvifClient client(camera.Url());
    QVERIFY(client.Send(AuxCommand{true, 2}).IsDone());
    QCOMPARE(camera.Model().AuxOn(), std::vector<int>{2});
    QVERIFY(client.Send(AuxCommand{false, 2}).IsDone());
    QVERIFY(camera.Model().AuxOn().empty());

    const struct {
        CameraCommand command;
        const char* reason;
    } refused[] = {
        {AuxCommand{true, 3}, "the camera lists 2 AUX command(s), not AUX 3"},
        {MenuCommand{}, "ONVIF has no menu command"},
        {PatternCommand{}, "ONVIF has no auto scan command"},
    };
    for (const auto& [command, reason] : refused) {
        const ExchangeResult result = client.Send(command);
        QCOMPARE(result.outcome, ExchangeResult::Outcome::Refused);
        QCOMPARE(result.reason, QString::fromLatin1(reason));
    }
}

void TestOnvifSession::position_is_in_degrees_and_focus_goes_through_imaging() {
    VirtualOnvifCamera camera;
    OnvifClient client(camera.Url());
    Drive drive;
    drive.pan = Speed::Full();
    drive.tilt = Speed::Full(-1);
    drive.focus = Speed::Full();
    const double focus_at_start = camera.Model().Focus();
    QVERIFY(client.Send(drive).IsDone());
    QTest::qWait(400);
    QVERIFY(client.Send(Drive{}).IsDone());
    QVERIFY(camera.Model().Focus() > focus_at_start);
    const double focus_at_stop = camera.Model().Focus();
    QTest::qWait(100);
    QCOMPARE(camera.Model().Focus(), focus_at_stop);

    OnvifPosition position;
    const ExchangeResult asked = client.Result([&](const OnvifResultHandler& done) {
        client.session.AskPosition(
            [&, done](const ExchangeResult& result, const OnvifPosition& told) {
                position = told;
                done(result);
            });
    });
    QVERIFY2(asked.IsDone(), qPrintable(ResultText(asked)));
    // The camera's degree space says its generic -1..1 spans pan 0..360° and tilt -90..0°.
    QVERIFY(position.degrees);
    const CameraPose pose = camera.Model().Pose();
    QVERIFY2(qAbs(*position.pan - pose.pan) < 0.01, qPrintable(PositionText(position)));
    QVERIFY2(qAbs(*position.tilt + pose.tilt) < 0.01, qPrintable(PositionText(position)));
    QVERIFY(pose.tilt > 1.0);
    QVERIFY(!position.moving);
}

QTEST_MAIN(TestOnvifSession)
#include "test_onvif_session.moc"
