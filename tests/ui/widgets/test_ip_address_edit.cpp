// The IP-address control: its host-form value, blank fields, and typing across its four fields.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "widgets/ip_address_edit.h"

// Checks that the control's four fields and its 32-bit value agree in both directions, with the
// first field holding the highest byte. QTest pairs a test with its table by the _data suffix, so
// the two must be renamed together. The typing test sends keys to whatever holds the focus, so it
// needs an active window first.
class TestIpAddressEdit : public QObject {
    Q_OBJECT

private slots:
    void shows_and_reads_the_host_form_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("first octet highest")
            << quint32(0xC0A8005D) << QStringList{"192", "168", "0", "93"};
        QTest::newRow("zero") << quint32(0) << QStringList{"0", "0", "0", "0"};
        QTest::newRow("all ones") << quint32(0xFFFFFFFF) << QStringList{"255", "255", "255", "255"};
    }

    void shows_and_reads_the_host_form() {
        QFETCH(quint32, address);
        QFETCH(QStringList, fields);
        IpAddressEdit edit;
        edit.SetAddress(address);
        QStringList shown;
        for (int i = 0; i < IpAddressEdit::kOctets; ++i) {
            shown << edit.Field(i)->text();
        }
        QCOMPARE(shown, fields);
        QCOMPARE(edit.Address(), address);
    }

    void blank_fields_read_as_zero() {
        IpAddressEdit edit;
        edit.Field(0)->setText("10");
        edit.Field(3)->setText("7");
        QCOMPARE(edit.Address(), quint32(0x0A000007));
    }

    void typing_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<quint32>("address");
        QTest::newRow("dots move on") << "10.1.2.3" << quint32(0x0A010203);
        QTest::newRow("a third digit moves on") << "192168001002" << quint32(0xC0A80102);
        // The 6 would make 256, so it is dropped and 25 stays in the first field: 25 is 0x19, the
        // highest byte.
        QTest::newRow("above 255 is refused") << "256" << quint32(0x19000000);
        QTest::newRow("a dot in an empty field stays") << ".7" << quint32(0x07000000);
        // The first backspace only returns to the first field, the second deletes the 0 of 10, and
        // the 5 then makes 15, which is 0x0F.
        QTest::newRow("backspace in an empty field goes back") << "10.\b\b5" << quint32(0x0F000000);
    }

    // Keys go wherever the focus is, as the operator's would.
    void typing() {
        QFETCH(QString, keys);
        QFETCH(quint32, address);
        IpAddressEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        QCOMPARE(QApplication::focusWidget(), edit.Field(0));
        // The focus widget is looked up again for each key, because the key before may have moved
        // the focus.
        for (const QChar key : keys) {
            QTest::keyClicks(QApplication::focusWidget(), QString(key));
        }
        QCOMPARE(edit.Address(), address);
    }
};

QTEST_MAIN(TestIpAddressEdit)
#include "test_ip_address_edit.moc"
