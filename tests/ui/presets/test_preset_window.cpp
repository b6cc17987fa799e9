// Presets you can see, offscreen, over a virtual Pelco-D dome on loopback UDP that serves its view
// as its snapshot: the picture a store takes is the camera's view at that moment and shows on its
// preset's tile; a click recalls through the station (the on-air guard applies) and the preset
// in place is marked until the camera moves; names show beside the extended window's keys and on
// the tiles; a snapshot address that never answers or serves 50 MB holds nothing up, and is told.
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "extended/extended_window.h"
#include "presets/preset_names_panel.h"
#include "presets/preset_picture_taker.h"
#include "presets/preset_thumbnail.h"
#include "presets/preset_window.h"
#include "settings/preset_names.h"
#include "snapshot_server.h"
#include "support/http_get.h"
#include "support/http_responder.h"
#include "support/loopback_udp.h"
#include "support/picture_compare.h"
#include "support/recorded_station.h"
#include "virtual_cameras.h"

using namespace std::chrono_literals;

namespace {

CameraOptions DomeOnLoopback(quint16 port) {
    CameraOptions options;
    options.line = CameraOptions::Line::Udp;
    options.udp_address = QHostAddress::LocalHost;
    options.udp_port = port;
    options.addresses = QStringLiteral("1");
    options.protocol.protocols = Protocols::Only(Protocol::PelcoD);
    return options;
}

// Camera 1 is the dome, its row's snapshot address its own unless another is given; the preset
// window and the extended window show its presets.
struct PresetDesk {
    explicit PresetDesk(const QString& snapshot = {},
                        std::chrono::milliseconds longest = SnapshotFetcher::kLongest)
        : taker(station, pictures, longest) {
        snapshots.Listen(QHostAddress::LocalHost, 0);
        Settings settings = DefaultSettings();
        settings.FlagCom = 0;
        settings.FlagLan = 0;
        settings.IPPort = FreeUdpPort();
        settings.StringNum.fill(QString());
        CameraRow dome(Protocol::PelcoD, TransportKind::Udp,
                       {QStringLiteral("127.0.0.1"), camera_port, {}});
        dome.snapshot = snapshot.isEmpty() ? snapshots.UrlFor(1) : snapshot;
        settings.CameraRows[1] = dome;
        settings.CameraRows[2] = dome;
        station.keypad.current_address = 1;
        station.UseSettings(settings);
        station.OpenLinks(LinkUse::SendOnly);
        extended.ShowPresetNames(names);
        window.show();
    }
    const CameraModel& Dome() {
        cameras.Bus().Tick();
        return *cameras.Bus().Camera(1);
    }
    // The camera's own snapshot now, as its address serves it.
    QImage Snapshot() { return QImage::fromData(HttpGet(snapshots.UrlFor(1)).body, "JPG"); }
    // Turns the camera with the drive until it says it is there, then stops it.
    bool Turn(Motion motion, const std::function<bool(const CameraPose&)>& there) {
        station.SendTo(1, DriveFor(motion, KeypadSpeed(100)));
        const bool reached = QTest::qWaitFor([&] { return there(Dome().Pose()); }, 5000);
        station.SendTo(1, Drive{});
        return reached && QTest::qWaitFor([&] { return Dome().Moving() == "none"; }, 5000);
    }
    QStringList Heard() const { return heard; }

    QTemporaryDir dir;
    quint16 camera_port = FreeUdpPort();
    VirtualCameras cameras{DomeOnLoopback(camera_port)};
    SnapshotServer snapshots{cameras.Bus()};
    RecordedStation recorded;
    Station& station = recorded.station;
    PresetNames names;
    PresetPictures pictures{dir.filePath(QStringLiteral("Talvero-presets"))};
    PresetPictureTaker taker;
    PresetWindow window{station, names, taker};
    ExtendedWindow extended{station};
    QStringList heard = [this] {
        QObject::connect(&cameras.Bus(), &CameraBus::FrameApplied,
                         [this](int, const WireFrame& frame) {
                             heard << CodecFor(frame.GetProtocol()).Describe(frame, 0);
                         });
        return QStringList{};
    }();
};

}  // namespace

class TestPresetWindow : public QObject {
    Q_OBJECT

private slots:
    void the_picture_is_the_cameras_view_as_the_preset_was_stored() {
        PresetDesk d;
        QVERIFY(d.cameras.Error().isEmpty());
        QVERIFY(d.Turn(Motion::Right, [](const CameraPose& pose) { return pose.pan > 20.0; }));
        QSignalSpy taken(&d.taker, &PresetPictureTaker::PictureTaken);
        d.station.Commands().SendSetPresetNumber(2);
        QVERIFY(taken.wait(5000));
        QCOMPARE(taken.first(), (QVariantList{1, 2}));
        const QImage stored(d.pictures.PathOf(1, 2));
        QCOMPARE(stored.size(), QSize(640, 360));
        QVERIFY(DifferingShare(stored, d.Snapshot()) < 0.01);
        const QImage shown = d.window.Tile(2)->icon().pixmap(kThumbnailSize).toImage();
        QVERIFY(DifferingShare(shown, PresetThumbnail(d.pictures.PathOf(1, 2)).toImage()) < 0.01);

        QVERIFY(d.Turn(Motion::Left, [](const CameraPose& pose) { return pose.pan < 10.0; }));
        QVERIFY(DifferingShare(stored, d.Snapshot()) > 0.1);
        QVERIFY(!d.window.MarkedPreset());
        QTest::mouseClick(d.window.Tile(2), Qt::LeftButton);
        QTRY_VERIFY(d.heard.contains(QStringLiteral("address 1: go to preset 2")));
        QCOMPARE(d.window.MarkedPreset(), std::optional<int>(2));
        QVERIFY(d.window.Tile(2)->styleSheet().contains(QLatin1String("border")));
        QTRY_VERIFY_WITH_TIMEOUT(
            d.Dome().Mode() == CameraMode::Idle && DifferingShare(stored, d.Snapshot()) < 0.01,
            5000);
        // A move ends the mark.
        d.station.SendTo(1, DriveFor(Motion::Up, KeypadSpeed(50)));
        QVERIFY(!d.window.MarkedPreset());
        QVERIFY(d.window.Tile(2)->styleSheet().isEmpty());
        d.station.SendTo(1, Drive{});
    }

