// The demo's presets you can see: every Pelco and VISCA camera of the demonstration serves its
// view as its snapshot at the address its row names, and a preset stored on one (camera 1, a
// Pelco-D dome on the demo's pseudo-terminal) gets a picture that is the camera's own snapshot at
// that moment; an ONVIF camera's row names none, and its preset's picture comes from the address
// the camera gives for GetSnapshotUri.
#include <QSignalSpy>
#include <QTest>

#include "application.h"
#include "demo.h"
#include "support/http_get.h"
#include "support/picture_compare.h"

namespace {

QImage Picture(const QString& url) {
    return QImage::fromData(HttpGet(url).body, "JPG");
}

}  // namespace

class TestDemoPictures : public QObject {
    Q_OBJECT

private slots:
    void every_camera_serves_its_view_and_a_stored_preset_gets_it() {
        Demo demo;
        QVERIFY2(demo.Error().isEmpty(), qPrintable(demo.Error()));
        Application talvero(
            demo.Store(), [&demo](Settings& settings) { demo.Configure(settings); },
            &demo.Credentials());
        Station& station = talvero.GetStation();
        QCOMPARE(station.settings.CameraRows.size(), std::size_t{10});
        for (const auto& [camera, row] : station.settings.CameraRows) {
            if (row.protocol != Protocol::Onvif) {
                QVERIFY2(Picture(row.snapshot).size() == QSize(640, 360), qPrintable(row.snapshot));
            }
        }
        station.OpenLinks();
        station.SelectDevice(1);
        QSignalSpy taken(&talvero.PresetPictureSource(), &PresetPictureTaker::PictureTaken);
        station.Commands().SendSetPresetNumber(2);
        QVERIFY(taken.wait(5000));
        const QString path = talvero.PresetPictureSource().Pictures().PathOf(1, 2);
        QVERIFY(DifferingShare(QImage(path), Picture(station.settings.CameraRows[1].snapshot)) <
                0.01);

        QSignalSpy failed(&talvero.PresetPictureSource(), &PresetPictureTaker::PictureFailed);
        station.SelectDevice(9);
        station.Commands().SendSetPresetNumber(3);
        QVERIFY2(taken.wait(5000),
                 qPrintable(failed.isEmpty() ? QString() : failed.last().value(2).toString()));
        QCOMPARE(taken.last().value(0).toInt(), 9);
        QCOMPARE(QImage(talvero.PresetPictureSource().Pictures().PathOf(9, 3)).size(),
                 QSize(640, 360));
    }
};

QTEST_MAIN(TestDemoPictures)
#include "test_demo_pictures.moc"
