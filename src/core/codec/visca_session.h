#pragma once

#include "codec/codec_session.h"

// A VISCA camera's conversation: what it was last sent that the protocol leaves to the sender to
// remember. VISCA's menu has an on and an off and no switch between them, so the session opens
// the menu it finds shut and shuts the one it opened.
class ViscaSession : public CodecSession {
public:
    ViscaSession(const Codec& codec, int wire_address, const FrameFormat& format)
        : CodecSession(codec, wire_address, format) {}

    std::optional<EncodedCommand> Encode(const CameraCommand& command) override;

private:
    bool m_menu_open = false;
};
