// The configuration dialog and the Configure button, over a real settings file and loopback.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "config/config_dialog.h"
#include "config/config_ids.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/keypad_desk.h"
#include "widgets/icon_button.h"
#include "widgets/ip_address_edit.h"

namespace {

constexpr int kWaitMs = 10000;

using namespace config_ids;
constexpr int kConfigureKey = keypad_ids::kConfigure;
constexpr int kLeftKey = keypad_ids::kLeft;

const QString kResetFrame = QStringLiteral("FF 01 00 07 00 5C 64");

// A pseudo-terminal: the serial link opens its device end; the test reads what the link wrote
// and the line settings it chose from the master end.
class PseudoTerminal {
public:
    PseudoTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            m_device = QString::fromLocal8Bit(::ptsname(m_master));
        }
    }
    ~PseudoTerminal() {
        if (m_master >= 0) {
            ::close(m_master);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& Device() const { return m_device; }
    // The bit rate of the device end, as the link last set it.
    speed_t Speed() const {
        termios line{};
        return ::tcgetattr(m_master, &line) == 0 ? ::cfgetospeed(&line) : speed_t(0);
    }
    // What has come out of the device end, waiting for at least `count` bytes.
    QByteArray Read(int count) {
        const QDeadlineTimer deadline(kWaitMs);
        while (m_received.size() < count && !deadline.hasExpired()) {
            pollfd ready{m_master, POLLIN, 0};
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0) {
                break;
            }
            char bytes[64];
            const ssize_t got = ::read(m_master, bytes, sizeof bytes);
            if (got <= 0) {
                break;
            }
            m_received.append(bytes, got);
        }
        return m_received;
    }

private:
    int m_master;
    QString m_device;
    QByteArray m_received;
};

class FixedPosition final : public WindowPositionSource {
public:
    std::optional<QPoint> MainWindowPosition() const override { return QPoint(40, 50); }
};

QStringList Hex(const QList<QByteArray>& datagrams) {
    QStringList hex;
    for (const QByteArray& datagram : datagrams) {
        hex << QString::fromLatin1(datagram.toHex(' ').toUpper());
    }
    return hex;
}

