/*
 * Empties the assembly buffers when a link gives notice, passing frames to the callback and some
 * serial ones on to the relay. Both handlers loop until no whole frame is left, since one notice
 * may cover several, and refresh the window once afterwards. The accepted protocols are read from
 * the referenced settings during the notice, so changed settings apply without a new object.
 */
#include "reception/incoming_frames.h"

#include <utility>

#include "codec/codec_table.h"
#include "protocol/frame_format.h"

// The settings, both buffers and the relay are held by reference and must outlive this object.
IncomingFrames::IncomingFrames(const Settings& settings, AssemblyBuffer& serial_buffer,
                               AssemblyBuffer& network_buffer, FrameRelay& relay,
                               std::function<void()> refresh_window,
                               std::function<void(const WireFrame&, ReceivedOn)> frame_taken)
    : m_settings(settings),
      m_serial_buffer(serial_buffer),
      m_network_buffer(network_buffer),
      m_relay(relay),
      m_refresh_window(std::move(refresh_window)),
      m_frame_taken(std::move(frame_taken)) {}

void IncomingFrames::SerialFramesArrived() {
    // Decides only what is relayed; which frames are taken off the line depends on
    // SerialLineProtocols.
    const Protocol links_protocol = FormatOf(m_settings).protocol;
    while (const std::optional<WireFrame> frame =
               TakeSynchronisedFrame(m_serial_buffer, SerialLineProtocols(m_settings))) {
        if (m_frame_taken) {
            m_frame_taken(*frame, ReceivedOn::Serial);
        }
        // Only an operator's frame of the links' protocol goes on: a camera's answer is for the
        // keypad, not for the cameras beyond.
        if (!SerialIsTheOnlyLink(m_settings) && frame->GetProtocol() == links_protocol &&
            CodecFor(frame->GetProtocol()).PositionsIn(frame->Bytes()).empty()) {
            m_relay.RelayFrame(*frame);
        }
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void IncomingFrames::NetFramesArrived() {
    // Network frames are never relayed, only consumed.
    const Protocols protocols = Protocols::Only(FormatOf(m_settings).protocol);
    while (const std::optional<WireFrame> frame =
               TakeSynchronisedFrame(m_network_buffer, protocols)) {
        if (m_frame_taken) {
            m_frame_taken(*frame, ReceivedOn::Network);
        }
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}
