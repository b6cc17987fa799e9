// The operator's messages: every text exactly as the operator reads it, its look and its owner.
#include <QTest>

#include "operator_messages.h"

Q_DECLARE_METATYPE(Message)
Q_DECLARE_METATYPE(MessageLook)

class TestOperatorMessages : public QObject {
    Q_OBJECT

private slots:
    void catalogue_data() {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageLook>("look");
        QTest::addColumn<bool>("main_window_owns");
        const auto row = [](const char* name, Message message, const char* text, MessageLook look,
                            bool main_window_owns, const char* argument = "") {
            QTest::newRow(name) << message << QString::fromUtf8(argument) << QString::fromUtf8(text)
                                << look << main_window_owns;
        };
        using L = MessageLook;
        row("send failed", Message::ServerNotRespond, "Server not respond.", L::Notice, true);
        row("sockets", Message::SocketsNotStarted, "Ошибка инициализации WinSock", L::Notice, true);
        row("(1)", Message::SendSocketFailed, "Settings connect error (1)", L::Error, false);
        row("(3)", Message::ReceiveSocketFailed, "Settings connect error (3)", L::Error, false);
        row("(4)", Message::ReceivePortTaken, "Settings connect error (4)", L::Error, false);
        row("COM settings", Message::ComSettingsWrong, "Uncorrect settings COM port", L::Error,
            true);
        row("port", Message::PortCannotOpen, "It is impossible to initialize port", L::Error, true);
        row("device", Message::DeviceOutOfRange, "Enter address from 1 to 64", L::Error, true);
        row("preset", Message::PresetOutOfRange, "Enter address from 1 to 255", L::Error, true);
        row("whole number", Message::WholeNumberExpected, "Введите целое число.", L::Warning, true);
        row("COM port", Message::ComPortBelowOne, "Enter a COM port number of 1 or more", L::Error,
            true);
        row("IP port", Message::IpPortOutOfRange, "Enter IP port from 1 to 65535", L::Error, true);
        row("list m", Message::ListIsMissingMarker, "Row 4: \"m\" is not a list of device numbers",
            L::Error, true, "4");
        row("reset", Message::SettingsReset,
            "Some stored settings could not be read and were reset to their defaults:\n"
            "IPPort = 6000",
            L::Notice, true, "IPPort = 6000");
        row("store refused", Message::SettingsRefused,
            "Cannot use /home/op/.config/Ostrevan/Talvero.conf: not a regular file\n"
            "The default settings are used, and no setting is saved until the next start.",
            L::Error, true, "/home/op/.config/Ostrevan/Talvero.conf: not a regular file");
        row("not written", Message::SettingsNotWritten,
            "Cannot write /home/op/.config/Ostrevan/Talvero.conf: read-only file system", L::Error,
            true, "/home/op/.config/Ostrevan/Talvero.conf: read-only file system");
        row("device lost", Message::SerialDeviceLost, "Serial device lost: /dev/ttyUSB0", L::Error,
            true, "/dev/ttyUSB0");
        row("no endpoint", Message::CameraHasNoEndpoint,
            "Camera 65 is in no endpoint's device list: nothing is sent to it on the network",
            L::Error, true, "65");
        row("traffic not saved", Message::TrafficNotSaved, "Cannot write /tmp/traffic.txt",
            L::Error, false, "/tmp/traffic.txt");
    }
    void catalogue() {
        QFETCH(Message, message);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        QFETCH(MessageLook, look);
        QFETCH(bool, main_window_owns);
        QCOMPARE(MessageText(message, argument), text);
        QCOMPARE(LookOf(message), look);
        QCOMPARE(MainWindowOwns(message), main_window_owns);
    }
};

QTEST_GUILESS_MAIN(TestOperatorMessages)
#include "test_operator_messages.moc"
