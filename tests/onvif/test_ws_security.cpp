// The WS-Security PasswordDigest, Base64(SHA-1(nonce + Created + password)), checked against two
// independent sources: Debian's openssl command, and the arithmetic of the npm package onvif
// (0.8.3), a client many integrators use.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include "onvif/soap_envelope.h"
#include "onvif/soap_reply.h"
#include "onvif/ws_security.h"

namespace {

constexpr int kWaitMs = 30000;

// openssl's own SHA-1 of the bytes, in Base64.
QByteArray OpensslDigest(const QByteArray& bytes) {
    QProcess openssl;
    openssl.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("openssl dgst -sha1 -binary | openssl base64")});
    openssl.write(bytes);
    openssl.closeWriteChannel();
    openssl.waitForFinished(kWaitMs);
    return openssl.readAllStandardOutput().trimmed();
}

}  // namespace

class TestWsSecurity : public QObject {
    Q_OBJECT

private slots:
    void digest_matches_openssl_data();
    void digest_matches_openssl();
    void digest_matches_the_npm_onvif_package();
    void token_is_signed_at_the_cameras_time_in_utc();
};

void TestWsSecurity::digest_matches_openssl_data() {
    QTest::addColumn<QByteArray>("nonce");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("password");
    QTest::newRow("ASCII") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10")
                           << "2027-01-04T08:51:49Z"
                           << "admin";
    // Nonce bytes that are no text (a zero byte, bytes above 0x7F) and a password in UTF-8.
    QTest::newRow("binary nonce, UTF-8 password")
        << QByteArray::fromHex("00ff80fe7f0010203040506070809000") << "1999-12-31T23:59:59Z"
        << QString::fromUtf8("pässwörd€");
    QTest::newRow("empty password") << QByteArray("nonce") << "2030-06-01T12:00:00Z"
                                    << "";
}

void TestWsSecurity::digest_matches_openssl() {
    QFETCH(QByteArray, nonce);
    QFETCH(QString, created);
    QFETCH(QString, password);
    QCOMPARE(PasswordDigest(nonce, created, password),
             OpensslDigest(nonce + created.toUtf8() + password.toUtf8()));
}

void TestWsSecurity::digest_matches_the_npm_onvif_package() {
    const QDir clients(QStringLiteral(ONVIF_CLIENTS_DIR));
    if (!clients.exists(QStringLiteral("node_modules/onvif"))) {
        QFAIL(
            "the npm package onvif is not installed: run npm ci in tests/onvif/clients "
            "(scripts/install-deps.sh does)");
    }
    // The package makes its own nonce and timestamp and digests them with the password.
    QProcess node;
    node.setWorkingDirectory(clients.path());
    node.start(
        QStringLiteral("node"),
        {QStringLiteral("-e"),
         QStringLiteral("const {Cam} = require('onvif'); const cam = Object.create(Cam.prototype);"
                        "cam.username = 'operator'; cam.password = 'Op3rator!';"
                        "console.log(JSON.stringify(cam._passwordDigest()));")});
    QVERIFY(node.waitForFinished(kWaitMs));
    const QJsonObject told = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    QVERIFY2(told.contains(QLatin1String("passdigest")), node.readAllStandardError().constData());
    const QByteArray nonce =
        QByteArray::fromBase64(told[QLatin1String("nonce")].toString().toLatin1());
    QCOMPARE(PasswordDigest(nonce, told[QLatin1String("timestamp")].toString(),
                            QStringLiteral("Op3rator!")),
             told[QLatin1String("passdigest")].toString().toLatin1());
}

void TestWsSecurity::token_is_signed_at_the_cameras_time_in_utc() {
    const QByteArray nonce = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0");
    // A camera clock an hour ahead, given in another zone: Created is still UTC, to the second.
    const QDateTime camera_time =
        QDateTime(QDate(2027, 1, 4), QTime(10, 51, 49, 700), QTimeZone(3600));
    const UsernameToken token = MakeUsernameToken({"operator", "s3cret"}, nonce, camera_time);
    QCOMPARE(token.created, QStringLiteral("2027-01-04T09:51:49Z"));
    QCOMPARE(token.nonce, nonce.toBase64());
    QCOMPARE(token.digest, OpensslDigest(nonce + "2027-01-04T09:51:49Zs3cret"));

    // In the envelope: wsse:Security/UsernameToken with the digest type and Base64Binary nonce.
    const QByteArray envelope = SoapEnvelope([](QXmlStreamWriter&) {}, token);
    for (const char* part : {"oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">",
                             "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">",
                             "<wsu:Created>2027-01-04T09:51:49Z</wsu:Created>",
                             "<wsse:Username>operator</wsse:Username>"}) {
        QVERIFY2(envelope.contains(part), part);
    }
}

QTEST_MAIN(TestWsSecurity)
#include "test_ws_security.moc"
