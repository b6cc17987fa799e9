#include "operator_messages.h"

#include <iterator>

namespace {

struct Entry {
    Message message;
    const char* text;  // "%1" stands for the argument
    MessageLook look;
    bool main_window_owns;
    // A notice about an outage of something outside (a device gone, a line stalled): it leaves
    // the keypad usable, and a later one of its kind replaces it instead of stacking.
    bool outage = false;
};

// Both when the port would not open and when a frame found its device gone.
constexpr char kPortCannotOpenText[] = "It is impossible to initialize port";

constexpr Entry kCatalogue[] = {
    {Message::ServerNotRespond, "Server not respond.", MessageLook::Notice, true},
    {Message::SocketsNotStarted, "Ошибка инициализации WinSock", MessageLook::Notice, true},
    {Message::SendSocketFailed, "Settings connect error (1)", MessageLook::Error, false},
    {Message::ReceiveSocketFailed, "Settings connect error (3)", MessageLook::Error, false},
    {Message::ReceivePortTaken, "Settings connect error (4)", MessageLook::Error, false},
    {Message::ComSettingsWrong, "Uncorrect settings COM port", MessageLook::Error, true},
    {Message::PortCannotOpen, kPortCannotOpenText, MessageLook::Error, true},
    {Message::DeviceOutOfRange, "Enter address from 1 to 64", MessageLook::Error, true},
    {Message::PresetOutOfRange, "Enter address from 1 to 255", MessageLook::Error, true},
    {Message::WholeNumberExpected, "Введите целое число.", MessageLook::Warning, true},
    {Message::ComPortBelowOne, "Enter a COM port number of 1 or more", MessageLook::Error, true},
    {Message::IpPortOutOfRange, "Enter IP port from 1 to 65535", MessageLook::Error, true},
    {Message::ListIsMissingMarker, "Row %1: \"m\" is not a list of device numbers",
     MessageLook::Error, true},
    {Message::ListDoesNotRead, "Row %1", MessageLook::Error, true},
    {Message::SettingsReset,
     "Some stored settings could not be read and were reset to their defaults:\n%1",
     MessageLook::Notice, true},
    {Message::SettingsRefused,
     "Cannot use %1\nThe default settings are used, and no setting is saved until the next start.",
     MessageLook::Error, true},
    {Message::SettingsNotWritten, "Cannot write %1", MessageLook::Error, true},
    {Message::SerialDeviceLost, "Serial device lost: %1", MessageLook::Error, true, true},
    {Message::SerialDeviceBack, "Serial device reopened: %1", MessageLook::Notice, true},
    {Message::SerialLineStalled,
     "Serial line %1 is not taking frames: check the adapter and the cable", MessageLook::Error,
     true, true},
    {Message::CameraHasNoEndpoint,
     "Camera %1 is in no endpoint's device list: nothing is sent to it on the network",
     MessageLook::Error, true, true},
    {Message::CommandNotOnCamera, "Camera %1 has no such command: nothing was sent",
     MessageLook::Warning, true, true},
    {Message::CameraNotAnswering,
     "Camera %1 does not answer: check its power, its network cable and its address",
     MessageLook::Error, true, true},
    {Message::CameraConnectFailed,
     "Cannot connect to a camera: check its power, its network cable and its port",
     MessageLook::Error, true, true},
    {Message::CameraAddressNotCarried,
     "Camera %1: its protocol cannot carry that address, so nothing was sent. Give the camera its "
     "address in the Cameras window",
     MessageLook::Warning, true, true},
    {Message::CommandNotCarried, "Camera %1: nothing was sent", MessageLook::Warning, true, true},
    {Message::StopNotTaken,
     "Camera %1 has not taken its stop: it is sent again until the camera takes it",
     MessageLook::Error, true, true},
    {Message::CameraRefusesNumbers,
     "Camera %1 refuses the numbers of its messages: they are reset, a few times a second at "
     "most",
     MessageLook::Error, true, true},
    {Message::PortAwayForFrame, kPortCannotOpenText, MessageLook::Error, true, true},
    // A refusal is told where the operator looks, without holding the keypad: the next key may be
    // the deliberate one.
    {Message::OnAirRefused, "Not sent: %1", MessageLook::Warning, true, true},
    {Message::TallyProblem, "Tally: %1", MessageLook::Warning, true, true},
    {Message::PresetPictureFailed, "No picture for %1", MessageLook::Warning, true, true},
    {Message::CommandNotDone, "Camera %1 did not carry out the command", MessageLook::Warning, true,
     true},
    // The monitor raises it over itself, so that the keypad stays usable meanwhile.
    {Message::TrafficNotSaved, "Cannot write %1", MessageLook::Error, false},
};

static_assert(std::size(kCatalogue) == static_cast<std::size_t>(Message::Count),
              "every message has one entry in the catalogue");

const Entry& EntryOf(Message message) {
    for (const Entry& entry : kCatalogue) {
        if (entry.message == message) {
            return entry;
        }
    }
    return kCatalogue[0];
}

}  // namespace

QString MessageText(Message message, const QString& argument) {
    const QString text = QString::fromUtf8(EntryOf(message).text);
    return text.contains(QLatin1String("%1")) ? text.arg(argument) : text;
}

QString MessageTextWithReason(Message message, const QString& reason) {
    const QString text = MessageText(message);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

MessageLook LookOf(Message message) {
    return EntryOf(message).look;
}

bool MainWindowOwns(Message message) {
    return EntryOf(message).main_window_owns;
}

bool IsOutageNotice(Message message) {
    return EntryOf(message).outage;
}
