#pragma once

#include <QString>

#include "links/network_control.h"
#include "operator_messages.h"
#include "settings/settings.h"
#include "timing/pause.h"

// The serial port as OpenLinks handles it.
class SerialPortControl {
public:
    virtual ~SerialPortControl() = default;
    virtual bool IsOpen() const = 0;
    virtual void CloseSerialPort() = 0;
    virtual bool OpenSerialPort() = 0;
    // Why the port last failed to open, as the system put it ("Permission denied"); empty when
    // it did not say.
    virtual QString OpenFailure() const { return {}; }
    virtual void StartSerialReader() = 0;
};

// Whether the links also listen: the keypad does; a tool that only sends does not, and so leaves
// the ports to whoever listens on them.
enum class LinkUse { SendAndReceive, SendOnly };

// Opens the links the settings enable: the serial port (when it is open, closed first and reopened
// after a 100 ms pause; a port closed earlier, at start or by the configuration dialog, has long
// settled and is opened at once) and then the network. A serial failure is shown, owned by the main
// window, and leaves the network untouched.
void OpenLinks(const Settings& settings, SerialPortControl& serial, NetworkControl& network,
               Pause& pause, OperatorMessages& messages, LinkUse use = LinkUse::SendAndReceive);
