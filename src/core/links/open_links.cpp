#include "links/open_links.h"

namespace {

// Lets a port that was just closed settle before it is opened again.
constexpr std::chrono::milliseconds kReopenPause{100};

}  // namespace

void OpenLinks(const Settings& settings, SerialPortControl& serial, NetworkControl& network,
               Pause& pause, OperatorMessages& messages, LinkUse use) {
    const bool receive = use == LinkUse::SendAndReceive;
    if (settings.FlagCom != 0) {
        if (settings.ComPort == 0 || settings.BaudRate == 0) {
            messages.Show(Message::ComSettingsWrong);
            return;
        }
        const bool was_open = serial.IsOpen();
        serial.CloseSerialPort();
        if (was_open) {
            pause.Wait(kReopenPause);
        }
        if (!serial.OpenSerialPort()) {
            messages.ShowWithReason(Message::PortCannotOpen, serial.OpenFailure());
            return;
        }
        if (receive) {
            serial.StartSerialReader();
        }
    }
    if (settings.FlagLan != 0) {
        if (receive) {
            network.RestartNetwork();
        } else {
            network.RestartSendSocket();
        }
    }
}
