#pragma once

#include <QObject>
#include <QString>

// Everything the operator is told, by kind. The texts, their look and who owns their box live in
// one catalogue (operator_messages.cpp).
enum class Message {
    ServerNotRespond,     // a datagram could not be sent
    SocketsNotStarted,    // the system's sockets library would not start
    SendSocketFailed,     // "Settings connect error (1)"
    ReceiveSocketFailed,  // "Settings connect error (3)"
    ReceivePortTaken,     // "Settings connect error (4)"
    ComSettingsWrong,     // COM port or rate is 0
    PortCannotOpen,       // the serial device would not open or take its settings
    DeviceOutOfRange,     // the device number is not 1..64
    PresetOutOfRange,     // the preset number is not 1..255
    WholeNumberExpected,  // a number field holds no whole number
    ComPortBelowOne,      // Save: the store would read it as missing
    IpPortOutOfRange,     // Save: the store would read it as missing, or the port cannot exist
    ListIsMissingMarker,  // Save: a device list that is just "m"; the argument is the row
    ListDoesNotRead,      // Save: an edited list reads otherwise than it looks; "row: why"
    SettingsReset,        // stored values that could not be read; the argument lists them
    SettingsRefused,      // the store cannot be used at all; "PATH: why"
    SettingsNotWritten,   // a save did not reach the store; "PATH: the system's reason"
    SerialDeviceLost,     // the serial device went away; the argument is its path
    SerialDeviceBack,     // a note, not a box: the device that went away is open again
    CameraHasNoEndpoint,  // no device list names the camera; the argument is its number
    SerialLineStalled,    // the serial line stopped taking frames; the argument is the device
    CommandNotOnCamera,   // the camera's protocol lacks the command; "12 (VISCA, AUX on)"
    TrafficNotSaved,      // the traffic monitor could not save its rows; the argument is the file
    CameraNotAnswering,   // a camera that answers every message went silent; its number
    CameraConnectFailed,  // a camera's TCP connection failed; "tcp HOST:PORT: the system's reason"
    CameraAddressNotCarried,  // the camera's protocol cannot carry its address; "10 (VISCA, 10)"
    CommandNotCarried,        // the camera's protocol cannot carry the command as asked; "5: why"
    StopNotTaken,          // a stop the camera did not take, sent again; "5 (refused: buffer full)"
    CameraRefusesNumbers,  // a camera keeps refusing its message numbers; its number
    // A frame found the serial device away: "It is impossible to initialize port" as an outage
    // notice, once until the device is back, which closes it.
    PortAwayForFrame,
    OnAirRefused,         // the on-air guard kept a move or a recall from the camera on air; why
    TallyProblem,         // the tally input cannot listen, or a packet could not be read; why
    PresetPictureFailed,  // a preset's picture could not be taken; "camera 2, preset 5: why"
    CommandNotDone,       // a camera's session did not carry a command out; "12 (refused: why)"
    // Not a message: how many there are, so that the catalogue and its test cover them all. New
    // messages go above it.
    Count,
};

// How a message box looks: an "Error" box with the error icon, a warning, or the application's
// plain box with an OK button.
enum class MessageLook { Error, Warning, Notice };

// The message's text, with its argument where it takes one.
QString MessageText(Message message, const QString& argument = {});
MessageLook LookOf(Message message);
// The message's text with the system's reason on a line of its own, when there is one.
QString MessageTextWithReason(Message message, const QString& reason);
// True when the keypad window owns the message's box; false for boxes owned by no window.
// A window that raises a message itself owns its box.
bool MainWindowOwns(Message message);
// True for a notice about an outage (a serial device lost, a line stalled, a camera without a
// route): shown without holding the keypad, one of its kind at a time.
bool IsOutageNotice(Message message);

// How the core and the windows tell the operator. The core never opens a window; the window
// layer shows each message as a modal box, synchronously, so the order of messages and the flow
// after them stay as they are; an outage notice is the exception (see IsOutageNotice).
class OperatorMessages {
public:
    virtual ~OperatorMessages() = default;
    // raised_by is the window that raises the message, which then owns the box; nullptr lets the
    // catalogue decide (the keypad window, or no window).
    virtual void Show(Message message, const QString& argument = {},
                      QObject* raised_by = nullptr) = 0;
    // A message with the reason the system gave for it ("Permission denied"), which the operator
    // sees on a line of its own below the message; a sink that shows no reasons shows the
    // message alone.
    virtual void ShowWithReason(Message message, const QString& /*reason*/,
                                QObject* raised_by = nullptr) {
        Show(message, {}, raised_by);
    }
    // The outage a notice told of is over: its notice, if still shown, goes.
    virtual void Withdraw(Message /*message*/) {}
};
