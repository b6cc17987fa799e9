// The operator's messages: every text exactly as the operator reads it, its look and its owner.
#include <algorithm>
#include <iterator>

#include <QTest>

#include "operator_messages.h"

Q_DECLARE_METATYPE(Message)
Q_DECLARE_METATYPE(MessageLook)

namespace {

// What the operator reads for each message, with the argument the row gives it.
struct Expected {
    const char* name;
    Message message;
    const char* text;
    MessageLook look;
    bool main_window_owns;
    const char* argument = "";
};

using L = MessageLook;
const Expected kExpected[] = {
    {"send failed", Message::ServerNotRespond, "Server not respond.", L::Notice, true},
    {"sockets", Message::SocketsNotStarted, "Ошибка инициализации WinSock", L::Notice, true},
    {"(1)", Message::SendSocketFailed, "Settings connect error (1)", L::Error, false},
    {"(3)", Message::ReceiveSocketFailed, "Settings connect error (3)", L::Error, false},
    {"(4)", Message::ReceivePortTaken, "Settings connect error (4)", L::Error, false},
    {"COM settings", Message::ComSettingsWrong, "Uncorrect settings COM port", L::Error, true},
    {"port", Message::PortCannotOpen, "It is impossible to initialize port", L::Error, true},
    {"device", Message::DeviceOutOfRange, "Enter address from 1 to 64", L::Error, true},
    {"preset", Message::PresetOutOfRange, "Enter address from 1 to 255", L::Error, true},
    {"whole number", Message::WholeNumberExpected, "Введите целое число.", L::Warning, true},
    {"COM port", Message::ComPortBelowOne, "Enter a COM port number of 1 or more", L::Error, true},
    {"IP port", Message::IpPortOutOfRange, "Enter IP port from 1 to 65535", L::Error, true},
    {"list m", Message::ListIsMissingMarker, "Row 4: \"m\" is not a list of device numbers",
     L::Error, true, "4"},
    {"list reads otherwise", Message::ListDoesNotRead, "Row 2: 1-3,x", L::Error, true, "2: 1-3,x"},
    {"reset", Message::SettingsReset,
     "Some stored settings could not be read and were reset to their defaults:\n"
     "IPPort = 6000",
     L::Notice, true, "IPPort = 6000"},
    {"store refused", Message::SettingsRefused,
     "Cannot use /home/op/.config/Ostrevan/Talvero.conf: not a regular file\n"
     "The default settings are used, and no setting is saved until the next start.",
     L::Error, true, "/home/op/.config/Ostrevan/Talvero.conf: not a regular file"},
    {"not written", Message::SettingsNotWritten,
     "Cannot write /home/op/.config/Ostrevan/Talvero.conf: read-only file system", L::Error, true,
     "/home/op/.config/Ostrevan/Talvero.conf: read-only file system"},
    {"device lost", Message::SerialDeviceLost, "Serial device lost: /dev/ttyUSB0", L::Error, true,
     "/dev/ttyUSB0"},
    {"device back", Message::SerialDeviceBack, "Serial device reopened: /dev/ttyUSB0", L::Notice,
     true, "/dev/ttyUSB0"},
    {"no endpoint", Message::CameraHasNoEndpoint,
     "Camera 65 is in no endpoint's device list: nothing is sent to it on the network", L::Error,
     true, "65"},
    {"line stalled", Message::SerialLineStalled,
     "Serial line /dev/ttyUSB0 is not taking frames: check the adapter and the cable", L::Error,
     true, "/dev/ttyUSB0"},
    {"traffic not saved", Message::TrafficNotSaved, "Cannot write /tmp/traffic.txt", L::Error,
     false, "/tmp/traffic.txt"},
    {"no such command", Message::CommandNotOnCamera,
     "Camera 12 (VISCA, AUX on) has no such command: nothing was sent", L::Warning, true,
     "12 (VISCA, AUX on)"},
    {"camera not answering", Message::CameraNotAnswering,
     "Camera 12 does not answer: check its power, its network cable and its address", L::Error,
     true, "12"},
    {"camera address not carried", Message::CameraAddressNotCarried,
     "Camera 10 (VISCA, address 10): its protocol cannot carry that address, so nothing was sent. "
     "Give the camera its address in the Cameras window",
     L::Warning, true, "10 (VISCA, address 10)"},
    {"command not carried", Message::CommandNotCarried,
     "Camera 5 (VISCA carries presets 1 to 128 on this camera, not 200): nothing was sent",
     L::Warning, true, "5 (VISCA carries presets 1 to 128 on this camera, not 200)"},
    {"stop not taken", Message::StopNotTaken,
     "Camera 5 (refused: buffer full) has not taken its stop: it is sent again until the camera "
     "takes it",
     L::Error, true, "5 (refused: buffer full)"},
    {"camera refuses its numbers", Message::CameraRefusesNumbers,
     "Camera 9 refuses the numbers of its messages: they are reset, a few times a second at most",
     L::Error, true, "9"},
    {"frame while the port is away", Message::PortAwayForFrame,
     "It is impossible to initialize port", L::Error, true},
    {"on air refused", Message::OnAirRefused, "Not sent: camera 2 is on air: hold Shift to move it",
     L::Warning, true, "camera 2 is on air: hold Shift to move it"},
    {"tally problem", Message::TallyProblem, "Tally: cannot listen on UDP port 8900", L::Warning,
     true, "cannot listen on UDP port 8900"},
    {"preset picture failed", Message::PresetPictureFailed,
     "No picture for camera 2, preset 5: no answer within 3 s", L::Warning, true,
     "camera 2, preset 5: no answer within 3 s"},
    {"camera connection failed", Message::CameraConnectFailed,
     "Cannot connect to a camera: check its power, its network cable and its port", L::Error, true,
     ""},
    {"command not done", Message::CommandNotDone,
     "Camera 12 (refused: the camera has no preset 7) did not carry out the command", L::Warning,
     true, "12 (refused: the camera has no preset 7)"},
};

}  // namespace

