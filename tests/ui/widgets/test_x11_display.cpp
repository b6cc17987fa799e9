// On a real X server (Xvfb): each fade step reaches the display by itself, and the windows ask for
// a caption bar without buttons through both kinds of window-manager hints.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "widgets/translucent_dialog.h"

namespace {

// A second client of the same display, reading what the server holds, as a window manager or a
// compositor would.
class Observer {
public:
    Observer() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Observer() { xcb_disconnect(m_connection); }
    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    std::vector<std::uint32_t> Property(xcb_window_t window, const char* name) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        std::vector<std::uint32_t> values;
        if (atom == nullptr) {
            return values;
        }
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom->atom, XCB_ATOM_ANY, 0, 16), nullptr);
        std::free(atom);
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // The opacity the display holds for the window, in 1/255 steps; nothing when none is set.
    std::optional<int> Opacity(xcb_window_t window) {
        const std::vector<std::uint32_t> value = Property(window, "_NET_WM_WINDOW_OPACITY");
        if (value.empty()) {
            return std::nullopt;
        }
        return qRound(value.front() / 4294967295.0 * 255.0);
    }

private:
    xcb_connection_t* m_connection;
};

}  // namespace

class TestX11Display : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X server (the test command runs this one under Xvfb)");
        }
    }

    // Nothing but the fade timer runs: no pointer, no keys, no other window. Every step must
    // still reach the display, up to the target.
    void fade_in_reaches_the_display_without_input() {
        Observer observer;
        QVERIFY(observer.ok());
        TranslucentDialog dialog(220);
        dialog.resize(120, 80);
        dialog.show();
        const auto window = static_cast<xcb_window_t>(dialog.windowHandle()->winId());
        // A plain event loop, as the application runs: polling loops such as QTest's waits send
        // Qt's queued requests by themselves and would hide the fault.
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(!dialog.IsFadingIn());
        QCOMPARE(int(dialog.CurrentAlpha()), 220);
        QCOMPARE(observer.Opacity(window), std::optional<int>(220));
    }

    // Flags "functions and decorations", functions "move" only, decorations "border and title"
    // only: no menu, no minimize, no maximize, no close.
    void asks_for_a_caption_without_buttons() {
        Observer observer;
        QVERIFY(observer.ok());
        TranslucentDialog dialog(220);
        dialog.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto window = static_cast<xcb_window_t>(dialog.windowHandle()->winId());
        QCOMPARE(observer.Property(window, "_MOTIF_WM_HINTS"),
                 (std::vector<std::uint32_t>{0x3, 0x4, 0xA, 0, 0}));
    }
};

QTEST_MAIN(TestX11Display)
#include "test_x11_display.moc"
