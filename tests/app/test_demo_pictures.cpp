// The demo's presets you can see: every camera of the demonstration serves its view as its
// snapshot at the address its row names, and a preset stored on one (camera 1, a Pelco-D dome on
// the demo's pseudo-terminal) gets a picture that is the camera's own snapshot at that moment.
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
        Application talvero(demo.Store(),
                            [&demo](Settings& settings) { demo.Configure(settings); });
        Station& station = talvero.GetStation();
        QCOMPARE(station.settings.CameraRows.size(), std::size_t{8});
        for (const auto& [camera, row] : station.settings.CameraRows) {
            QVERIFY2(Picture(row.snapshot).size() == QSize(640, 360), qPrintable(row.snapshot));
        }
        station.OpenLinks();
        station.SelectDevice(1);
        QSignalSpy taken(&talvero.PresetPictureSource(), &PresetPictureTaker::PictureTaken);
        station.Commands().SendSetPresetNumber(2);
        QVERIFY(taken.wait(5000));
        const QString path = talvero.PresetPictureSource().Pictures().PathOf(1, 2);
        QVERIFY(DifferingShare(QImage(path), Picture(station.settings.CameraRows[1].snapshot)) <
                0.01);
    }
};

QTEST_MAIN(TestDemoPictures)
#include "test_demo_pictures.moc"
