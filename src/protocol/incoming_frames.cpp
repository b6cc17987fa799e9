#include "protocol/incoming_frames.h"

#include <utility>

IncomingFrames::IncomingFrames(const Settings& settings, AssemblyBuffer& serial_buffer,
                               AssemblyBuffer& network_buffer, FrameDispatcher& dispatcher,
                               std::function<void()> refresh_window)
    : m_settings(settings),
      m_serial_buffer(serial_buffer),
      m_network_buffer(network_buffer),
      m_dispatcher(dispatcher),
      m_refresh_window(std::move(refresh_window)) {}

void IncomingFrames::SerialFramesArrived() {
    while (const std::optional<CommandFrame> frame = m_serial_buffer.TakeFrame()) {
        const bool serial_is_the_active_link = m_settings.FlagCom != 0 && m_settings.FlagLan == 0;
        if (!serial_is_the_active_link) {
            m_dispatcher.DispatchFrame(*frame);
        }
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void IncomingFrames::NetFramesArrived() {
    // Network frames are never relayed; whole frames are consumed, a partial one waits.
    while (m_network_buffer.TakeFrame()) {
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}
