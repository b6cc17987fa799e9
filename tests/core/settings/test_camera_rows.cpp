// Cameras reached their own way: the rows of the "Cameras" group as the operator types them,
// read from and saved to a real settings file, and the routes the camera table gives them; a
// Pelco-D camera with a row on its own port gets its frames there over real UDP on loopback while
// every other camera keeps the links' route.
#include <functional>
#include <map>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "links/camera_table.h"
#include "settings/settings_store.h"
#include "station.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recorded_station.h"

Q_DECLARE_METATYPE(CameraRow)
Q_DECLARE_METATYPE(std::optional<CameraRow>)

namespace {

CameraRow Udp(Protocol protocol, const char* host, std::uint16_t port, int address = 0) {
    return {protocol, TransportKind::Udp, {QLatin1String(host), port, {}}, address};
}

CameraRow Tcp(const char* host, std::uint16_t port, int address = 0) {
    return {Protocol::Visca, TransportKind::Tcp, {QLatin1String(host), port, {}}, address};
}

CameraRow Serial(Protocol protocol, int address = 0) {
    return {protocol, TransportKind::Serial, {}, address};
}

CameraRow Onvif(TransportKind transport, const char* host, std::uint16_t port, const char* path,
                const char* user, const char* profile = "", const char* pin = "") {
    CameraRow row(Protocol::Onvif, transport, {QLatin1String(host), port, QLatin1String(path)});
    row.user = QLatin1String(user);
    row.profile = QLatin1String(profile);
    row.pin = QLatin1String(pin);
    return row;
}

// A certificate's fingerprint as openssl prints it.
constexpr const char* kPin =
    "SHA256:3F:5A:09:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:"
    "AA:BB:CC:DD";

// A listener on loopback for the cameras the test gives rows, and a station on the network whose
// other cameras go to a loopback port of their own, its links open.
struct RowsOnLoopback {
    explicit RowsOnLoopback(
        const std::function<void(std::map<int, CameraRow>&, quint16 port)>& add_rows) {
        bound = camera.Bind(QStringLiteral("127.0.0.1"), port);
        Settings settings = station.settings;
        add_rows(settings.CameraRows, port);
        settings.FlagLan = 1;
        settings.FlagCom = 0;
        station.UseSettings(settings);
        RouteToLoopback(station, FreeUdpPort());
        station.OpenLinks(LinkUse::SendOnly);
    }

