/*
 * Talks to the X server over the connection Qt already holds, to set a window hint, push out
 * waiting requests, change how key repeats arrive and read which keys are down. Each function
 * first checks that there is an X11 connection and otherwise returns without effect, with false or
 * with an empty list. Callers therefore need no platform test of their own.
 */
#include "widgets/x11_display.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if __has_include(<xcb/xcb.h>) && defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>

// Last: Xlib's macros (KeyPress, KeyRelease, None, Bool ...) would clash with Qt's names.
#include <X11/XKBlib.h>

namespace {

// Null before the application object exists and when Qt runs on another platform plugin, such as
// Wayland.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 asks for the atom to be created if it does not exist yet; a
// failed request gives XCB_ATOM_NONE. The reply belongs to the caller and has to be freed.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The Motif window-manager hints, as window managers read them: flags, functions, decorations,
// input mode, status.
constexpr std::uint32_t kHintFunctions = 1u << 0;
constexpr std::uint32_t kHintDecorations = 1u << 1;
// The hint, function and decoration bits go into separate words of the property, so equal values
// such as kHintDecorations and kDecorationBorder, both 2, do not clash.
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

}  // namespace

void AskForCaptionOnly(QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window.windowHandle() == nullptr) {
        return;
    }
    const xcb_atom_t hints = InternAtom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) {
        return;
    }
    // The words come to 3, 4, 10, 0 and 0: both hints are valid, moving is the one function, and
    // border and title are the decorations.
    const std::array<std::uint32_t, 5> value{kHintFunctions | kHintDecorations, kFunctionMove,
                                             kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.windowHandle()->winId()), hints, hints, 32,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection);
}

void FlushDisplay() {
    if (xcb_connection_t* connection = Connection()) {
        xcb_flush(connection);
    }
}

bool AskForDetectableAutoRepeat() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    int supported = 0;
    return XkbSetDetectableAutoRepeat(display, 1, &supported) != 0 && supported != 0;
}

std::vector<std::uint32_t> KeyCodesDownNow() {
    std::vector<std::uint32_t> down;
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return down;
    }
    // A round trip to the server. If it fails, the result is empty, just as when no key is down.
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (reply == nullptr) {
        return down;
    }
    // One bit per keycode, keycode 8 * byte + bit.
    for (std::uint32_t byte = 0; byte < 32; ++byte) {
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            // For example, bit 6 of byte 4 is keycode 38. The 32 bytes cover keycodes 0 to 255,
            // and the list comes out in ascending order.
            if ((reply->keys[byte] & (1u << bit)) != 0) {
                down.push_back(byte * 8 + bit);
            }
        }
    }
    std::free(reply);
    return down;
}

#else

// Without the xcb header, these give the same answers as the functions above do without a
// connection.
std::vector<std::uint32_t> KeyCodesDownNow() {
    return {};
}
void AskForCaptionOnly(QWidget&) {}
void FlushDisplay() {}
bool AskForDetectableAutoRepeat() {
    return false;
}

#endif
