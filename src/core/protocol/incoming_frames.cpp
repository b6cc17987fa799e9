#include "protocol/incoming_frames.h"

#include <utility>

IncomingFrames::IncomingFrames(const Settings& settings, AssemblyBuffer& serial_buffer,
                               AssemblyBuffer& network_buffer, FrameDispatcher& dispatcher,
                               std::function<void()> refresh_window,
                               std::function<void(const CommandFrame&)> frame_taken)
    : m_settings(settings),
      m_serial_buffer(serial_buffer),
      m_network_buffer(network_buffer),
      m_dispatcher(dispatcher),
      m_refresh_window(std::move(refresh_window)),
      m_frame_taken(std::move(frame_taken)) {}

void IncomingFrames::SerialFramesArrived() {
    while (const std::optional<CommandFrame> frame = TakeSynchronisedFrame(m_serial_buffer)) {
        if (m_frame_taken) {
            m_frame_taken(*frame);
        }
        if (!SerialIsTheOnlyLink(m_settings)) {
            m_dispatcher.DispatchFrame(*frame);
        }
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void IncomingFrames::NetFramesArrived() {
    // Network frames are never relayed; whole frames are consumed, a partial one waits.
    while (const std::optional<CommandFrame> frame = m_network_buffer.TakeFrame()) {
        if (m_frame_taken) {
            m_frame_taken(*frame);
        }
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}