    UdpListener camera;
    const quint16 port = FreeUdpPort();
    bool bound = false;
    RecordedStation recorded;
    Station& station = recorded.station;
};

CameraRow Named(CameraRow row, const QString& name, bool poll = true) {
    row.name = name;
    row.poll = poll;
    return row;
}

void AddWayRows() {
    const std::optional<CameraRow> none;
    QTest::newRow("visca over ip") << "visca-ip udp 10.0.0.12:52381"
                                   << std::optional(Udp(Protocol::ViscaOverIp, "10.0.0.12", 52381));
    QTest::newRow("raw visca, spaces") << "  visca   udp 10.0.0.13:1259  "
                                       << std::optional(Udp(Protocol::Visca, "10.0.0.13", 1259));
    QTest::newRow("visca chain") << "visca serial address 3"
                                 << std::optional(Serial(Protocol::Visca, 3));
    QTest::newRow("pelco-d with address")
        << "pelco-d udp 10.0.0.5:6000 address 9"
        << std::optional(Udp(Protocol::PelcoD, "10.0.0.5", 6000, 9));
    QTest::newRow("pelco-p serial") << "pelco-p serial" << std::optional(Serial(Protocol::PelcoP));
    QTest::newRow("unknown protocol") << "sony udp 10.0.0.5:80" << none;
    QTest::newRow("visca over ip on serial") << "visca-ip serial" << none;
    QTest::newRow("udp without endpoint") << "visca udp" << none;
    QTest::newRow("port 0") << "visca udp 10.0.0.5:0" << none;
    QTest::newRow("port too big") << "visca udp 10.0.0.5:65536" << none;
    QTest::newRow("address too big") << "visca serial address 256" << none;
    QTest::newRow("address not a number") << "visca serial address x" << none;
    QTest::newRow("words after") << "visca serial address 2 fast" << none;
    QTest::newRow("raw visca on tcp")
        << "visca tcp 10.0.0.5:5678" << std::optional(Tcp("10.0.0.5", 5678));
    QTest::newRow("raw visca on tcp with address")
        << "visca tcp 10.0.0.5:5678 address 2" << std::optional(Tcp("10.0.0.5", 5678, 2));
    QTest::newRow("visca over ip on tcp") << "visca-ip tcp 10.0.0.5:5678" << none;
    QTest::newRow("pelco-d on tcp") << "pelco-d tcp 10.0.0.5:5678" << none;
    QTest::newRow("pelco-p on tcp") << "pelco-p tcp 10.0.0.5:5678" << none;
    QTest::newRow("tcp without endpoint") << "visca tcp" << none;
    QTest::newRow("tcp port 0") << "visca tcp 10.0.0.5:0" << none;
    QTest::newRow("empty") << "" << none;
}

void AddNameRows() {
    const std::optional<CameraRow> none;
    const CameraRow pulpit = Udp(Protocol::ViscaOverIp, "10.0.0.12", 52381);
    QTest::newRow("quoted name") << "visca-ip udp 10.0.0.12:52381 name \"Pulpit left\""
                                 << std::optional(Named(pulpit, "Pulpit left"));
    // An INI reader drops the quotes of a value typed by hand: the words still make the name.
    QTest::newRow("name without its quotes")
        << "visca-ip udp 10.0.0.12:52381 name Pulpit left poll off"
        << std::optional(Named(pulpit, "Pulpit left", false));
    QTest::newRow("options in any order")
        << "pelco-d serial poll off name Lectern address 4"
        << std::optional(Named(Serial(Protocol::PelcoD, 4), "Lectern", false));
    QTest::newRow("a keyword as a quoted name")
        << "visca serial address 2 name \"poll\""
        << std::optional(Named(Serial(Protocol::Visca, 2), "poll"));
    QTest::newRow("poll on") << "visca serial poll on" << std::optional(Serial(Protocol::Visca));
    QTest::newRow("quote left open") << "visca serial name \"Pulpit left" << none;
    QTest::newRow("quote inside a word") << "visca serial name Pul\"pit" << none;
    QTest::newRow("quoted keyword") << "visca serial \"address\" 2" << none;
    QTest::newRow("empty name") << "visca serial name \"\"" << none;
    QTest::newRow("name missing") << "visca serial name" << none;
    QTest::newRow("name too long")
        << QStringLiteral("visca serial name %1").arg(QString(kLongestCameraName + 1, 'x')) << none;
    QTest::newRow("name with a tab") << "visca serial name \"a\tb\"" << none;
    QTest::newRow("name twice") << "visca serial name a name b" << none;
    QTest::newRow("poll twice") << "visca serial poll off poll on" << none;
    QTest::newRow("poll maybe") << "visca serial poll maybe" << none;
    QTest::newRow("address twice") << "visca serial address 2 address 3" << none;
}

void AddLiveProductionRows() {
    const std::optional<CameraRow> none;
    const CameraRow pulpit = Udp(Protocol::ViscaOverIp, "10.0.0.12", 52381);
    CameraRow on_air = pulpit;
    on_air.tally = 0;
    on_air.snapshot = QStringLiteral("http://10.0.0.12/cgi-bin/snapshot.cgi?chn=1");
    on_air.preset_speed = 0x18;
    QTest::newRow("tally, snapshot and preset speed")
        << "visca-ip udp 10.0.0.12:52381 tally 0 preset-speed 0x18 snapshot "
           "http://10.0.0.12/cgi-bin/snapshot.cgi?chn=1"
        << std::optional(on_air);
    CameraRow pelco_tally = Serial(Protocol::PelcoD, 2);
    pelco_tally.tally = 65534;
    QTest::newRow("a pelco camera's tally")
        << "pelco-d serial address 2 tally 65534" << std::optional(pelco_tally);
    QTest::newRow("tally of every display") << "visca serial tally 65535" << none;
    QTest::newRow("tally below 0") << "visca serial tally -1" << none;
    QTest::newRow("tally twice") << "visca serial tally 1 tally 2" << none;
    QTest::newRow("pelco has no preset speed") << "pelco-d serial preset-speed 5" << none;
    QTest::newRow("preset speed 0") << "visca serial preset-speed 0" << none;
    QTest::newRow("preset speed past 24") << "visca serial preset-speed 25" << none;
    QTest::newRow("snapshot not on the web") << "visca serial snapshot file:///etc/passwd" << none;
    QTest::newRow("snapshot without a host") << "visca serial snapshot http:///a.jpg" << none;
    QTest::newRow("snapshot missing") << "visca serial snapshot" << none;
}

// A VISCA camera's numbering of its presets and its top tilt step; a TCP camera by its name.
void AddViscaOptionRows() {
    const std::optional<CameraRow> none;
    CameraRow ptzoptics = Tcp("ptz-east.local", 5678, 1);
    ptzoptics.visca_preset_memory_of_1 = 1;
    ptzoptics.visca_tilt_top = 0x18;
    QTest::newRow("presets N, tilt-top 0x18, a host name on tcp")
        << "visca tcp ptz-east.local:5678 address 1 presets N tilt-top 0x18"
        << std::optional(ptzoptics);
    CameraRow sony = Udp(Protocol::ViscaOverIp, "10.0.0.12", 52381);
    sony.visca_tilt_top = 0x17;
    QTest::newRow("presets N-1, tilt-top 23")
        << "visca-ip udp 10.0.0.12:52381 presets N-1 tilt-top 23" << std::optional(sony);
    QTest::newRow("presets other") << "visca serial presets N+1" << none;
    QTest::newRow("tilt-top not a head's") << "visca serial tilt-top 0x15" << none;
    QTest::newRow("pelco has no presets option") << "pelco-d serial presets N" << none;
    QTest::newRow("pelco has no tilt-top") << "pelco-d serial tilt-top 0x18" << none;
    QTest::newRow("host name on udp") << "visca udp camera.local:1259" << none;
}

void AddOnvifRows() {
    const std::optional<CameraRow> none;
    // ONVIF: the device service's URL, its user, and what the camera needs besides.
    QTest::newRow("onvif") << "onvif http://10.0.0.20 user operator"
                           << std::optional(
                                  Onvif(TransportKind::Http, "10.0.0.20", 0, "", "operator"));
    QTest::newRow("onvif with port, path, profile, name")
        << "onvif http://cam21.local:8080/onvif/device_service user ptz profile Profile_2 "
           "name \"Lobby dome\""
        << std::optional(Named(Onvif(TransportKind::Http, "cam21.local", 8080,
                                     "/onvif/device_service", "ptz", "Profile_2"),
                               "Lobby dome"));
    QTest::newRow("onvif https with a pin")
        << QStringLiteral("onvif https://10.0.0.21:8443 user ptz pin %1")
               .arg(QString::fromLatin1(kPin).toLower())
        << std::optional(Onvif(TransportKind::Https, "10.0.0.21", 8443, "", "ptz", "", kPin));
    QTest::newRow("onvif quoted user, poll off")
        << "onvif http://10.0.0.20/ user \"night shift\" poll off"
        << std::optional(
               Named(Onvif(TransportKind::Http, "10.0.0.20", 0, "", "night shift"), {}, false));
    QTest::newRow("onvif without a login")
        << "onvif http://10.0.0.20"
        << std::optional(Onvif(TransportKind::Http, "10.0.0.20", 0, "", ""));
    QTest::newRow("onvif without its url") << "onvif udp 10.0.0.5:80 user u" << none;
    QTest::newRow("onvif on another scheme") << "onvif ftp://10.0.0.20 user u" << none;
    QTest::newRow("onvif with a password in the url")
        << "onvif http://u:secret@10.0.0.20 user u" << none;
    QTest::newRow("onvif with a query") << "onvif http://10.0.0.20/?a=1 user u" << none;
    QTest::newRow("onvif port 0") << "onvif http://10.0.0.20:0 user u" << none;
    QTest::newRow("onvif pin on http")
        << QStringLiteral("onvif http://10.0.0.20 user u pin %1").arg(QLatin1String(kPin)) << none;
    QTest::newRow("onvif pin not a fingerprint")
        << "onvif https://10.0.0.20 user u pin SHA256:AB:CD" << none;
    QTest::newRow("onvif with an address") << "onvif http://10.0.0.20 user u address 2" << none;
    QTest::newRow("onvif with visca presets") << "onvif http://10.0.0.20 user u presets N" << none;
    QTest::newRow("user on a visca row") << "visca serial user u" << none;
    QTest::newRow("pelco over http") << "pelco-d http 10.0.0.5:80" << none;
}

}  // namespace