class TestOperatorMessages : public QObject {
    Q_OBJECT

private slots:
    // Every message of the enum, in its order: one without a row above fails here, so a new
    // message cannot go untested.
    void catalogue_data() {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageLook>("look");
        QTest::addColumn<bool>("main_window_owns");
        for (int value = 0; value < static_cast<int>(Message::Count); ++value) {
            const auto message = static_cast<Message>(value);
            const auto expected =
                std::find_if(std::begin(kExpected), std::end(kExpected),
                             [&](const Expected& e) { return e.message == message; });
            if (expected == std::end(kExpected)) {
                QTest::addRow("message %d", value)
                    << message << false << QString() << QString() << L::Error << false;
                continue;
            }
            QTest::newRow(expected->name)
                << message << true << QString::fromUtf8(expected->argument)
                << QString::fromUtf8(expected->text) << expected->look
                << expected->main_window_owns;
        }
    }
    void catalogue() {
        QFETCH(Message, message);
        QFETCH(bool, known);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        QFETCH(MessageLook, look);
        QFETCH(bool, main_window_owns);
        QVERIFY2(known, "the message has no expected text in this test");
        QCOMPARE(MessageText(message, argument), text);
        QCOMPARE(LookOf(message), look);
        QCOMPARE(MainWindowOwns(message), main_window_owns);
    }

    // An outage outside the keypad, or a command a camera lacks, leaves the keypad usable: its
    // notice holds nothing. Everything else waits to be read.
    void outage_notices() {
        for (const Message message :
             {Message::SerialDeviceLost, Message::SerialLineStalled, Message::CameraHasNoEndpoint,
              Message::CommandNotOnCamera, Message::CameraNotAnswering,
              Message::CameraAddressNotCarried, Message::CommandNotCarried, Message::StopNotTaken,
              Message::CameraRefusesNumbers, Message::PortAwayForFrame, Message::OnAirRefused,
              Message::TallyProblem, Message::PresetPictureFailed, Message::CommandNotDone}) {
            QVERIFY2(IsOutageNotice(message), qPrintable(MessageText(message)));
        }
        for (const Message message :
             {Message::PortCannotOpen, Message::ServerNotRespond, Message::SettingsNotWritten}) {
            QVERIFY2(!IsOutageNotice(message), qPrintable(MessageText(message)));
        }
    }
};

QTEST_GUILESS_MAIN(TestOperatorMessages)
#include "test_operator_messages.moc"
