// The access token: 128 random bits in hex, and the check that it matches.
#include <QRegularExpression>
#include <QTest>

#include "remote_token.h"

class TestRemoteToken : public QObject {
    Q_OBJECT

private slots:
    void new_tokens_are_128_bits_of_hex_and_differ() {
        const QString first = NewRemoteToken();
        QCOMPARE(first.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
        QVERIFY(first != NewRemoteToken());
    }

    void matches_data() {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the token") << QByteArray("0123456789abcdef0123456789abcdef") << true;
        QTest::newRow("last byte") << QByteArray("0123456789abcdef0123456789abcde0") << false;
        QTest::newRow("first byte") << QByteArray("1123456789abcdef0123456789abcdef") << false;
        QTest::newRow("a prefix") << QByteArray("0123456789abcdef") << false;
        QTest::newRow("longer") << QByteArray("0123456789abcdef0123456789abcdef0") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void matches() {
        QFETCH(QByteArray, given);
        QFETCH(bool, matches);
        QCOMPARE(TokenMatches(given, QStringLiteral("0123456789abcdef0123456789abcdef")), matches);
        QVERIFY(!TokenMatches(QByteArray(), QString()));  // no token set lets no one in
    }

    void the_header_before_the_query() {
        QCOMPARE(TokenOfRequest("Bearer abc", QStringLiteral("def")), QByteArray("abc"));
        QCOMPARE(TokenOfRequest(QByteArray(), QStringLiteral("def")), QByteArray("def"));
        QCOMPARE(TokenOfRequest("Basic abc", QString()), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestRemoteToken)
#include "test_remote_token.moc"
