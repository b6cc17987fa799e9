#include "links/open_links.h"

#include <algorithm>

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
        return;
    }
    // Cameras with a network row of their own are reached with the network off: the send socket
    // alone, which also hears their answers; nothing listens on the settings' port.
    const bool row_on_network =
        std::any_of(settings.CameraRows.begin(), settings.CameraRows.end(),
                    [](const auto& row) { return row.second.transport == TransportKind::Udp; });
    if (row_on_network) {
        network.RestartSendSocket();
    }
}
