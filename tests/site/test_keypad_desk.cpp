// The keypad as a desk of a site, offscreen, against real processes: the broker with users and
// access rules, talvero-site owning four virtual Pelco-D cameras, other desks as talvero-cli.
// The keypad's keys, its commands and a gamepad's drive reach the cameras only through the site,
// what the site refuses or takes over is shown at the device field, and the record of the whole
// run has no camera with two holders.
#include <QLineEdit>
#include <QRegularExpression>

#include "application.h"
#include "desk_settings.h"
#include "keypad/keypad_ids.h"
#include "site_desk.h"
#include "support/keypad_desk.h"
#include "support/site_rig.h"
#include "widgets/icon_button.h"

namespace {

using namespace keypad_ids;

// The keypad of the broker user given, set up as the operator sets it up: the "Site" group and
// the password's own file beside its settings.
struct DeskKeypad : KeypadDesk {
    DeskKeypad(SiteRig& rig, const QString& user) {
        store.SaveSiteDeskSettings({true, rig.Broker().Url(), kSite, {}, user, {}});
        WriteSecretFile(DeskPasswordPath(store.Folder()), user + QStringLiteral("-secret"));
        const auto options =
            DeskOptionsFrom(store.LoadSiteDeskSettings(), DeskPasswordPath(store.Folder()));
        problem = std::holds_alternative<QString>(options) ? std::get<QString>(options) : QString();
        if (!problem.isEmpty()) {
            return;
        }
        desk = std::make_unique<SiteDesk>(station, std::get<DeskOptions>(options));
        station.PaceCameraAnswers();
        OpenKeypad(false);
        keypad->SetDeviceNotice([this](int camera) { return desk->DeviceNotice(camera); });
        QObject::connect(desk.get(), &SiteDesk::NoticeChanged, keypad.get(),
                         &KeypadWindow::RefreshDeviceField);
        desk->Start();
    }
    ~DeskKeypad() {
        // As the application ends: the stops, then the goodbye.
        if (desk) {
            station.StopEveryCamera();
            desk->Leave();
        }
    }

    // Connected, the site online and its four cameras known.
    bool Ready() {
        return desk && QTest::qWaitFor([this] {
                   return desk->Link().SiteOnline() == true &&
                          station.Cameras().CamerasWithRoutes().size() == 4;
               });
    }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }
    QLineEdit* DeviceField() { return FindControl<QLineEdit>(*keypad, kDeviceNumber); }
    bool DeviceSays(const QString& text) {
        return QTest::qWaitFor([&] {
            return DeviceField()->toolTip() == text && !DeviceField()->styleSheet().isEmpty();
        });
    }

    QString problem;
    std::unique_ptr<SiteDesk> desk;
};

}  // namespace

class TestKeypadDesk : public QObject {
    Q_OBJECT

private slots:
    // A held key goes on moving the camera past its lease (renewed, one frame), its release
    // stops it; a preset and a gamepad's drive go the same way; the monitor sees each intent;
    // nothing goes out on the keypad's own links.
    void keys_commands_and_drives_reach_the_camera_through_the_site() {
        SiteRig rig;
        QVERIFY(rig.Start());
        DeskKeypad alpha(rig, QStringLiteral("alpha"));
        QVERIFY2(alpha.problem.isEmpty(), qPrintable(alpha.problem));
        QStringList notes;
        alpha.station.WatchWire([&notes](const WireEvent& event) {
            if (event.direction == WireDirection::Note) {
                notes << event.link + QStringLiteral(": ") + event.note;
            }
        });
        QVERIFY(alpha.Ready());
        QCOMPARE(alpha.station.Cameras().RouteFor(1).transport, TransportKind::Site);

        QTest::mousePress(alpha.Key(kRight), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(1, "pan right"));
        const qsizetype moving = rig.Heard(1);
        QTest::qWait(static_cast<int>(2 * kLeaseMs + kLeaseMs / 2));
        QVERIFY(alpha.desk->Transport().Holds(1));
        QCOMPARE(rig.Heard(1), moving);
        QVERIFY(alpha.station.CameraIsMoving());
        QTest::mouseRelease(alpha.Key(kRight), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(1, "stop", moving));
        QVERIFY(QTest::qWaitFor([&] { return !alpha.station.CameraIsMoving(); }));

        alpha.station.Commands().SendGoToPresetNumber(3);
        QVERIFY(rig.FrameFrom(1, "go to preset 3", moving));
        Drive stick;
        stick.tilt = Speed(-1, 2);
        alpha.station.SendDrive(stick);
        QVERIFY(rig.FrameFrom(1, "tilt down", moving));
        const qsizetype tilted = rig.Heard(1);
        alpha.station.SendDrive(Drive{});
        QVERIFY(rig.FrameFrom(1, "stop", tilted));
        QVERIFY2(
            notes.filter(QRegularExpression("^site hall: camera 1: motion pan \\+\\d+%$")).size() ==
                1,
            qPrintable(notes.join('\n')));
        QVERIFY(notes.contains("site hall: camera 1: preset recall 3"));
        QVERIFY(notes.contains("site hall: camera 1: motion tilt -50%"));
        QVERIFY(alpha.DeviceField()->toolTip().isEmpty());
        QVERIFY(alpha.Frames().isEmpty());
        rig.Finish();
    }

