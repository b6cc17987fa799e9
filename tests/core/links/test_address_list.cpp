// The device-address list scan and the endpoint table built from the eight lists.
#include <QTest>

#include "links/address_list.h"

namespace {

constexpr NetworkAddress kUnset = 0;
constexpr NetworkAddress kEndpoint = 0x0A0A0A0A;

// The device addresses a list names, scanned onto an empty table.
QList<int> Named(const QString& list) {
    EndpointTable table;
    table.fill(kUnset);
    ApplyAddressList(list, kEndpoint, table);
    QList<int> named;
    for (int device = 0; device <= kHighestDeviceAddress; ++device) {
        if (table[static_cast<std::size_t>(device)] == kEndpoint) {
            named << device;
        }
    }
    return named;
}

QList<int> Range(int first, int last) {
    QList<int> devices;
    for (int device = first; device <= last; ++device) {
        devices << device;
    }
    return devices;
}

}  // namespace

class TestAddressList : public QObject {
    Q_OBJECT

private slots:
    void scan_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("named");
        QTest::newRow("default list") << "1-64" << Range(1, 64);
        QTest::newRow("items and a range") << "3,5,7-10" << QList<int>{3, 5, 7, 8, 9, 10};
        QTest::newRow("two-digit range") << "12-15" << Range(12, 15);
        QTest::newRow("range crossing ten") << "9-10" << QList<int>{9, 10};
        QTest::newRow("range from nothing starts at 0") << "-5" << Range(0, 5);
        QTest::newRow("backward range names its start only") << "5-3" << QList<int>{5};
        QTest::newRow("third digit starts a new number") << "100" << QList<int>{0, 10};
        QTest::newRow("number above 64 stops") << "3,65,7" << QList<int>{3};
        QTest::newRow("range end above 64 stops") << "1-65" << QList<int>{1};
        QTest::newRow("range after a range starts at 0") << "3-5-7" << Range(0, 7);
        QTest::newRow("range after a comma starts at 0") << "5,-7" << Range(0, 7);
        QTest::newRow("letter") << "m" << QList<int>{};
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("leading space") << " 1-64" << QList<int>{};
        QTest::newRow("space stops") << "3 5" << QList<int>{3};
        QTest::newRow("64 is a device") << "64" << QList<int>{64};
        // A "-" without a digit after it ends the scan, at the end of the text or before
        // anything else.
        QTest::newRow("dash at the end") << "3-" << QList<int>{3};
        QTest::newRow("dash before comma") << "3-,5" << QList<int>{3};
        QTest::newRow("dash before letter") << "3-x" << QList<int>{3};
        QTest::newRow("lone dash") << "-" << QList<int>{};
        // Items that begin within the first 32 characters are read to their end.
        QTest::newRow("item starting at 32nd character is read whole")
            << QString(31, QLatin1Char(',')) + "42" << QList<int>{42};
        QTest::newRow("range starting at 32nd character is read whole")
            << QString(31, QLatin1Char(',')) + "-3" << Range(0, 3);
        QTest::newRow("item starting at 33rd character is not read")
            << QString(32, QLatin1Char(',')) + "42" << QList<int>{};
        QTest::newRow("digits only, just past the limit")
            << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16") << Range(1, 14);
    }

    void scan() {
        QFETCH(QString, list);
        QFETCH(QList<int>, named);
        QCOMPARE(Named(list), named);
    }

    void default_lists_route_everything_to_the_first_endpoint() {
        const Settings settings = DefaultSettings();
        const EndpointTable table = BuildAddressTable(settings);
        QCOMPARE(InetNtoa(table[0]), QStringLiteral("192.168.0.93"));
        for (int device = 1; device <= kHighestDeviceAddress; ++device) {
            QCOMPARE(table[static_cast<std::size_t>(device)], settings.IPAddress[0]);
        }
    }

    void later_list_wins_and_fallback_is_fixed() {
        Settings settings = DefaultSettings();
        settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
        settings.IPAddress[2] = InetAddr(QStringLiteral("127.0.0.3"));
        settings.StringNum[0] = QStringLiteral("1-10");
        settings.StringNum[2] = QStringLiteral("5");

        const EndpointTable table = BuildAddressTable(settings);

        for (int device = 0; device <= kHighestDeviceAddress; ++device) {
            QString expected = QStringLiteral("192.168.0.93");
            if (device == 5) {
                expected = QStringLiteral("127.0.0.3");
            } else if (device >= 1 && device <= 10) {
                expected = QStringLiteral("127.0.0.1");
            }
            QCOMPARE(InetNtoa(table[static_cast<std::size_t>(device)]), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestAddressList)
#include "test_address_list.moc"
