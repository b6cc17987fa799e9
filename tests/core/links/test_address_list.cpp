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

    // Whether a list reads as it looks, and if not why; beside it what the scan names, which for
    // a clean list is just what it says.
    void list_problems_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QList<int>>("named");
        QTest::newRow("empty") << ""
                               << "" << QList<int>{};
        QTest::newRow("default list") << "1-64"
                                      << "" << Range(1, 64);
        QTest::newRow("items and a range") << "3,5,7-10"
                                           << "" << QList<int>{3, 5, 7, 8, 9, 10};
        QTest::newRow("0 and a leading zero") << "0,05"
                                              << "" << QList<int>{0, 5};
        QTest::newRow("empty items") << "3,,5,"
                                     << "" << QList<int>{3, 5};
        QTest::newRow("an item starting at the 32nd character")
            << QString(31, QLatin1Char(',')) + "42"
            << "" << QList<int>{42};
        QTest::newRow("three digits") << "256"
                                      << "\"256\" is past 64" << QList<int>{6, 25};
        QTest::newRow("a number past 64") << "3,65"
                                          << "\"65\" is past 64" << QList<int>{3};
        QTest::newRow("three digits up to 64")
            << "007"
            << "\"007\" has more than two digits" << QList<int>{0, 7};
        QTest::newRow("a range past 64") << "60-70"
                                         << "the range \"60-70\" runs past 64" << QList<int>{60};
        QTest::newRow("a range ending in three digits")
            << "1-640"
            << "the range \"1-640\" runs past 64" << Range(0, 64);
        QTest::newRow("a letter") << "1-8a"
                                  << "\"a\" is not a digit, \",\" or \"-\"" << Range(1, 8);
        QTest::newRow("a space") << " 1-64"
                                 << "\" \" is not a digit, \",\" or \"-\"" << QList<int>{};
        QTest::newRow("a range without a first number")
            << "-5"
            << "a range has no first number: \"-5\"" << Range(0, 5);
        QTest::newRow("a range after a range")
            << "3-5-7,9"
            << "a range has no first number: \"-7\"" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 9};
        QTest::newRow("a range without a last number")
            << "3-,5"
            << "a range has no last number: \"3-\"" << QList<int>{3};
        QTest::newRow("a backward range") << "5-3"
                                          << "the range \"5-3\" runs backwards" << QList<int>{5};
        QTest::newRow("past the 32nd character")
            << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")
            << "only the first 32 characters are read" << Range(1, 14);
    }

    void list_problems() {
        QFETCH(QString, list);
        QFETCH(QString, problem);
        QFETCH(QList<int>, named);
        QCOMPARE(AddressListProblem(list).value_or(QString()), problem);
        QCOMPARE(Named(list), named);
    }

    void default_lists_route_everything_to_the_first_endpoint() {
        const Settings settings = DefaultSettings();
        const EndpointTable table = BuildAddressTable(settings);
        QCOMPARE(table[0], kNoEndpoint);
        for (int device = 1; device <= kHighestDeviceAddress; ++device) {
            QCOMPARE(table[static_cast<std::size_t>(device)], settings.IPAddress[0]);
        }
    }

    // A device no list names has no endpoint at all, not a fixed host on the LAN.
    void later_list_wins_and_unnamed_devices_have_no_endpoint() {
        Settings settings = DefaultSettings();
        settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
        settings.IPAddress[2] = InetAddr(QStringLiteral("127.0.0.3"));
        settings.StringNum[0] = QStringLiteral("1-10");
        settings.StringNum[2] = QStringLiteral("5");

        const EndpointTable table = BuildAddressTable(settings);

        for (int device = 0; device <= kHighestDeviceAddress; ++device) {
            QString expected = QStringLiteral("0.0.0.0");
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
