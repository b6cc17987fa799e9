// "Find cameras…" of the Cameras window over loopback multicast (run under
// with_loopback_multicast.sh): the virtual camera's WS-Discovery responder is listed once, and one
// click on its "Add" makes it an ONVIF row at its device service, named as it names itself.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "cameras/camera_discovery_dialog.h"
#include "cameras/cameras_window.h"
#include "onvif/discovery_responder.h"
#include "support/keypad_desk.h"

class TestFindCameras : public QObject {
    Q_OBJECT

private slots:
    void a_found_camera_becomes_a_row_in_one_click() {
        DiscoveryResponder responder(QHostAddress(QHostAddress::LocalHost), 8125);
        QCOMPARE(responder.Start(), QString());
        KeypadDesk desk;
        CamerasWindow window(desk.station, desk.store);
        window.show();
        auto* dialog = qobject_cast<CameraDiscoveryDialog*>(window.FindCameras());
        QVERIFY(dialog != nullptr);
        QTableWidget& found = dialog->Table();
        const QString url = QStringLiteral("http://127.0.0.1:8125/onvif/device_service");
        QTRY_VERIFY_WITH_TIMEOUT(!found.findItems(url, Qt::MatchExactly).isEmpty(), 5000);
        // Listed once, though it answered each of the probe's three sendings; searched again,
        // still once.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->StatusLabel().text(), QStringLiteral("1 found"), 5000);
        QTest::mouseClick(&dialog->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->SearchButton().isEnabled(), 5000);
        QCOMPARE(found.findItems(url, Qt::MatchExactly).size(), 1);

        const int line = found.findItems(url, Qt::MatchExactly).first()->row();
        auto* add = qobject_cast<QPushButton*>(found.cellWidget(line, 3));
        QVERIFY(add != nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(window.Rows().size(), std::size_t{1});
        const auto& [camera, row] = *window.Rows().begin();
        QCOMPARE(camera, 1);
        QCOMPARE(CameraRowText(row), QStringLiteral("onvif %1 name \"Talvero camera\"").arg(url));
        // Picked in the table, for its login to be typed.
        QCOMPARE(window.UrlField().text(), url);
        QVERIFY(window.UserField().isEnabled());
        QVERIFY(!add->isEnabled());
    }
};

QTEST_MAIN(TestFindCameras)
#include "test_find_cameras.moc"