    // On program with the guard at "warn", the first click is refused with the reason and the
    // second within a second recalls.
    void a_click_on_the_camera_on_air_is_guarded() {
        PresetDesk d;
        TallySettings tally;
        tally.guard = TallySettings::Guard::Warn;
        d.station.UseTallySettings(tally);
        d.station.HearTally({{1, false, Tally::Program, {}}});
        QTest::mouseClick(d.window.Tile(3), Qt::LeftButton);
        QVERIFY2(d.recorded.messages_log.events.filter("camera 1 is on air").size() == 1,
                 qPrintable(d.recorded.messages_log.events.join('\n')));
        QTest::qWait(50);
        QVERIFY(d.heard.filter("go to preset").isEmpty());
        QTest::mouseClick(d.window.Tile(3), Qt::LeftButton);
        QTRY_VERIFY(d.heard.contains(QStringLiteral("address 1: go to preset 3")));
    }

    void names_show_beside_the_keys_and_on_the_pictures() {
        PresetDesk d;
        QVERIFY(
            !d.names.Set(1, {{2, QStringLiteral("Altar")}, {20, QStringLiteral("Organ loft")}}));
        const PresetNamesPanel& panel = *d.extended.NamesPanel();
        QCOMPARE(panel.LineText(2), QStringLiteral(" 2  Altar"));
        QCOMPARE(panel.LineText(3), QStringLiteral(" 3  "));
        QCOMPARE(d.window.Tile(2)->text(), QStringLiteral("2  Altar"));
        QCOMPARE(d.window.Tile(20)->text(), QStringLiteral("20  Organ loft"));
        QVERIFY(d.window.Tile(17) == nullptr);
        // The window grows by the names and keeps its keys where they were.
        QVERIFY(d.extended.width() > panel.width());
        QCOMPARE(panel.x() + panel.width(), d.extended.width());

        // A line picks its preset as its key does.
        auto* line = panel.findChildren<QPushButton*>().at(4);
        QTest::mouseClick(line, Qt::LeftButton);
        QCOMPARE(d.station.keypad.preset_number, 5);

        QVERIFY(!d.names.Name(1, 2, QString()));
        QCOMPARE(d.window.Tile(2)->text(), QStringLiteral("2"));
        QCOMPARE(panel.LineText(2), QStringLiteral(" 2  "));
        d.station.SelectDevice(2);
        d.window.Refresh();
        QCOMPARE(d.window.ShownCamera(), 2);
        QVERIFY(d.window.Tile(20) == nullptr);
    }

    // A snapshot address that never answers, offers 50 MB or streams 50 MB: the window's thread
    // drives the camera meanwhile, the operator is told why there is no picture, and the
    // preset's tile shows none.
    void a_snapshot_that_hangs_or_floods_holds_nothing_up_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("told");
        QTest::newRow("never answers") << int(HttpResponder::Way::Silence)
                                       << "No picture for camera 1, preset 4: no picture within "
                                          "0.5 s";
        QTest::newRow("offers 50 MB")
            << int(HttpResponder::Way::FiftyMegabytes)
            << "No picture for camera 1, preset 4: the camera offers 52428800 bytes, more than a "
               "picture's 8 MiB";
        QTest::newRow("streams 50 MB") << int(HttpResponder::Way::FiftyMegabytesUndeclared)
                                       << "No picture for camera 1, preset 4: the picture is over "
                                          "8 MiB";
    }
    void a_snapshot_that_hangs_or_floods_holds_nothing_up() {
        QFETCH(int, way);
        QFETCH(QString, told);
        HttpResponder camera(static_cast<HttpResponder::Way>(way));
        PresetDesk d(camera.Url(), 500ms);
        d.station.Commands().SendSetPresetNumber(4);
        d.station.SendTo(1, DriveFor(Motion::Right, KeypadSpeed(100)));
        d.station.SendTo(1, Drive{});
        QTRY_COMPARE(d.heard,
                     (QStringList{"address 1: set preset 4", "address 1: pan right, pan speed 63",
                                  "address 1: stop"}));
        QTRY_VERIFY_WITH_TIMEOUT(!d.recorded.messages_log.events.filter(told).isEmpty(), 5000);
        QCOMPARE(d.recorded.messages_log.events.filter("No picture").size(), 1);
        QVERIFY(!d.pictures.Has(1, 4));
        QCOMPARE(camera.Requests(), 1);
    }
};

QTEST_MAIN(TestPresetWindow)
#include "test_preset_window.moc"
