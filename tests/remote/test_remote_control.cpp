// The remote control as the program keeps it: its group in a real settings file in a temporary
// folder, the token in its owner-only file beside it, and the server turned on, off and given a
// new token, with a real HTTP client on loopback.
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

#include "remote/remote_fixture.h"
#include "remote_control.h"

namespace {

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16{0};
}

QByteArray FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestRemoteControl : public QObject {
    Q_OBJECT

private slots:
    // Off by default; a value that cannot be read is named and takes its default.
    void settings_from_the_store() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[RemoteControl]\nPort=70000\nAllInterfaces=true\n");
        }
        SettingsStore store(path);
        RecordedStation recorded;
        RemoteControl remote(recorded.station, store);
        const std::vector<ResetValue> reset = remote.Load();
        QCOMPARE(reset, (std::vector<ResetValue>{{"RemoteControl/Port", "8961"}}));
        QCOMPARE(remote.Stored(), (RemoteSettings{false, 8961, true, {}, {}}));
        QVERIFY(!remote.IsOn());
        QVERIFY(FileText(path).contains("Enabled=false"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Talvero-remote-token"))));
    }

    // Turned on, the server answers with the token kept in an owner-only file, the same token
    // the next run; a new token shuts the old one out; turned off, nothing answers.
    void on_token_renewed_and_off() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        const QString token_path = dir.filePath(QStringLiteral("Talvero-remote-token"));
        SettingsStore store(path);
        RecordedStation recorded;
        HttpClient http;
        const quint16 port = FreeTcpPort();
        const QUrl state(QStringLiteral("http://127.0.0.1:%1/api/v1/state").arg(port));
        QString token;
        {
            RemoteControl remote(recorded.station, store);
            remote.Load();
            remote.SetPort(port);
            remote.SetEnabled(true);
            QVERIFY2(remote.IsOn(), qPrintable(remote.Error()));
            QCOMPARE(remote.BaseUrl(), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
            token = remote.Token();
            QCOMPARE(FileText(token_path), token.toLatin1() + '\n');
            QCOMPARE(QFile::permissions(token_path),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                         QFileDevice::WriteUser);
            QCOMPARE(http.Send("GET", state, {}, token).status, 200);
        }
        RemoteControl again(recorded.station, store);
        again.Load();
        QVERIFY(again.IsOn());
        QCOMPARE(again.Token(), token);
        again.RenewToken();
        QVERIFY(again.Token() != token);
        QCOMPARE(http.Send("GET", state, {}, token).status, 401);
        QCOMPARE(http.Send("GET", state, {}, again.Token()).status, 200);

        again.SetEnabled(false);
        QVERIFY(!again.IsOn());
        QCOMPARE(http.Send("GET", state, {}, again.Token()).status, 0);
        QVERIFY(FileText(path).contains("Enabled=false"));
    }

    // The presets' names and the names and pages the operator lets in are stored with the
    // settings: the next run has them.
    void names_survive_a_restart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        RecordedStation recorded;
        HttpClient http;
        const quint16 port = FreeTcpPort();
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1/cameras/%2/presets");
        const QJsonArray named{QJsonObject{{"number", 5}, {"name", "Altar"}},
                               QJsonObject{{"number", 7}, {"name", "Pulpit, wide"}}};
        {
            SettingsStore store(path);
            RemoteControl remote(recorded.station, store);
            remote.Load();
            remote.SetPort(port);
            remote.SetAllowed({QStringLiteral("studio-pc.local")},
                              {QStringLiteral("http://panel.local")});
            remote.SetEnabled(true);
            const QByteArray body = QJsonDocument(QJsonObject{{"presets", named}}).toJson();
            const HttpAnswer put =
                http.Send("PUT", QUrl(base.arg(port).arg(3)), body, remote.Token());
            QCOMPARE(put.status, 200);
            QCOMPARE(put.body.value("presets").toArray(), named);
        }
        SettingsStore store(path);
        RemoteControl again(recorded.station, store);
        again.Load();
        QCOMPARE(again.Stored().host_names, QStringList{"studio-pc.local"});
        QCOMPARE(again.Stored().origins, QStringList{"http://panel.local"});
        const HttpAnswer got = http.Send("GET", QUrl(base.arg(port).arg(3)), {}, again.Token());
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body.value("presets").toArray(), named);
        QCOMPARE(http.Send("GET", QUrl(base.arg(port).arg(4)), {}, again.Token())
                     .body.value("presets")
                     .toArray(),
                 QJsonArray());
    }
};

QTEST_GUILESS_MAIN(TestRemoteControl)
#include "test_remote_control.moc"
