// The MQTT client on the event loop against a real mosquitto: messages of one kind of delivery
// in order,
// retained ones to a late subscriber, a broker that goes and comes back (the client connects
// and subscribes again by itself), a refused login, TLS with the broker's authority (and
// refused without it), and a goodbye that never lets the broker publish the will.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "mqtt_client.h"
#include "support/mosquitto_broker.h"

namespace {

constexpr int kWaitMs = 5000;

MqttOptions OptionsFor(const MosquittoBroker& broker, const QString& id) {
    MqttOptions options;
    options.broker = {QStringLiteral("127.0.0.1"), broker.Port(), false};
    options.client_id = id;
    return options;
}

// Every message a client received, as "topic payload".
struct Heard {
    explicit Heard(MqttClient& client) {
        QObject::connect(&client, &MqttClient::MessageArrived,
                         [this](const QString& topic, const QByteArray& payload, bool retained) {
                             lines << topic + QLatin1Char(' ') + QString::fromUtf8(payload) +
                                          (retained ? QStringLiteral(" (retained)") : QString());
                         });
    }
    QStringList lines;
};

bool Subscribed(MqttClient& client) {
    QSignalSpy subscribed(&client, &MqttClient::Subscribed);
    client.Start();
    return subscribed.wait(kWaitMs);
}

}  // namespace

class TestMqttClient : public QObject {
    Q_OBJECT

private slots:
    void messages_in_order_and_retained_to_late_subscribers() {
        MosquittoBroker broker;
        QVERIFY(broker.Start());
        MqttClient sender(OptionsFor(broker, "sender"));
        QVERIFY(Subscribed(sender));
        QVERIFY(sender.Publish("talvero/t/state", "kept", 1, true));
        MqttClient receiver(OptionsFor(broker, "receiver"));
        receiver.Subscribe("talvero/t/#", 1);
        Heard heard(receiver);
        QVERIFY(Subscribed(receiver));
        // In order for one quality of service; across two the broker may reorder them (which the
        // site's intents are stamped for).
        for (int i = 1; i <= 50; ++i) {
            QVERIFY(sender.Publish("talvero/t/n", QByteArray::number(i), 1));
        }
        QVERIFY(QTest::qWaitFor([&] { return heard.lines.size() == 51; }, kWaitMs));
        QCOMPARE(heard.lines.first(), QStringLiteral("talvero/t/state kept (retained)"));
        for (int i = 1; i <= 50; ++i) {
            QCOMPARE(heard.lines[i], QStringLiteral("talvero/t/n %1").arg(i));
        }
    }

    void comes_back_with_the_broker() {
        MosquittoBroker broker;
        QVERIFY(broker.Start());
        MqttClient client(OptionsFor(broker, "returner"));
        client.Subscribe("talvero/t/back", 1);
        Heard heard(client);
        QVERIFY(Subscribed(client));
        QSignalSpy lost(&client, &MqttClient::Disconnected);
        broker.Kill();
        QVERIFY(lost.wait(kWaitMs));
        QVERIFY(!client.IsConnected());
        QVERIFY(!client.Publish("talvero/t/back", "while away", 1));
        QSignalSpy subscribed(&client, &MqttClient::Subscribed);
        QVERIFY(broker.Start());
        QVERIFY(subscribed.wait(kWaitMs));
        MqttClient other(OptionsFor(broker, "other"));
        QVERIFY(Subscribed(other));
        QVERIFY(other.Publish("talvero/t/back", "after", 1));
        QVERIFY(QTest::qWaitFor([&] { return !heard.lines.isEmpty(); }, kWaitMs));
        QCOMPARE(heard.lines, QStringList{"talvero/t/back after"});
    }

    void refused_login_says_why() {
        MosquittoBroker broker(std::vector<MosquittoBroker::User>{{"desk", "right"}});
        QVERIFY(broker.Start());
        MqttOptions options = OptionsFor(broker, "intruder");
        options.user = "desk";
        options.password = "wrong";
        MqttClient client(options);
        QSignalSpy lost(&client, &MqttClient::Disconnected);
        client.Start();
        QVERIFY(lost.wait(kWaitMs));
        QVERIFY2(lost.first().first().toString().contains("refused"),
                 qPrintable(lost.first().first().toString()));
        QVERIFY(!client.IsConnected());
    }