// The keypad's settings and links, and the keypad itself once opened, with its dialogs.
struct Desk : KeypadDesk {
    using KeypadDesk::KeypadDesk;
    void OpenKeypad() { KeypadDesk::OpenKeypad(true); }
    bool NetworkOpen() { return LinksOpen(); }
    // Presses the keypad's Configure button; `drive` acts on the dialog while it runs. A dialog
    // that drive left open is cancelled, so that a failing check cannot hang the test.
    void Configure(const std::function<void(ConfigDialog&)>& drive) {
        QTimer::singleShot(0, keypad.get(), [this, drive] {
            auto* dialog = keypad->findChild<ConfigDialog*>();
            QVERIFY(dialog != nullptr);
            drive(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        QTest::mouseClick(FindControl<IconButton>(*keypad, kConfigureKey), Qt::LeftButton);
    }
    std::unique_ptr<ConfigDialog> Dialog() {
        auto dialog = std::make_unique<ConfigDialog>(station, store, position);
        dialog->show();
        return dialog;
    }
    QByteArray StoreFile() const {
        QFile file(dir.filePath("Talvero.conf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FixedPosition position;
};

void SerialAlone(Settings& settings, const QString& device, std::int32_t rate) {
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.ComDevice = device;
    settings.BaudRate = rate;
}

// Types an address into the four fields of an address control.
void TypeAddress(IpAddressEdit* edit, const QString& dotted) {
    const QStringList octets = dotted.split(u'.');
    for (int i = 0; i < IpAddressEdit::kOctets; ++i) {
        edit->Field(i)->selectAll();
        QTest::keyClicks(edit->Field(i), octets.value(i));
    }
}

void Retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

HostAddress Host(const char* dotted) {
    return ToHostOrder(InetAddr(QString::fromLatin1(dotted)));
}

}  // namespace

class TestConfigDialog : public QObject {
    Q_OBJECT

private slots:
    void opening_shows_the_record_and_copies_nothing() {
        Desk desk([](Settings& s) {
            s.ComPort = 3;
            s.BaudRate = 9600;
            s.FlagCom = 1;
            s.FlagLan = 0;
            s.StringNum[4] = QStringLiteral("20-30");
            s.StringNum[5] = QStringLiteral("31");
        });
        // The dialog shows the stored forms in its controls' own: the address in host order.
        desk.station.settings.IPPort = 6100;
        desk.station.settings.IPAddress[1] = SwapAddressBytes(Host("10.0.0.2"));
        const Settings before = desk.station.settings;

        auto dialog = desk.Dialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Configuration"));
        QCOMPARE(FindControl<QComboBox>(*dialog, kRateList)->currentText(), QStringLiteral("9600"));
        QCOMPARE(FindControl<QLineEdit>(*dialog, kComPort)->text(), QStringLiteral("3"));
        auto* protocol = FindControl<QComboBox>(*dialog, kProtocolList);
        QCOMPARE(protocol->currentText(), QStringLiteral("Pelco D"));
        QCOMPARE(protocol->count(), 2);
        QCOMPARE(protocol->itemText(1), QStringLiteral("Pelco P"));
        QCOMPARE(FindControl<QLineEdit>(*dialog, kIPPort)->text(), QStringLiteral("6100"));
        QCOMPARE(FindControl<IpAddressEdit>(*dialog, kIPMask)->Address(), Host("255.255.255.0"));
        QCOMPARE(FindControl<IpAddressEdit>(*dialog, kAddresses[1])->Address(), Host("10.0.0.2"));
        QCOMPARE(FindControl<IpAddressEdit>(*dialog, kAddresses[0])->Field(0)->text(),
                 QStringLiteral("127"));
        QVERIFY(!FindControl<QCheckBox>(*dialog, kFlagLan)->isChecked());
        QVERIFY(FindControl<QCheckBox>(*dialog, kFlagCom)->isChecked());
        // Rows 5 and 6 hold their lists in the boxes 1006 and 1005.
        QCOMPARE(FindControl<QLineEdit>(*dialog, kLists[4])->text(), QStringLiteral("20-30"));
        QCOMPARE(FindControl<QLineEdit>(*dialog, kLists[5])->text(), QStringLiteral("31"));
        QCOMPARE(FindControl<QLineEdit>(*dialog, kLists[0])->maxLength(), 32);

        QCOMPARE(desk.station.settings, before);
        QCOMPARE(desk.log.events, QStringList{});
    }

    // What a rate pick or COM-port typing copies stays in the record whatever the dialog's
    // result; the links reopened after it use it, the store does not see it.
    void rate_pick_then_cancel_reopens_the_serial_link_at_the_picked_rate() {
        PseudoTerminal line;
        QVERIFY(!line.Device().isEmpty());
        Desk desk([&](Settings& s) { SerialAlone(s, line.Device(), 9600); });
        const QString stored_rate = desk.Stored("BaudRate");
        const NetworkAddress stored_first_address = desk.station.settings.IPAddress[0];
        desk.OpenKeypad();
        QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        QCOMPARE(line.Speed(), speed_t(B9600));

        desk.Configure([](ConfigDialog& dialog) {
            TypeAddress(FindControl<IpAddressEdit>(dialog, kAddresses[0]), "127.0.0.9");
            auto* rates = FindControl<QComboBox>(dialog, kRateList);
            QCOMPARE(rates->currentText(), QStringLiteral("9600"));
            QTest::keyClick(rates, Qt::Key_Down);
            QCOMPARE(rates->currentText(), QStringLiteral("57600"));
            QTest::mouseClick(FindControl<QPushButton>(dialog, kCancel), Qt::LeftButton);
        });

        QCOMPARE(desk.station.settings.BaudRate, 57600);
        QCOMPARE(desk.Stored("BaudRate"), stored_rate);
        QVERIFY(desk.station.SerialIsOpen());
        QCOMPARE(line.Speed(), speed_t(B57600));
        // The edited address waits in the record for the next opening; the links keep the old
        // one until a Save.
        QCOMPARE(desk.station.settings.IPAddress[0], stored_first_address);
        auto again = desk.Dialog();
        QCOMPARE(FindControl<IpAddressEdit>(*again, kAddresses[0])->Address(), Host("127.0.0.9"));
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
    }

    // Edits to every other control, and a Save the checks refused, reach neither the station
    // nor the store when the operator cancels; the next opening shows the settings as they were.
    void cancel_after_edits_leaves_the_settings_and_the_store_as_they_were() {
        Desk desk;
        const Settings before = desk.station.settings;
        const QByteArray stored = desk.StoreFile();
        const CameraTable cameras = desk.station.Cameras();
        auto dialog = desk.Dialog();
        TypeAddress(FindControl<IpAddressEdit>(*dialog, kAddresses[0]), "127.0.0.9");
        TypeAddress(FindControl<IpAddressEdit>(*dialog, kIPMask), "255.0.0.0");
        Retype(FindControl<QLineEdit>(*dialog, kIPPort), QStringLiteral("6100"));
        Retype(FindControl<QLineEdit>(*dialog, kLists[0]), QStringLiteral("7"));
        Retype(FindControl<QComboBox>(*dialog, kComDevice)->lineEdit(),
               QStringLiteral("/dev/ttyUSB7"));
        QTest::keyClick(FindControl<QComboBox>(*dialog, kProtocolList), Qt::Key_Down);
        QTest::mouseClick(FindControl<QCheckBox>(*dialog, kFlagCom), Qt::LeftButton);
        Retype(FindControl<QLineEdit>(*dialog, kLists[1]), QStringLiteral("256"));
        QTest::mouseClick(FindControl<QPushButton>(*dialog, kSave), Qt::LeftButton);
        QVERIFY(dialog->isVisible());

        QTest::mouseClick(FindControl<QPushButton>(*dialog, kCancel), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(desk.station.settings, before);
        QCOMPARE(desk.StoreFile(), stored);
        QVERIFY(desk.station.Cameras() == cameras);
        auto again = desk.Dialog();
        QCOMPARE(FindControl<IpAddressEdit>(*again, kAddresses[0])->Address(),
                 SwapAddressBytes(before.IPAddress[0]));
        QCOMPARE(FindControl<QLineEdit>(*again, kLists[0])->text(), before.StringNum[0]);
    }

    void com_port_typing_copies_every_control_and_warns_when_emptied() {
        Desk desk;
        auto dialog = desk.Dialog();
        auto* com_port = FindControl<QLineEdit>(*dialog, kComPort);
        Retype(FindControl<QLineEdit>(*dialog, kLists[1]), QStringLiteral("5"));
        QCOMPARE(desk.station.settings.StringNum[1], QString());

        QTest::keyClicks(com_port, QStringLiteral("2"));
        QCOMPARE(desk.station.settings.ComPort, 12);
        QCOMPARE(desk.station.settings.StringNum[1], QStringLiteral("5"));
        QCOMPARE(desk.log.events, QStringList{});

        com_port->selectAll();
        QTest::keyClick(com_port, Qt::Key_Backspace);
        QCOMPARE(desk.log.events, QStringList{"warning: Введите целое число."});
        QCOMPARE(desk.station.settings.ComPort, 12);
        QCOMPARE(dialog->focusWidget(), com_port);
    }

    void save_writes_every_value_but_hue_and_routes_by_the_new_lists() {
        Desk desk([](Settings& s) { s.StringNum[0] = QStringLiteral("1-64"); });
        QSettings(desk.dir.filePath("Talvero.conf"), QSettings::IniFormat)
            .setValue("Settings/Hue", 123);
        const quint16 new_port = FreeUdpPort();
        // Address 1 moves from endpoint 1 to endpoint 3; each listener holds its port first.
        UdpListener first_endpoint;
        UdpListener third_endpoint;
        QVERIFY(first_endpoint.Bind(QStringLiteral("127.0.0.1"), new_port));
        QVERIFY(third_endpoint.Bind(QStringLiteral("127.0.0.3"), new_port));
        desk.OpenKeypad();
        QVERIFY(desk.NetworkOpen());
        desk.keypad->move(70, 80);

        bool accepted = false;
        desk.Configure([&](ConfigDialog& dialog) {
            Retype(FindControl<QLineEdit>(dialog, kComPort), QStringLiteral("3"));
            QTest::keyClick(FindControl<QComboBox>(dialog, kRateList), Qt::Key_Down);
            Retype(FindControl<QLineEdit>(dialog, kIPPort), QString::number(new_port));
            TypeAddress(FindControl<IpAddressEdit>(dialog, kIPMask), "255.255.0.0");
            for (int row = 0; row < 8; ++row) {
                TypeAddress(FindControl<IpAddressEdit>(dialog, kAddresses[row]),
                            QStringLiteral("127.0.0.%1").arg(row + 1));
                Retype(FindControl<QLineEdit>(dialog, kLists[row]),
                       QStringLiteral("%1").arg(row + 20));
            }
            Retype(FindControl<QLineEdit>(dialog, kLists[0]), QStringLiteral("2-19"));
            Retype(FindControl<QLineEdit>(dialog, kLists[2]), QStringLiteral("1,5"));
            Retype(FindControl<QComboBox>(dialog, kComDevice)->lineEdit(),
                   QStringLiteral("/dev/ttyUSB7"));
            QTest::mouseClick(FindControl<QPushButton>(dialog, kSave), Qt::LeftButton);
            accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
        });
        QVERIFY(accepted);

        const QStringList names{
            "IPMask",     "IPPort",     "IPAddress",  "IPAddress2", "IPAddress3", "IPAddress4",
            "IPAddress5", "IPAddress6", "IPAddress7", "IPAddress8", "StringNum",  "StringNum2",
            "StringNum3", "StringNum4", "StringNum5", "StringNum6", "StringNum7", "StringNum8",
            "BaudRate",   "Protocol",   "ComPort",    "FlagCom",    "FlagLan",    "Left",
            "Top",        "Hue",        "ComDevice"};
        QStringList stored;
        for (const QString& name : names) {
            stored << desk.Stored(name);
        }
        QCOMPARE(stored, QStringList({"255.255.0.0", QString::number(new_port),
                                      "127.0.0.1",   "127.0.0.2",
                                      "127.0.0.3",   "127.0.0.4",
                                      "127.0.0.5",   "127.0.0.6",
                                      "127.0.0.7",   "127.0.0.8",
                                      "2-19",        "21",
                                      "1,5",         "23",
                                      "24",          "25",
                                      "26",          "27",
                                      "4800",        "0",
                                      "3",           "0",
                                      "1",           "70",
                                      "80",          "123",
                                      "/dev/ttyUSB7"}));

        QTest::mouseClick(FindControl<IconButton>(*desk.keypad, kLeftKey), Qt::LeftButton);
        QCOMPARE(Hex(third_endpoint.Received()),
                 QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
        QCOMPARE(first_endpoint.Received().size(), 0);
    }

    void save_refuses_values_the_store_reads_as_missing_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("COM port 0") << kComPort << "0"
                                    << "window error: Enter a COM port number of 1 or more";
        QTest::newRow("IP port 0") << kIPPort << "0"
                                   << "window error: Enter IP port from 1 to 65535";
        QTest::newRow("IP port 70000") << kIPPort << "70000"
                                       << "window error: Enter IP port from 1 to 65535";
        QTest::newRow("list m") << kLists[3] << "m"
                                << "window error: Row 4: \"m\" is not a list of device numbers";
        // Stored lists keep being read as they always were ("256" as 25 and 6, "60-70" as 60),
        // but one typed now must read as it looks.
        QTest::newRow("list 256") << kLists[1] << "256"
                                  << "window error: Row 2: \"256\" is past 64";
        QTest::newRow("list 60-70") << kLists[0] << "1,60-70"
                                    << "window error: Row 1: the range \"60-70\" runs past 64";
    }

    void save_refuses_values_the_store_reads_as_missing() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Desk desk;
        const QByteArray stored = desk.StoreFile();
        const CameraTable cameras = desk.station.Cameras();
        auto dialog = desk.Dialog();
        auto* field = FindControl<QLineEdit>(*dialog, id);
        Retype(field, text);
        desk.log.events.clear();

        QTest::mouseClick(FindControl<QPushButton>(*dialog, kSave), Qt::LeftButton);
        QCOMPARE(desk.log.events, QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), field);
        QCOMPARE(desk.StoreFile(), stored);
        QCOMPARE(desk.station.settings.IPPort, int(desk.port));
        QVERIFY(desk.station.Cameras() == cameras);
    }

    // Opening and saving changes nothing the operator did not edit: a list longer than the 32
    // characters one may type, and a protocol the list does not offer, are saved as they were.
    void save_keeps_what_the_operator_did_not_edit() {
        const QString long_list = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,1-45");
        Desk desk([&](Settings& s) {
            s.StringNum[0] = long_list;
            s.StringNum[2] = QStringLiteral("60-70");
            s.Protocol = 7;
        });
        auto dialog = desk.Dialog();
        auto* list = FindControl<QLineEdit>(*dialog, kLists[0]);
        QCOMPARE(list->text(), long_list);
        QTest::mouseClick(FindControl<QPushButton>(*dialog, kSave), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(desk.Stored("StringNum"), long_list);
        QCOMPARE(desk.Stored("Protocol"), QStringLiteral("7"));
        QCOMPARE(desk.Stored("StringNum3"), QStringLiteral("60-70"));
        QCOMPARE(desk.station.settings.StringNum[0], long_list);

        // Typing is still held to 32 characters in a field that held less.
        auto again = desk.Dialog();
        auto* short_list = FindControl<QLineEdit>(*again, kLists[1]);
        QTest::keyClicks(short_list, QString(40, u'1'));
        QCOMPARE(short_list->text().size(), 32);
    }

    void rate_outside_the_list_shows_2400_and_is_saved_as_loaded() {
        Desk desk([](Settings& s) { s.BaudRate = 19200; });
        auto dialog = desk.Dialog();
        QCOMPARE(FindControl<QComboBox>(*dialog, kRateList)->currentText(), QStringLiteral("2400"));
        QTest::mouseClick(FindControl<QPushButton>(*dialog, kSave), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(desk.station.settings.BaudRate, 19200);
        QCOMPARE(desk.Stored("BaudRate"), QStringLiteral("19200"));
    }

    void reset_sends_the_reset_frame_and_keeps_the_dialog_open() {
        Desk desk;
        QVERIFY(desk.listener_bound);
        desk.station.OpenLinks();
        auto dialog = desk.Dialog();
        Retype(FindControl<QLineEdit>(*dialog, kLists[0]), QStringLiteral("7"));
        const Settings before = desk.station.settings;

        QTest::mouseClick(FindControl<QPushButton>(*dialog, kReset), Qt::LeftButton);
        QCOMPARE(Hex(desk.listener.Received()), QStringList{kResetFrame});
        QVERIFY(dialog->isVisible());
        QCOMPARE(desk.station.settings, before);
    }

    // The Configure button closed the port; Reset opens it for its frame and closes it again.
    void reset_reaches_the_camera_on_the_serial_link_alone() {
        PseudoTerminal line;
        QVERIFY(!line.Device().isEmpty());
        Desk desk([&](Settings& s) { SerialAlone(s, line.Device(), 4800); });
        desk.OpenKeypad();
        QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);

        bool closed_again = false;
        desk.Configure([&](ConfigDialog& dialog) {
            QVERIFY(!desk.station.SerialIsOpen());
            QTest::mouseClick(FindControl<QPushButton>(dialog, kReset), Qt::LeftButton);
            closed_again = !desk.station.SerialIsOpen() && dialog.isVisible();
        });
        QVERIFY(closed_again);
        QCOMPARE(QString::fromLatin1(line.Read(7).toHex(' ').toUpper()), kResetFrame);
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
    }

    // Pelco P picked in the dialog: the keypad's next press goes out as 8-byte Pelco-P frames on
    // whichever link carries it, and the choice is stored and shown again.
    void pelco_p_picked_in_the_dialog_data() {
        QTest::addColumn<bool>("serial");
        QTest::newRow("network") << false;
        QTest::newRow("serial") << true;
    }
    void pelco_p_picked_in_the_dialog() {
        QFETCH(bool, serial);
        PseudoTerminal line;
        QVERIFY(!line.Device().isEmpty());
        Desk desk([&](Settings& s) {
            if (serial) {
                SerialAlone(s, line.Device(), 9600);
            }
        });
        desk.OpenKeypad();
        if (serial) {
            QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        } else {
            QVERIFY(desk.NetworkOpen());
        }
        desk.Configure([](ConfigDialog& dialog) {
            QTest::keyClick(FindControl<QComboBox>(dialog, kProtocolList), Qt::Key_Down);
            QTest::mouseClick(FindControl<QPushButton>(dialog, kSave), Qt::LeftButton);
        });
        QCOMPARE(desk.Stored("Protocol"), QStringLiteral("1"));
        if (serial) {
            QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        }
        // Pan left at the start speed, then the stop, for camera 1 at wire address 0.
        const QStringList expected{"A0 00 00 04 1F 00 AF 14", "A0 00 00 00 00 00 AF 0F"};
        QTest::mousePress(FindControl<IconButton>(*desk.keypad, kLeftKey), Qt::LeftButton);
        // A hand lets go after the line has carried the press; a stop any sooner would take the
        // press out of the line's queue.
        if (serial) {
            QCOMPARE(line.Read(8).size(), 8);
        }
        QTest::mouseRelease(FindControl<IconButton>(*desk.keypad, kLeftKey), Qt::LeftButton);
        if (serial) {
            QCOMPARE(QString::fromLatin1(line.Read(16).toHex(' ').toUpper()),
                     expected.join(QLatin1Char(' ')));
        } else {
            QCOMPARE(desk.Frames(), expected);
        }
        auto dialog = desk.Dialog();
        QCOMPARE(FindControl<QComboBox>(*dialog, kProtocolList)->currentText(),
                 QStringLiteral("Pelco P"));
    }

    void reset_on_a_serial_device_that_is_gone_says_so() {
        Desk desk(
            [](Settings& s) { SerialAlone(s, QStringLiteral("/dev/talvero-missing"), 2400); });
        auto dialog = desk.Dialog();
        QTest::mouseClick(FindControl<QPushButton>(*dialog, kReset), Qt::LeftButton);
        QCOMPARE(desk.log.events, QStringList{"window error: It is impossible to initialize port"});
        QVERIFY(!desk.station.SerialIsOpen());
    }
};

QTEST_MAIN(TestConfigDialog)
#include "test_config_dialog.moc"
