// What our ONVIF client makes of a camera that answers badly, over real HTTP and TLS on
// loopback: a reply that is not XML, a fault without a reason, a 10 MB reply, a redirect, a
// certificate that does not match its pin. Each ends in a clear reason and no move is sent.
#include <memory>

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/self_signed_certificate.h"
#include "virtual_onvif_camera.h"

namespace {

// A camera that answers every request alike, and keeps what it was asked; over TLS with the
// certificate and key when given.
class StubCamera final : public QTcpServer {
public:
    explicit StubCamera(QByteArray answer) : m_answer(std::move(answer)) {
        listen(QHostAddress::LocalHost, 0);
    }
    void UseTls(const QSslCertificate& certificate, const QSslKey& key) {
        m_certificate = certificate;
        m_key = key;
    }
    QUrl Url() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/onvif/device_service")
                        .arg(m_key.isNull() ? "http" : "https")
                        .arg(serverPort()));
    }
    QList<QByteArray> requests;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Read(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::sslErrors, socket, [](const QList<QSslError>&) {});
        if (!m_key.isNull()) {
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->startServerEncryption();
        }
    }

private:
    void Read(QSslSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : pending.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (pending.size() < end + 4 + length) {
            return;
        }
        requests << pending.mid(end + 4, length);
        pending.clear();
        socket->write(m_answer);
        socket->disconnectFromHost();
    }

    QByteArray m_answer;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::map<QSslSocket*, QByteArray> m_pending;
};

QByteArray HttpAnswer(const QByteArray& status, const QByteArray& body,
                      const QByteArray& headers = {}) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/soap+xml\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

bool AskedToMove(const StubCamera& camera) {
    for (const QByteArray& request : camera.requests) {
        if (request.contains("ContinuousMove")) {
            return true;
        }
    }
    return false;
}

Drive Right() {
    Drive drive;
    drive.pan = Speed::Full();
    return drive;
}

}  // namespace

class TestOnvifBadReplies : public QObject {
    Q_OBJECT

private slots:
    void bad_replies_end_in_a_clear_reason_data();
    void bad_replies_end_in_a_clear_reason();
    void self_signed_certificate_is_taken_only_when_it_matches_the_pin();
};

void TestOnvifBadReplies::bad_replies_end_in_a_clear_reason_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    const QByteArray fault_without_reason =
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:err=\"http://www.onvif.org/ver10/error\"><e:Body><e:Fault><e:Code>"
        "<e:Value>e:Receiver</e:Value><e:Subcode><e:Value>err:Broken</e:Value></e:Subcode>"
        "</e:Code></e:Fault></e:Body></e:Envelope>";
    QTest::newRow("not XML") << HttpAnswer("200 OK", "<html><body>Login</body")
                             << int(ExchangeResult::Outcome::LinkFailed)
                             << QStringLiteral("the camera's reply could not be read: not XML");
    QTest::newRow("no body at all")
        << HttpAnswer("200 OK", {}) << int(ExchangeResult::Outcome::LinkFailed)
        << QStringLiteral("an empty document");
    QTest::newRow("a fault without a reason")
        << HttpAnswer("500 Internal Server Error", fault_without_reason)
        << int(ExchangeResult::Outcome::Refused)
        << QStringLiteral("SOAP fault err:Broken (the camera gave no reason)");
    QTest::newRow("a 10 MB reply")
        << HttpAnswer("200 OK", QByteArray(qsizetype{10} * 1024 * 1024, 'x'))
        << int(ExchangeResult::Outcome::LinkFailed) << QStringLiteral("larger than 1048576 bytes");
    QTest::newRow("a redirect") << HttpAnswer("302 Found", {},
                                              "Location: http://127.0.0.2:9/elsewhere\r\n")
                                << int(ExchangeResult::Outcome::LinkFailed)
                                << QStringLiteral(
                                       "a redirect to http://127.0.0.2:9/elsewhere: not followed");
    QTest::newRow("an HTTP error without SOAP")
        << HttpAnswer("503 Service Unavailable", "busy") << int(ExchangeResult::Outcome::Refused)
        << QStringLiteral("HTTP 503");
}

void TestOnvifBadReplies::bad_replies_end_in_a_clear_reason() {
    QFETCH(QByteArray, answer);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    StubCamera camera(answer);
    OnvifClient client(camera.Url());
    const ExchangeResult moved = client.Send(Right());
    QCOMPARE(int(moved.outcome), kind);
    QVERIFY2(moved.reason.contains(reason), qPrintable(moved.reason));
    QVERIFY(!camera.requests.isEmpty());
    QVERIFY(!AskedToMove(camera));
}

void TestOnvifBadReplies::self_signed_certificate_is_taken_only_when_it_matches_the_pin() {
    if (!QSslSocket::supportsSsl()) {
        QFAIL("Qt has no TLS backend here");
    }
    // openssl's own reading of the fingerprint, to set against ours.
    const SelfSignedCertificate made;
    QVERIFY(made.Made());
    const QString& fingerprint = made.fingerprint;
    QCOMPARE(CertificatePin::FingerprintOf(made.certificate), fingerprint);

    const QString other = QStringLiteral("SHA256:") + QString(QStringLiteral("AB:")).repeated(31) +
                          QStringLiteral("AB");
    const struct {
        std::optional<CertificatePin> pin;
        QString reason;
        bool reached;
    } cases[] = {
        {std::nullopt,
         QStringLiteral("the camera's certificate %1 is not trusted; pin it to accept it")
             .arg(fingerprint),
         false},
        {CertificatePin::Parse(other),
         QStringLiteral("the camera's certificate %1 does not match the pin %2")
             .arg(fingerprint, other),
         false},
        // Pinned right, the request reaches the camera, whose answer is then read.
        {CertificatePin::Parse(fingerprint.toLower()), QStringLiteral("not XML"), true},
    };
    for (const auto& [pin, reason, reached] : cases) {
        StubCamera camera(HttpAnswer("200 OK", "not a SOAP reply"));
        camera.UseTls(made.certificate, made.key);
        OnvifPoster::Options options;
        options.pin = pin;
        OnvifClient client(camera.Url(), kCredentials, options);
        const ExchangeResult moved = client.Send(Right());
        QCOMPARE(moved.outcome, ExchangeResult::Outcome::LinkFailed);
        QVERIFY2(moved.reason.contains(reason), qPrintable(moved.reason));
        QCOMPARE(!camera.requests.isEmpty(), reached);
        QVERIFY(!AskedToMove(camera));
    }
}

QTEST_MAIN(TestOnvifBadReplies)
#include "test_onvif_bad_replies.moc"
