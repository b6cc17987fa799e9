#include "codec/visca_session.h"

std::optional<EncodedCommand> ViscaSession::Encode(const CameraCommand& command) {
    const auto* const menu = std::get_if<MenuCommand>(&command);
    if (menu == nullptr) {
        return CodecSession::Encode(command);
    }
    const bool open = menu->open.value_or(!m_menu_open);
    std::optional<EncodedCommand> encoded = CodecSession::Encode(MenuCommand{open});
    if (encoded) {
        m_menu_open = open;
    }
    return encoded;
}