    // Certificates made here by openssl: an authority, and the broker's certificate it signed
    // for 127.0.0.1; and another authority that signed nothing of the broker's.
    void tls_with_the_brokers_authority_only() {
        QTemporaryDir dir;
        const auto openssl = [&dir](const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.start("openssl", arguments);
            return process.waitForFinished(kWaitMs) && process.exitCode() == 0;
        };
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                         "-out", "ca.crt", "-days", "2", "-subj", "/CN=test authority"}));
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key",
                         "-out", "other.crt", "-days", "2", "-subj", "/CN=other authority"}));
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "broker.key", "-out",
                         "broker.csr", "-subj", "/CN=127.0.0.1"}));
        QFile extensions(dir.filePath("extensions"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        QVERIFY(openssl({"x509", "-req", "-in", "broker.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                         "-CAcreateserial", "-out", "broker.crt", "-days", "2", "-extfile",
                         "extensions"}));
        MosquittoBroker broker;
        broker.ServeTls(dir.filePath("ca.crt"), dir.filePath("broker.crt"),
                        dir.filePath("broker.key"));
        QVERIFY(broker.Start());
        MqttOptions options = OptionsFor(broker, "tls");
        options.broker.tls = true;
        options.ca_file = dir.filePath("ca.crt");
        MqttClient client(options);
        client.Subscribe("talvero/t/secure", 1);
        Heard heard(client);
        QVERIFY(Subscribed(client));
        QVERIFY(client.Publish("talvero/t/secure", "sealed", 1));
        QVERIFY(QTest::qWaitFor([&] { return !heard.lines.isEmpty(); }, kWaitMs));
        QCOMPARE(heard.lines, QStringList{"talvero/t/secure sealed"});

        options.ca_file = dir.filePath("other.crt");
        MqttClient stranger(options);
        QSignalSpy lost(&stranger, &MqttClient::Disconnected);
        stranger.Start();
        QVERIFY(lost.wait(kWaitMs));
        QVERIFY2(lost.first().first().toString().contains("TLS"),
                 qPrintable(lost.first().first().toString()));
        QVERIFY(!stranger.IsConnected());
    }

    // A socket closed with messages unread is reset, and a broker that reads the reset before
    // the goodbye publishes the will: a desk that left cleanly would have its camera stopped.
    // (The race is seen reliably end to end, where the site's answers and state keep coming:
    // test_site checks that no desk that left cleanly is ever taken for gone.)
    void goodbye_leaves_no_will() {
        MosquittoBroker broker;
        QVERIFY(broker.Start());
        MqttClient watcher(OptionsFor(broker, "watcher"));
        watcher.Subscribe("talvero/t/will", 1);
        Heard heard(watcher);
        QVERIFY(Subscribed(watcher));
        for (int round = 0; round < 5; ++round) {
            MqttOptions options = OptionsFor(broker, QStringLiteral("leaver%1").arg(round));
            options.will = MqttWill{"talvero/t/will", "gone", 1, false};
            MqttClient leaver(options);
            leaver.Subscribe("talvero/t/busy", 0);
            QVERIFY(Subscribed(leaver));
            for (int i = 0; i < 200; ++i) {
                watcher.Publish("talvero/t/busy", QByteArray(100, 'x'), 0);
            }
            QSignalSpy gone(&leaver, &MqttClient::Disconnected);
            leaver.Disconnect();
            QVERIFY(QTest::qWaitFor([&] { return !gone.isEmpty(); }, kWaitMs));
        }
        // The watcher hears its own marker after anything the broker published before it.
        MqttClient marker(OptionsFor(broker, "marker"));
        QVERIFY(Subscribed(marker));
        QVERIFY(marker.Publish("talvero/t/will", "marker", 1));
        QVERIFY(QTest::qWaitFor([&] { return heard.lines.contains("talvero/t/will marker"); },
                                kWaitMs));
        QCOMPARE(heard.lines, QStringList{"talvero/t/will marker"});
    }
};

QTEST_GUILESS_MAIN(TestMqttClient)
#include "test_mqtt_client.moc"