    // Another desk of equal priority holds the camera: the press is refused, shown at the device
    // field, moves nothing and leaves nothing counted as moving (no stop owed, no notice).
    void camera_of_another_desk_is_refused_at_the_device_field() {
        SiteRig rig;
        QVERIFY(rig.Start());
        Program& bravo = rig.Desk("bravo", {"hold", "1", "left"});
        QVERIFY(rig.FrameFrom(1, "pan left"));
        DeskKeypad alpha(rig, QStringLiteral("alpha"));
        QVERIFY(alpha.Ready());
        const qsizetype moving = rig.Heard(1);
        QTest::mousePress(alpha.Key(kUp), Qt::LeftButton);
        QVERIFY(alpha.DeviceSays("Camera 1 is controlled by bravo"));
        QVERIFY(QTest::qWaitFor([&] { return !alpha.station.CameraIsMoving(); }));
        QTest::mouseRelease(alpha.Key(kUp), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(rig.Heard(1), moving);
        QVERIFY(!alpha.station.Ledger().AnyOwed());
        QVERIFY2(alpha.log.events.isEmpty(), qPrintable(alpha.log.events.join('\n')));
        // A camera of nobody's is the keypad's at its first press.
        alpha.station.SelectDevice(2);
        alpha.keypad->ShowCurrentDevice();
        QTest::mousePress(alpha.Key(kUp), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(2, "tilt up"));
        QTest::mouseRelease(alpha.Key(kUp), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(2, "stop"));
        QVERIFY(alpha.DeviceField()->toolTip().isEmpty());
        bravo.Signal(SIGTERM);
        QCOMPARE(bravo.Finish(), 0);
        rig.Finish();
    }

    // A desk of higher priority takes the camera over while the keypad holds a key: the held
    // motion is stopped before the other desk's goes out, the keypad says who took it and counts
    // nothing as moving, and its release sends nothing more.
    void taken_over_the_held_motion_stops_first_and_the_desk_is_told_by_whom() {
        SiteRig rig;
        QVERIFY(rig.Start());
        DeskKeypad alpha(rig, QStringLiteral("alpha"));
        QVERIFY(alpha.Ready());
        QTest::mousePress(alpha.Key(kRight), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(1, "pan right"));
        const qsizetype moving = rig.Heard(1);
        QCOMPARE(rig.Run("chief", {"press", "1", "down", "--hold-ms", "400"}).first, 0);
        QVERIFY(rig.FrameFrom(1, "tilt down", moving));
        QStringList after;
        for (const Line& frame : rig.Frames(1).mid(moving)) {
            after << frame.text;
        }
        QVERIFY2(after.size() >= 2 && after[0].contains("stop") && after[1].contains("tilt down"),
                 qPrintable(after.join(" | ")));
        QVERIFY(alpha.DeviceSays("Camera 1 was taken over by chief"));
        QVERIFY(QTest::qWaitFor([&] { return !alpha.station.CameraIsMoving(); }));
        QVERIFY(!alpha.desk->Transport().Holds(1));
        QVERIFY(rig.FrameFrom(1, "stop", moving + 2));
        const qsizetype settled = rig.Heard(1);
        QTest::mouseRelease(alpha.Key(kRight), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(rig.Heard(1), settled);
        rig.Finish();
    }

    // The site's last will reaches the keypad at once, and the keypad says so; the site started
    // again, the keypad drives once more.
    void site_gone_is_said_at_once_and_back_again() {
        SiteRig rig;
        QVERIFY(rig.Start());
        DeskKeypad alpha(rig, QStringLiteral("alpha"));
        QVERIFY(alpha.Ready());
        const qint64 killed = rig.Now();
        rig.SiteProgram().Signal(SIGKILL);
        QVERIFY(alpha.DeviceSays("Site hall is not reachable"));
        qInfo("the keypad said the site was gone %lld ms after it was killed", rig.Now() - killed);
        QVERIFY(rig.StartSite());
        QVERIFY(QTest::qWaitFor([&] { return alpha.DeviceField()->toolTip().isEmpty(); }));
        QTest::mousePress(alpha.Key(kLeft), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(1, "pan left"));
        const qsizetype moving = rig.Heard(1);
        QTest::mouseRelease(alpha.Key(kLeft), Qt::LeftButton);
        QVERIFY(rig.FrameFrom(1, "stop", moving));
        rig.Finish();
    }

    // The application follows the "Site" group: on, a desk whose stations reach no link of their
    // own; on but unreadable, a desk without cameras that says why at the device field, never
    // the keypad's own links; off, the keypad's own links.
    void application_is_a_desk_as_its_site_group_says_data() {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("desk");
        QTest::addColumn<bool>("through_site");
        QTest::newRow("on") << "mqtt://127.0.0.1:1" << true << true << true;
        QTest::newRow("on, no broker") << "tcp://127.0.0.1:1" << true << false << true;
        QTest::newRow("off") << "mqtt://127.0.0.1:1" << false << false << false;
    }
    void application_is_a_desk_as_its_site_group_says() {
        QFETCH(QString, broker);
        QFETCH(bool, enabled);
        QFETCH(bool, desk);
        QFETCH(bool, through_site);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath("Talvero.conf"));
        Settings defaults;
        store.WriteDefaultSettings(defaults);
        store.SaveSiteDeskSettings({enabled, broker, kSite, QStringLiteral("desk-2"), {}, {}});
        Application application(store);
        QCOMPARE(application.Desk() != nullptr, desk);
        QCOMPARE(application.GetStation().IsDeskOfSite(), through_site);
        if (through_site) {
            // No state from the site yet: no camera at all, least of all one of the keypad's own.
            QVERIFY(!HasRoute(application.GetStation().Cameras().RouteFor(1)));
        }
    }
};

QTEST_MAIN(TestKeypadDesk)
#include "test_keypad_desk.moc"
