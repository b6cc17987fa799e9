// The Cameras window over a real settings file in a temporary folder: rows added, changed and
// removed, the reasons a row is refused, Save reaching the store and the routes (a datagram on
// loopback, an ONVIF camera over HTTP), an ONVIF camera's password kept apart from the settings
// file, Cancel reaching neither, and the configuration dialog's button.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "cameras/cameras_window.h"
#include "config/config_dialog.h"
#include "config/config_ids.h"
#include "onvif/virtual_onvif_camera.h"
#include "settings/credentials_file.h"
#include "support/keypad_desk.h"
#include "support/loopback_station.h"

namespace {

class FixedPosition final : public WindowPositionSource {
public:
    std::optional<QPoint> MainWindowPosition() const override { return QPoint(40, 50); }
};

void Retype(QLineEdit& field, const QString& text) {
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

// The editor filled in as an operator would: the protocol first, as picking it offers a port.
struct Typed {
    QString camera;
    QString protocol;
    QString host;
    QString port;  // empty: the port the window offers
    QString address;
    QString name;
    bool network = true;
};

void Fill(CamerasWindow& window, const Typed& typed) {
    Retype(window.CameraField(), typed.camera);
    window.ProtocolBox().setCurrentIndex(window.ProtocolBox().findText(typed.protocol));
    if (window.LinkBox().isEnabled()) {
        window.LinkBox().setCurrentIndex(typed.network ? 1 : 0);
    }
    if (window.HostField().isEnabled()) {
        Retype(window.HostField(), typed.host);
        if (!typed.port.isEmpty()) {
            Retype(window.PortField(), typed.port);
        }
    }
    Retype(window.AddressField(), typed.address);
    Retype(window.NameField(), typed.name);
}

CameraRow Row(const char* text) {
    return ParseCameraRow(QLatin1String(text)).value();
}

QString StoredRow(const KeypadDesk& desk, int camera) {
    const QSettings raw(desk.dir.filePath("Talvero.conf"), QSettings::IniFormat);
    return raw.value(QStringLiteral("Cameras/%1").arg(camera)).toString();
}

QByteArray StoreFile(const KeypadDesk& desk) {
    QFile file(desk.dir.filePath("Talvero.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desk whose station and store already hold rows for cameras 4 and 5.
void WithTwoRows(KeypadDesk& desk) {
    std::map<int, CameraRow> rows{{4, Row("visca serial address 2 name Lectern")},
                                  {5, Row("visca-ip udp 127.0.0.5:52381 poll off")}};
    QVERIFY(!desk.store.SaveCameraRows(rows));
    Settings settings = desk.station.settings;
    settings.CameraRows = rows;
    desk.station.UseSettings(settings);
}

// An ONVIF camera's part of the editor, as typed.
struct TypedLogin {
    QString url;
    QString user;
    QString password;
    QString pin;
};

void FillOnvif(CamerasWindow& window, const QString& camera, const TypedLogin& typed) {
    Retype(window.CameraField(), camera);
    window.ProtocolBox().setCurrentIndex(window.ProtocolBox().findText(QStringLiteral("ONVIF")));
    Retype(window.UrlField(), typed.url);
    Retype(window.UserField(), typed.user);
    Retype(window.PasswordField(), typed.password);
    Retype(window.PinField(), typed.pin);
}

QStringList TableLine(QTableWidget& table, int line) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
        cells << table.item(line, column)->text();
    }
    return cells;
}

}  // namespace

Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(TypedLogin)

class TestCamerasWindow : public QObject {
    Q_OBJECT

private slots:
    // A Pelco-D camera on a port of its own: listed as typed, stored on Save, and its next frame
    // goes to that port over real UDP on loopback.
    void a_row_added_is_stored_and_routes_its_camera() {
        KeypadDesk desk;
        UdpListener camera;
        const quint16 camera_port = camera.BindFreePort();
        QVERIFY(camera_port != 0);
        desk.station.OpenLinks(LinkUse::SendOnly);
        CamerasWindow window(desk.station, desk.store);
        window.show();

        Fill(window,
             {"9", "Pelco-D", "127.0.0.1", QString::number(camera_port), "", "Pulpit left"});
        QTest::keyClick(&window.PollBox(), Qt::Key_Space);
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), QString());
        QCOMPARE(window.Table().rowCount(), 1);
        QCOMPARE(TableLine(window.Table(), 0),
                 QStringList({"9", "Pulpit left", "Pelco-D",
                              QStringLiteral("127.0.0.1:%1").arg(camera_port), "default", "off"}));
        QVERIFY(desk.station.settings.CameraRows.empty());

        QTest::mouseClick(&window.SaveButton(), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const QString text =
            QStringLiteral("pelco-d udp 127.0.0.1:%1 name \"Pulpit left\" poll off")
                .arg(camera_port);
        QCOMPARE(StoredRow(desk, 9), text);
        QCOMPARE(desk.station.settings.CameraRows.at(9), ParseCameraRow(text).value());

        desk.station.SendTo(9, Drive{});
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, camera_port));
        // The stop frame of the Pelco D Protocol Manual for address 9: FF 09 00 00 00 00 09.
        QCOMPARE(camera.Received(),
                 (QList<QByteArray>{QByteArray::fromHex("ff090000000009"), kEndMarker}));
        QCOMPARE(desk.log.events, QStringList{});
    }

    // Each of the six protocol choices gives its protocol and way; the network ones are offered
    // their cameras' usual port (Pelco the links' port).
    void each_choice_makes_its_row_data() {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("Pelco-D on the network")
            << Typed{"1", "Pelco-D", "127.0.0.1", "", "", ""} << "pelco-d udp 127.0.0.1:%1";
        QTest::newRow("Pelco-P on the serial line")
            << Typed{"2", "Pelco-P", "", "", "7", "", false} << "pelco-p serial address 7";
        QTest::newRow("VISCA serial")
            << Typed{"3", "VISCA serial", "", "", "", "Choir"} << "visca serial name Choir";
        QTest::newRow("VISCA over IP") << Typed{"12", "VISCA over IP", "10.0.0.12", "", "", ""}
                                       << "visca-ip udp 10.0.0.12:52381";
        QTest::newRow("VISCA UDP raw") << Typed{"13", "VISCA UDP raw", "10.0.0.13", "", "2", ""}
                                       << "visca udp 10.0.0.13:1259 address 2";
        QTest::newRow("VISCA TCP raw")
            << Typed{"7", "VISCA TCP raw", "10.0.0.14", "", "", ""} << "visca tcp 10.0.0.14:5678";
    }
    void each_choice_makes_its_row() {
        QFETCH(Typed, typed);
        QFETCH(QString, text);
        KeypadDesk desk;
        CamerasWindow window(desk.station, desk.store);
        window.show();
        Fill(window, typed);
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), QString());
        const int camera = typed.camera.toInt();
        QCOMPARE(CameraRowText(window.Rows().at(camera)),
                 text.contains(QLatin1String("%1")) ? text.arg(desk.port) : text);
    }

    // A row that cannot be one is not added, and the window says why; nothing reaches the store.
    void refused_rows_data() {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("reason");
        const QString number = QStringLiteral("The camera number must be 1 to 255");
        const QString port = QStringLiteral("The port must be 1 to 65535");
        QTest::newRow("camera 0") << Typed{"0", "VISCA over IP", "10.0.0.1", "", "", ""} << number;
        QTest::newRow("camera 256")
            << Typed{"256", "VISCA over IP", "10.0.0.1", "", "", ""} << number;
        QTest::newRow("camera missing")
            << Typed{"", "VISCA over IP", "10.0.0.1", "", "", ""} << number;
        QTest::newRow("camera used")
            << Typed{"5", "VISCA over IP", "10.0.0.1", "", "", ""} << "Camera 5 has a row already";
        QTest::newRow("host name")
            << Typed{"6", "VISCA over IP", "camera.local", "", "", ""}
            << "The host \"camera.local\" does not read as an IPv4 address such as 10.0.0.12";
        QTest::newRow("host octet too big")
            << Typed{"6", "VISCA UDP raw", "10.0.0.300", "", "", ""}
            << "The host \"10.0.0.300\" does not read as an IPv4 address such as 10.0.0.12";
        QTest::newRow("port 0") << Typed{"6", "VISCA TCP raw", "10.0.0.1", "0", "", ""} << port;
        QTest::newRow("port 65536") << Typed{"6", "Pelco-D", "10.0.0.1", "65536", "", ""} << port;
        QTest::newRow("port not a number")
            << Typed{"6", "VISCA over IP", "10.0.0.1", "x", "", ""} << port;
        QTest::newRow("visca chain address 8")
            << Typed{"6", "VISCA serial", "", "", "8", ""}
            << "A VISCA chain numbers its cameras 1 to 7: address 8 is not on it";
        QTest::newRow("visca chain camera 12 by default")
            << Typed{"12", "VISCA serial", "", "", "", ""}
            << "A VISCA chain numbers its cameras 1 to 7: camera 12 needs an address of 1 to 7";
        QTest::newRow("visca over tcp camera 14 by default")
            << Typed{"14", "VISCA TCP raw", "10.0.0.14", "", "", ""}
            << "A VISCA chain numbers its cameras 1 to 7: camera 14 needs an address of 1 to 7";
        QTest::newRow("visca over udp address 9")
            << Typed{"6", "VISCA UDP raw", "10.0.0.13", "", "9", ""}
            << "A VISCA chain numbers its cameras 1 to 7: address 9 is not on it";
        QTest::newRow("pelco address 256")
            << Typed{"6", "Pelco-D", "", "", "256", "", false}
            << "The address must be 1 to 255, or empty for the camera number";
        QTest::newRow("name with a quote")
            << Typed{"6", "VISCA over IP", "10.0.0.1", "", "", "Pulpit \"left\""}
            << "The name has a double quote";
    }
    void refused_rows() {
        QFETCH(Typed, typed);
        QFETCH(QString, reason);
        KeypadDesk desk;
        WithTwoRows(desk);
        const QByteArray stored = StoreFile(desk);
        CamerasWindow window(desk.station, desk.store);
        window.show();
        Fill(window, typed);
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), reason);
        QCOMPARE(window.Rows(), desk.station.settings.CameraRows);
        QCOMPARE(window.Table().rowCount(), 2);
        QCOMPARE(StoreFile(desk), stored);
    }

    // Picking a row shows it in the editor; Change may give it another number, Remove takes it
    // away, and Save stores just that.
    void rows_changed_and_removed() {
        KeypadDesk desk;
        WithTwoRows(desk);
        CamerasWindow window(desk.station, desk.store);
        window.show();
        QVERIFY(!window.ChangeButton().isEnabled());

        window.Table().selectRow(0);
        QCOMPARE(window.CameraField().text(), QStringLiteral("4"));
        QCOMPARE(window.ProtocolBox().currentText(), QStringLiteral("VISCA serial"));
        QCOMPARE(window.AddressField().text(), QStringLiteral("2"));
        QCOMPARE(window.NameField().text(), QStringLiteral("Lectern"));
        QVERIFY(!window.HostField().isEnabled());
        Retype(window.CameraField(), QStringLiteral("6"));
        Retype(window.NameField(), QStringLiteral("Lectern right"));
        QTest::mouseClick(&window.ChangeButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), QString());

        window.Table().selectRow(0);  // camera 5, first now
        QCOMPARE(window.PortField().text(), QStringLiteral("52381"));
        QVERIFY(!window.PollBox().isChecked());
        QTest::mouseClick(&window.RemoveButton(), Qt::LeftButton);
        QCOMPARE(window.Table().rowCount(), 1);

        QTest::mouseClick(&window.SaveButton(), Qt::LeftButton);
        const std::map<int, CameraRow> rows{
            {6, Row("visca serial address 2 name \"Lectern right\"")}};
        QCOMPARE(desk.station.settings.CameraRows, rows);
        Settings reloaded;
        SettingsStore(desk.dir.filePath("Talvero.conf")).LoadSettings(reloaded);
        QCOMPARE(reloaded.CameraRows, rows);
    }

    // An ONVIF camera: its row names its URL and user and is stored as such, its password goes
    // to the credentials file (the user's alone) and never to the settings file, the editor shows
    // it masked, and the camera is driven at once with it.
    void an_onvif_row_keeps_its_password_apart_and_drives_its_camera() {
        KeypadDesk desk;
        CredentialsFile credentials(desk.dir.path());
        desk.station.UseCredentials(&credentials);
        desk.station.PaceCameraAnswers();
        VirtualOnvifCamera camera;
        CamerasWindow window(desk.station, desk.store);
        window.show();
        QVERIFY(!window.UrlField().isEnabled());
        FillOnvif(window, "12",
                  {camera.Url().toString(), kCredentials.user, kCredentials.password, {}});
        QVERIFY(!window.HostField().isEnabled() && !window.AddressField().isEnabled());
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), QString());
        QCOMPARE(TableLine(window.Table(), 0),
                 QStringList({"12", "", "ONVIF", camera.Url().toString(), "—", "on"}));
        QCOMPARE(window.PasswordField().echoMode(), QLineEdit::Password);
        QCOMPARE(window.PasswordField().text(), kCredentials.password);
        QTest::mouseClick(&window.SaveButton(), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));

        QCOMPARE(StoredRow(desk, 12),
                 QStringLiteral("onvif %1 user operator").arg(camera.Url().toString()));
        QVERIFY(!StoreFile(desk).contains(kCredentials.password.toUtf8()));
        QFile kept(credentials.Path());
        QCOMPARE(kept.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QSettings(credentials.Path(), QSettings::IniFormat).value("Cameras/12").toString(),
                 kCredentials.password);
        desk.station.SendTo(12, DriveFor(Motion::Right, KeypadSpeed(50)));
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("right"), kResultWaitMs);
        desk.station.SendTo(12, Drive{});
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("none"), kResultWaitMs);

        // Removed, the row takes its password with it.
        CamerasWindow again(desk.station, desk.store);
        again.show();
        again.Table().selectRow(0);
        QCOMPARE(again.PasswordField().text(), kCredentials.password);
        QTest::mouseClick(&again.RemoveButton(), Qt::LeftButton);
        QTest::mouseClick(&again.SaveButton(), Qt::LeftButton);
        QCOMPARE(CredentialsFile(desk.dir.path()).PasswordOf(12), QString());
    }

    void refused_onvif_rows_data() {
        QTest::addColumn<TypedLogin>("typed");
        QTest::addColumn<QString>("reason");
        const QString pin = QStringLiteral("SHA256:") +
                            QString(QStringLiteral("AB:")).repeated(31) + QStringLiteral("AB");
        QTest::newRow("not a url")
            << TypedLogin{"10.0.0.20", "u", "p", {}}
            << "The address \"10.0.0.20\" does not read as http://HOST[:PORT][/PATH] or "
               "https://HOST[:PORT][/PATH]";
        QTest::newRow("a password without a user") << TypedLogin{"http://10.0.0.20", "", "p", {}}
                                                   << "A password needs the user name it goes with";
        QTest::newRow("a pin on http") << TypedLogin{"http://10.0.0.20", "u", "p", pin}
                                       << "A pin is for an https:// camera's certificate";
        QTest::newRow("a pin that is no fingerprint")
            << TypedLogin{"https://10.0.0.20", "u", "p", "SHA256:AB"}
            << "The pin must be SHA256: and the certificate's 32 bytes in hex";
        QTest::newRow("a user with a quote")
            << TypedLogin{"http://10.0.0.20", "a\"b", "p", {}}
            << "The user name or the profile cannot hold a double quote or a control character";
    }
    void refused_onvif_rows() {
        QFETCH(TypedLogin, typed);
        QFETCH(QString, reason);
        KeypadDesk desk;
        CamerasWindow window(desk.station, desk.store);
        window.show();
        FillOnvif(window, "12", typed);
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QCOMPARE(window.ReasonLabel().text(), reason);
        QVERIFY(window.Rows().empty());
    }

    // A store that cannot be written: the operator is told, the window stays open with its rows,
    // and the station keeps its routes.
    void a_save_that_is_not_written_changes_nothing() {
        QTemporaryDir dir;
        SettingsStore store(dir.path());  // a folder: no file can be written there
        EventLog log;
        RecordingMessages messages{log};
        RecordingPause pause{log};
        Station station{messages, pause};
        station.UseSettings(DefaultSettings());
        CamerasWindow window(station, store);
        window.show();
        Fill(window, {"9", "VISCA over IP", "127.0.0.9", "", "", ""});
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        QTest::mouseClick(&window.SaveButton(), Qt::LeftButton);

        QVERIFY(window.isVisible());
        QCOMPARE(window.Rows().size(), std::size_t{1});
        QVERIFY(station.settings.CameraRows.empty());
        QCOMPARE(log.events.size(), 1);
        QVERIFY(log.events.front().startsWith(QStringLiteral("window error")));
    }

    // Cancel after adding and removing rows leaves the store, the settings and the routes as
    // they were.
    void cancel_changes_nothing() {
        KeypadDesk desk;
        WithTwoRows(desk);
        const QByteArray stored = StoreFile(desk);
        const Settings before = desk.station.settings;
        const CameraTable cameras = desk.station.Cameras();
        CamerasWindow window(desk.station, desk.store);
        window.show();
        Fill(window, {"9", "VISCA over IP", "127.0.0.9", "", "", ""});
        QTest::mouseClick(&window.AddButton(), Qt::LeftButton);
        window.Table().selectRow(0);
        QTest::mouseClick(&window.RemoveButton(), Qt::LeftButton);
        QCOMPARE(window.Table().rowCount(), 2);

        QTest::mouseClick(&window.CancelButton(), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(StoreFile(desk), stored);
        QCOMPARE(desk.station.settings, before);
        QVERIFY(desk.station.Cameras() == cameras);
    }

    // The keypad's context menu opens the window; a camera added there on its own port is
    // reached at once, though the network link is off and no send socket was open before.
    void the_keypad_menu_opens_the_window_and_the_new_row_is_reached() {
        KeypadDesk desk([](Settings& settings) { settings.FlagLan = 0; });
        UdpListener camera;
        const quint16 camera_port = camera.BindFreePort();
        QVERIFY(camera_port != 0);
        desk.OpenKeypad(true);
        QVERIFY(QTest::qWaitForWindowExposed(desk.keypad.get()));

        bool saved = false;
        QTimer::singleShot(0, desk.keypad.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QCOMPARE(menu->actions().last()->text(), QStringLiteral("Cameras…"));
            QTimer::singleShot(0, desk.keypad.get(), [&] {
                auto* window = desk.keypad->findChild<CamerasWindow*>();
                QVERIFY(window != nullptr);
                Fill(*window, {"9", "Pelco-D", "127.0.0.1", QString::number(camera_port), "", ""});
                QTest::mouseClick(&window->AddButton(), Qt::LeftButton);
                QTest::mouseClick(&window->SaveButton(), Qt::LeftButton);
                saved = window->result() == QDialog::Accepted;
                if (window->isVisible()) {
                    window->reject();
                }
            });
            // The last entry, as the keyboard picks it: the menu closes before the window opens.
            QTest::keyClick(menu, Qt::Key_Up);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, desk.keypad->mapToGlobal(at));
        QApplication::sendEvent(desk.keypad.get(), &event);
        QVERIFY(saved);

        desk.station.SendTo(9, Drive{});
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, camera_port));
        QCOMPARE(camera.Received(),
                 (QList<QByteArray>{QByteArray::fromHex("ff090000000009"), kEndMarker}));
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
    }

    // Rows saved from the configuration dialog's Cameras button stay when that dialog is saved
    // afterwards, and when it is cancelled.
    void the_configuration_dialog_keeps_rows_saved_from_its_button() {
        for (const int end : {config_ids::kSave, config_ids::kCancel}) {
            KeypadDesk desk;
            FixedPosition position;
            ConfigDialog dialog(desk.station, desk.store, position);
            dialog.show();
            QTimer::singleShot(0, &dialog, [&dialog] {
                auto* window = dialog.findChild<CamerasWindow*>();
                QVERIFY(window != nullptr);
                Fill(*window, {"9", "VISCA over IP", "127.0.0.9", "", "", ""});
                QTest::mouseClick(&window->AddButton(), Qt::LeftButton);
                QTest::mouseClick(&window->SaveButton(), Qt::LeftButton);
                if (window->isVisible()) {
                    window->reject();
                }
            });
            QTest::mouseClick(FindControl<QPushButton>(dialog, config_ids::kCameras),
                              Qt::LeftButton);
            QTest::mouseClick(FindControl<QPushButton>(dialog, end), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(desk.station.settings.CameraRows.size(), std::size_t{1});
            QCOMPARE(StoredRow(desk, 9), QStringLiteral("visca-ip udp 127.0.0.9:52381"));
        }
    }
};

QTEST_MAIN(TestCamerasWindow)
#include "test_cameras_window.moc"