class TestCameraRows : public QObject {
    Q_OBJECT

private slots:
    void rows_as_typed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<CameraRow>>("row");
        const std::optional<CameraRow> none;
        AddWayRows();
        AddNameRows();
        AddLiveProductionRows();
        AddViscaOptionRows();
        AddOnvifRows();
    }
    void rows_as_typed() {
        QFETCH(QString, text);
        QFETCH(std::optional<CameraRow>, row);
        QCOMPARE(ParseCameraRow(text), row);
        if (row) {
            QCOMPARE(ParseCameraRow(CameraRowText(*row)), row);
        }
    }

    // Rows as the program writes them: a name in quotes when it has spaces or is a keyword, and
    // rows without a name or with polling on exactly as before.
    void rows_as_written_data() {
        QTest::addColumn<CameraRow>("row");
        QTest::addColumn<QString>("text");
        const CameraRow pulpit = Udp(Protocol::ViscaOverIp, "10.0.0.12", 52381);
        QTest::newRow("no name") << pulpit << "visca-ip udp 10.0.0.12:52381";
        QTest::newRow("name with a space")
            << Named(pulpit, "Pulpit left") << "visca-ip udp 10.0.0.12:52381 name \"Pulpit left\"";
        QTest::newRow("one-word name, polling off")
            << Named(Serial(Protocol::Visca, 3), "Lectern", false)
            << "visca serial address 3 name Lectern poll off";
        QTest::newRow("keyword name")
            << Named(Serial(Protocol::PelcoP), "address") << "pelco-p serial name \"address\"";
        QTest::newRow("onvif, everything")
            << Named(Onvif(TransportKind::Https, "10.0.0.21", 8443, "/onvif/dev", "night shift",
                           "pin", kPin),
                     "Lobby", false)
            << QStringLiteral(
                   "onvif https://10.0.0.21:8443/onvif/dev user \"night shift\" profile "
                   "\"pin\" pin %1 name Lobby poll off")
                   .arg(QLatin1String(kPin));
        CameraRow ptzoptics = Tcp("ptz-east.local", 5678, 1);
        ptzoptics.visca_preset_memory_of_1 = 1;
        ptzoptics.visca_tilt_top = 0x18;
        QTest::newRow("presets and top tilt")
            << ptzoptics << "visca tcp ptz-east.local:5678 address 1 presets N tilt-top 0x18";
    }
    void rows_as_written() {
        QFETCH(CameraRow, row);
        QFETCH(QString, text);
        QCOMPARE(CameraRowText(row), text);
        QCOMPARE(ParseCameraRow(text), std::optional(row));
    }

    // Saving the rows writes what changed, removes what was removed, and keeps the rest as the
    // operator typed it: rows that read, and rows that do not.
    void rows_saved_to_the_store() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "[Cameras]\n12=visca-ip udp 127.0.0.1:52381 name \"Pulpit left\"\n"
                "3=pelco-d   serial\n4=visca serial\n7=visca udp nowhere\n");
        }
        SettingsStore store(path);
        Settings settings;
        store.LoadSettings(settings);
        QCOMPARE(settings.CameraRows.at(12),
                 Named(Udp(Protocol::ViscaOverIp, "127.0.0.1", 52381), "Pulpit left"));
        std::map<int, CameraRow> rows = settings.CameraRows;
        rows.erase(4);
        rows[12].poll = false;
        rows[5] = Named(Tcp("127.0.0.2", 5678, 2), "Choir, east  side", false);
        QVERIFY(!store.SaveCameraRows(rows));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("3=pelco-d   serial"));
        QVERIFY(written.contains("7=visca udp nowhere"));
        QVERIFY(!written.contains("\n4="));
        Settings reloaded;
        SettingsStore(path).LoadSettings(reloaded);
        QCOMPARE(reloaded.CameraRows, rows);
    }

    // A row typed by hand keeps its own quotes, commas and comments: the words after a quoted
    // name are read, and a later write of anything else keeps the row reading the same (QSettings
    // on its own reads `name "Pulpit left" poll off` as the name "Pulpit leftpoll off" and
    // writes that back).
    void rows_typed_with_quotes_read_as_typed_and_survive_a_write() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "[Cameras]\n13=visca-ip udp 127.0.0.1:52381 name \"Pulpit left\" poll off\n"
                "14=visca udp 127.0.0.1:1259 address 1 name \"Choir, east\" poll off   ; choir\n"
                "15=\"visca serial address 2\"\n"
                "16=visca-ip udp 127.0.0.1:52382 name Nave, west\n");
        }
        const std::map<int, CameraRow> typed{
            {13, Named(Udp(Protocol::ViscaOverIp, "127.0.0.1", 52381), "Pulpit left", false)},
            {14, Named(Udp(Protocol::Visca, "127.0.0.1", 1259, 1), "Choir, east", false)},
            {15, Serial(Protocol::Visca, 2)},
            {16, Named(Udp(Protocol::ViscaOverIp, "127.0.0.1", 52382), "Nave, west")},
        };
        {
            SettingsStore store(path);
            Settings settings;
            store.LoadSettings(settings);
            QCOMPARE(settings.CameraRows, typed);
            QVERIFY(!store.WriteHue(7));
            QVERIFY(!store.SaveCameraRows(typed));
        }
        Settings reloaded;
        SettingsStore(path).LoadSettings(reloaded);
        QCOMPARE(reloaded.CameraRows, typed);
    }

    // Rows are read from the store; one that cannot be read is named and left as typed.
    void rows_from_the_store() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "[Cameras]\n12=visca-ip udp 127.0.0.1:52381\n3=pelco-d serial\n"
                "7=visca udp nowhere\n300=visca serial\n");
        }
        Settings settings;
        const SettingsLoad load = SettingsStore(path).LoadSettings(settings);
        QCOMPARE(settings.CameraRows.size(), std::size_t{2});
        QCOMPARE(settings.CameraRows.at(12), Udp(Protocol::ViscaOverIp, "127.0.0.1", 52381));
        QCOMPARE(settings.CameraRows.at(3), Serial(Protocol::PelcoD));
        QStringList reset;
        for (const ResetValue& value : load.reset) {
            reset << value.name;
        }
        QVERIFY(reset.contains(QStringLiteral("Cameras/7")));
        QVERIFY(reset.contains(QStringLiteral("Cameras/300")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("7=visca udp nowhere"));
    }

    void routes_of_rows() {
        Settings settings = DefaultSettings();
        settings.FlagLan = 1;
        settings.PelcoPAddressBase = 1;
        settings.CameraRows[12] = Udp(Protocol::ViscaOverIp, "127.0.0.1", 52381);
        settings.CameraRows[13] = Udp(Protocol::Visca, "127.0.0.2", 1259);
        settings.CameraRows[3] = Serial(Protocol::Visca, 5);
        settings.CameraRows[4] = Serial(Protocol::PelcoP);
        settings.CameraRows[5] = Tcp("127.0.0.3", 5678);
        settings.CameraRows[20] =
            Onvif(TransportKind::Https, "cam20.local", 8443, "/onvif/device_service", "ptz");
        const CameraTable table(settings);

        const Route visca_ip = table.RouteFor(12);
        QCOMPARE(visca_ip.transport, TransportKind::Udp);
        QCOMPARE(visca_ip.endpoint.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(visca_ip.endpoint.port, std::uint16_t{52381});
        QCOMPARE(visca_ip.format.protocol, Protocol::ViscaOverIp);
        QCOMPARE(visca_ip.wire_address, 1);  // over IP the camera is always 1
        QCOMPARE(table.RouteFor(13).wire_address, 13);
        QCOMPARE(table.RouteFor(3).transport, TransportKind::Serial);
        QCOMPARE(table.RouteFor(3).wire_address, 5);
        QCOMPARE(table.RouteFor(4).wire_address, 4);  // Pelco-P counts from the base, 1 here
        const Route tcp = table.RouteFor(5);
        QCOMPARE(tcp.transport, TransportKind::Tcp);
        QCOMPARE(tcp.endpoint.host, QStringLiteral("127.0.0.3"));
        QCOMPARE(tcp.endpoint.port, std::uint16_t{5678});
        QCOMPARE(tcp.wire_address, 5);
        QCOMPARE(table.CameraAt(tcp), 5);
        // An ONVIF device is one camera, at its device service.
        const Route onvif = table.RouteFor(20);
        QCOMPARE(onvif.transport, TransportKind::Https);
        QCOMPARE(onvif.endpoint, (Endpoint{QStringLiteral("cam20.local"), 8443,
                                           QStringLiteral("/onvif/device_service")}));
        QCOMPARE(onvif.format.protocol, Protocol::Onvif);
        QCOMPARE(onvif.wire_address, 1);
        QCOMPARE(table.CameraAt(onvif), 20);
        // A camera without a row keeps the links' route.
        Settings without_rows = settings;
        without_rows.CameraRows.clear();
        QCOMPARE(table.RouteFor(1), CameraTable(without_rows).RouteFor(1));
        QCOMPARE(table.RouteFor(1).endpoint.port, std::uint16_t(settings.IPPort));
    }

    // Camera 2 has a row at its own port; camera 1 goes where the lists say, on the settings'
    // port. Both over real UDP on loopback.
    void a_row_on_its_own_port_gets_its_frames_there() {
        UdpListener links_port;
        UdpListener own_port;
        const quint16 settings_port = links_port.BindFreePort();
        const quint16 row_port = own_port.BindFreePort();
        QVERIFY(settings_port != 0 && row_port != 0);
        RecordedStation recorded;
        Station& station = recorded.station;
        Settings settings = station.settings;
        settings.CameraRows[2] = Udp(Protocol::PelcoD, "127.0.0.1", row_port);
        settings.FlagLan = 1;
        settings.FlagCom = 0;
        station.UseSettings(settings);
        RouteToLoopback(station, settings_port);
        station.OpenLinks(LinkUse::SendOnly);

        station.SendTo(2, Drive{});
        station.SendTo(1, Drive{});
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, row_port));
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, settings_port));

        // Stop frames from the Pelco D Protocol Manual: FF 02 00 00 00 00 02, FF 01 ... 01.
        QCOMPARE(own_port.Received(),
                 (QList<QByteArray>{QByteArray::fromHex("ff020000000002"), kEndMarker}));
        QCOMPARE(links_port.Received(),
                 (QList<QByteArray>{QByteArray::fromHex("ff010000000001"), kEndMarker}));
        QCOMPARE(recorded.messages_log.events, QStringList{});
    }

    // A VISCA over IP camera hears the sequence reset first, then the stop's three messages
    // numbered from 1, each in its own datagram. Bytes from Sony's SRG-300H command list (header,
    // RESET control command) and EVI-D70 command list (pan-tilt drive stop, zoom stop, focus
    // stop).
    void a_visca_over_ip_camera_hears_numbered_datagrams() {
        RowsOnLoopback desk([](std::map<int, CameraRow>& rows, quint16 port) {
            rows[7] = Udp(Protocol::ViscaOverIp, "127.0.0.1", port);
        });
        QVERIFY(desk.bound);
        desk.station.SendTo(7, Drive{});
        desk.station.SendTo(7, PresetCommand{PresetCommand::Action::Recall, 3});
        desk.station.SendTo(7, AuxCommand{true, 1});  // VISCA has no AUX: refused, nothing sent
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, desk.port));

        QCOMPARE(
            desk.camera.Received(),
            (QList<QByteArray>{QByteArray::fromHex("020000010000000001"),
                               QByteArray::fromHex("01000009000000018101060101010303ff"),
                               QByteArray::fromHex("01000006000000028101040700ff"),
                               QByteArray::fromHex("01000006000000038101040800ff"),
                               QByteArray::fromHex("01000007000000048101043f0202ff"), kEndMarker}));
        const QStringList& told = desk.recorded.messages_log.events;
        QCOMPARE(told.size(), 1);
        QVERIFY(told.front().contains(QStringLiteral("VISCA over IP")));
    }

    // Raw VISCA carries addresses 1 to 7: camera 10 at its default address (its number) hears
    // nothing, and the operator is told the address is the reason, not that a command is missing.
    void a_raw_visca_camera_at_an_address_visca_lacks_is_told_so() {
        RowsOnLoopback desk([](std::map<int, CameraRow>& rows, quint16 port) {
            rows[10] = Udp(Protocol::Visca, "127.0.0.1", port);
            rows[11] = Udp(Protocol::Visca, "127.0.0.1", port, 1);
        });
        QVERIFY(desk.bound);
        desk.station.SendTo(10, Drive{});
        desk.station.SendTo(11, AuxCommand{true, 1});
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, desk.port));
        QCOMPARE(desk.camera.Received(), QList<QByteArray>{kEndMarker});
        const QStringList& told = desk.recorded.messages_log.events;
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.at(0).contains(
                     QStringLiteral("Camera 10 (VISCA, address 10): its protocol cannot carry")),
                 qPrintable(told.at(0)));
        QVERIFY2(told.at(1).contains(QStringLiteral("no such command")), qPrintable(told.at(1)));
        QVERIFY(!desk.station.CameraHasAddress(10));
        QVERIFY(desk.station.CameraHasAddress(11));
    }
};

QTEST_GUILESS_MAIN(TestCameraRows)
#include "test_camera_rows.moc"
