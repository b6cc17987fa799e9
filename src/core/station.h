#pragma once

#include <functional>

#include "keypad_state.h"
#include "links/network_link.h"
#include "links/router.h"
#include "links/routing_state.h"
#include "links/serial_link.h"
#include "operator_messages.h"
#include "protocol/command_senders.h"
#include "protocol/incoming_frames.h"
#include "protocol/pause.h"
#include "settings/settings.h"

// The one owner of the program's shared state: the settings record, the endpoint table and the
// current destination, what the keypad has picked, both links, and the routing and senders over
// them. Windows get it by reference.
class Station {
public:
    Station(OperatorMessages& messages, Pause& pause);

    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Opens the links the settings enable; messages are owned by the main window.
    void OpenLinks();
    // Points the network link at the endpoint of the current address (no restart).
    void PointAtCurrentAddress();
    // Received frames are handed to the main window from now on; refresh_window runs after each
    // hand-over. Without a window they wait in the buffers.
    void AttachWindow(std::function<void()> refresh_window);
    void DetachWindow();
    // What the window does with received frames, for whoever needs to watch it.
    FrameHandOver& WindowHandOver() { return m_incoming; }

    Settings settings;
    RoutingState routing;
    KeypadState keypad;
    OperatorMessages& messages;
    Pause& pause;
    SerialLink serial{settings, pause};
    NetworkLink network{settings, routing, messages, pause};
    Router router{settings, routing, serial, network};
    CommandSenders senders{keypad, router, pause};

private:
    std::function<void()> m_refresh_window;
    IncomingFrames m_incoming{settings, serial.Buffer(), network.Buffer(), router, [this] {
                                  if (m_refresh_window) {
                                      m_refresh_window();
                                  }
                              }};
};
