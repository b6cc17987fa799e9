// Dotted text to address and back, with the classic inet_addr rules, and the two byte orders.
#include <QTest>

#include "settings/inet_address.h"

class TestInetAddress : public QObject {
    Q_OBJECT

private slots:
    void inet_addr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dotted");
        QTest::newRow("plain") << "192.168.0.93"
                               << "192.168.0.93";
        QTest::newRow("zero") << "0.0.0.0"
                              << "0.0.0.0";
        QTest::newRow("all ones") << "255.255.255.255"
                                  << "255.255.255.255";
        // A lone number is the whole 32-bit address: 3232235613 is 0xC0A8005D, bytes 192, 168, 0,
        // 93.
        QTest::newRow("one part fills all") << "3232235613"
                                            << "192.168.0.93";
        // The last part fills all bytes left over: 258 is 0x000102 across three bytes, giving
        // 0.1.2 after the 10.
        QTest::newRow("two parts") << "10.258"
                                   << "10.0.1.2";
        QTest::newRow("three parts") << "10.1.258"
                                     << "10.1.1.2";
        // A leading 0 means octal and 0x hex: 0300 is 192, 0xA8 is 168, 0135 is 64 + 24 + 5 = 93.
        QTest::newRow("octal and hex parts") << "0300.0xA8.0.0135"
                                             << "192.168.0.93";
        QTest::newRow("trailing space ends it") << "127.0.0.1 junk"
                                                << "127.0.0.1";
        QTest::newRow("octet above 255") << "256.1.1.1"
                                         << "255.255.255.255";
        QTest::newRow("last part too large") << "1.2.3.256"
                                             << "255.255.255.255";
        QTest::newRow("five parts") << "1.2.3.4.5"
                                    << "255.255.255.255";
        QTest::newRow("empty part") << "1..2.3"
                                    << "255.255.255.255";
        QTest::newRow("trailing dot") << "1.2.3."
                                      << "255.255.255.255";
        QTest::newRow("letters") << "camera"
                                 << "255.255.255.255";
        // The leading 0 makes the part octal, where 8 is no digit.
        QTest::newRow("bad octal digit") << "08.1.1.1"
                                         << "255.255.255.255";
        QTest::newRow("leading space") << " 1.2.3.4"
                                       << "255.255.255.255";
        QTest::newRow("overflow") << "99999999999"
                                  << "255.255.255.255";
        QTest::newRow("empty") << ""
                               << "255.255.255.255";
    }

    void inet_addr() {
        QFETCH(QString, text);
        QFETCH(QString, dotted);
        QCOMPARE(InetNtoa(InetAddr(text)), dotted);
    }

    void network_form_has_the_first_octet_lowest() {
        const NetworkAddress network = InetAddr(QStringLiteral("192.168.0.93"));
        // 93 is 0x5D and sits in the top byte, 192 is 0xC0 in the lowest.
        QCOMPARE(network, 0x5D00A8C0u);
        QCOMPARE(SwapAddressBytes(network), 0xC0A8005Du);
        QCOMPARE(SwapAddressBytes(SwapAddressBytes(network)), network);
    }
};

QTEST_GUILESS_MAIN(TestInetAddress)
#include "test_inet_address.moc"
