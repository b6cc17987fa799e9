#pragma once

#include <functional>

#include "reception/frame_assembly.h"
#include "reception/frame_hand_over.h"
#include "reception/frame_relay.h"
#include "settings/settings.h"

// Which link a received frame was taken off.
enum class ReceivedOn { Serial, Network };

// What the main window does with received bytes: it takes the frames of the settings' protocol
// off the front of the buffers by the framing rule (frame_search.h): only frames whose end and
// check bytes hold are taken, and a start byte whose frame does not hold costs that one byte, so
// the good frame after a stray or cut-off one is still taken. Frames heard on the serial line are
// relayed unchanged to the network when the network is the active link, except a camera's answer
// to where it points; all others are consumed.
class IncomingFrames final : public FrameHandOver {
public:
    // refresh_window runs after every hand-over; frame_taken with every frame taken off either
    // buffer, before it is relayed.
    IncomingFrames(const Settings& settings, AssemblyBuffer& serial_buffer,
                   AssemblyBuffer& network_buffer, FrameRelay& relay,
                   std::function<void()> refresh_window,
                   std::function<void(const WireFrame&, ReceivedOn)> frame_taken = {});

    void SerialFramesArrived() override;
    void NetFramesArrived() override;

private:
    const Settings& m_settings;
    AssemblyBuffer& m_serial_buffer;
    AssemblyBuffer& m_network_buffer;
    FrameRelay& m_relay;
    std::function<void()> m_refresh_window;
    std::function<void(const WireFrame&, ReceivedOn)> m_frame_taken;
};
