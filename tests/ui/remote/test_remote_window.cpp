// The remote control window and the keypad's mark, on the offscreen platform: a keypad over a
// settings file in a temporary folder, its remote control turned on from the window, a real
// HTTP client pressing and releasing a key through it.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

#include "keypad/keypad_ids.h"
#include "remote/remote_fixture.h"
#include "remote/remote_window.h"
#include "support/keypad_desk.h"

namespace {

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16{0};
}

// The keypad desk with the remote control wired as the application wires it.
struct RemoteDesk : KeypadDesk {
    RemoteDesk() {
        remote.Load();
        OpenKeypad(false);
        ConnectRemote(*keypad, remote);
        emit keypad->RemoteRequested();
        window = OpenedChild<RemoteWindow>(*keypad);
    }
    // The window goes with the keypad, before the remote control it shows.
    ~RemoteDesk() { keypad.reset(); }
    RemoteControl remote{station, store};
    RemoteWindow* window = nullptr;
};

}  // namespace

class TestRemoteWindow : public QObject {
    Q_OBJECT

private slots:
    // Off at first; turned on at a port typed in the window, it shows where it listens, the
    // token (copied on a click), a curl example that works, and the clients with the token
    // connected now.
    void turn_on_copy_and_see_clients() {
        RemoteDesk desk;
        RemoteWindow& window = *desk.window;
        window.ShowRaised();
        QVERIFY(!window.OnBox().isChecked());
        QVERIFY(!desk.remote.IsOn());

        const quint16 port = FreeTcpPort();
        window.PortBox().setValue(port);
        emit window.PortBox().editingFinished();
        window.OnBox().click();
        QVERIFY2(desk.remote.IsOn(), qPrintable(desk.remote.Error()));
        QCOMPARE(window.AddressLabel().text(),
                 QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
        QCOMPARE(window.TokenField().text().size(), 32);
        QVERIFY(window.CurlExample().contains(window.TokenField().text()));
        QVERIFY(window.CurlExample().contains(QStringLiteral(":%1/api/v1/press").arg(port)));
        window.CopyButton().click();
        QCOMPARE(QGuiApplication::clipboard()->text(), window.TokenField().text());

        // A connection is listed once it has made a request with the token.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        QCOMPARE(window.ClientList().count(), 0);
        client.write("GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                     window.TokenField().text().toLatin1() + "\r\n\r\n");
        QTRY_COMPARE(window.ClientList().count(), 1);
        QVERIFY(window.ClientList().item(0)->text().startsWith(QStringLiteral("127.0.0.1:")));
        client.abort();
        QTRY_COMPARE(window.ClientList().count(), 0);

        const QString old_token = window.TokenField().text();
        window.NewTokenButton().click();
        QVERIFY(window.TokenField().text() != old_token);

        window.OnBox().click();
        QVERIFY(!desk.remote.IsOn());
        // Off, so that the test never listens beyond loopback.
        window.AllInterfacesBox().click();
        QVERIFY(desk.remote.Stored().all_interfaces);
        QVERIFY(!desk.remote.IsOn());
        const QSettings raw(desk.dir.filePath("Talvero.conf"), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("RemoteControl/Port")).toInt(), int{port});
        QCOMPARE(raw.value(QStringLiteral("RemoteControl/Enabled")).toString(),
                 QStringLiteral("false"));
    }

    // While a remote client holds a key the keypad says so; the release takes the mark away.
    void the_keypad_shows_a_remote_client_driving() {
        RemoteDesk desk;
        QVERIFY(desk.listener_bound);
        QVERIFY(desk.remote.StartOnLoopback());
        QVERIFY(desk.LinksOpen());
        HttpClient http;
        const QString base = desk.remote.BaseUrl();
        QCOMPARE(http.Post(QUrl(base + "/press"), R"({"motion": "up", "hold_ms": 10000})",
                           desk.remote.Token())
                     .status,
                 200);
        QVERIFY(desk.keypad->ShowsRemoteDriving());
        QVERIFY(!desk.keypad->toolTip().isEmpty());
        // The mark is seen: above the controls, not under them.
        const QColor amber(0xF0, 0xA0, 0x00);
        const QPoint mark(desk.keypad->width() - 6, 6);
        QCOMPARE(desk.keypad->grab().toImage().pixelColor(mark), amber);
        QCOMPARE(http.Post(QUrl(base + "/release"), {}, desk.remote.Token()).status, 200);
        QVERIFY(!desk.keypad->ShowsRemoteDriving());
        QVERIFY(desk.keypad->grab().toImage().pixelColor(mark) != amber);
        QVERIFY(desk.keypad->toolTip().isEmpty());
        QVERIFY(!desk.station.CameraIsMoving());

        // A camera selected remotely shows in the keypad's number field.
        QCOMPARE(http.Post(QUrl(base + "/select"), R"({"camera": 5})", desk.remote.Token()).status,
                 200);
        QCOMPARE(FindControl<QLineEdit>(*desk.keypad, keypad_ids::kDeviceNumber)->text(),
                 QStringLiteral("5"));

        // A speed set remotely moves the slider (its top the fastest), and the keypad drives at it.
        QCOMPARE(http.Post(QUrl(base + "/speed"), R"({"speed": 30})", desk.remote.Token()).status,
                 200);
        QCOMPARE(FindControl<QSlider>(*desk.keypad, keypad_ids::kSpeedSlider)->value(), 70);
        QCOMPARE(desk.station.keypad.keypad_speed, 30);
    }

    // The names and web pages typed in the window are let in from then on, and stored.
    void names_and_pages_let_in() {
        RemoteDesk desk;
        RemoteWindow& window = *desk.window;
        window.HostNamesField().setText(QStringLiteral(" studio-pc.local , 10.0.0.5"));
        emit window.HostNamesField().editingFinished();
        window.OriginsField().setText(QStringLiteral("http://panel.local:8080"));
        emit window.OriginsField().editingFinished();
        QCOMPARE(desk.remote.Stored().host_names, (QStringList{"studio-pc.local", "10.0.0.5"}));
        QCOMPARE(desk.remote.Stored().origins, QStringList{"http://panel.local:8080"});
        const QSettings raw(desk.dir.filePath("Talvero.conf"), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("RemoteControl/HostNames")).toStringList().join(','),
                 QStringLiteral("studio-pc.local,10.0.0.5"));
    }
};

QTEST_MAIN(TestRemoteWindow)
#include "test_remote_window.moc"
