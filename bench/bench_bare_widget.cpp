// The floor of bench_real_x: a bare Qt widget in a window of its own that sends the keypad's
// "Left" motion frame for camera 1 on a mouse press and its stop frame on the release, each by a
// plain sendto to 127.0.0.1:PORT, and does nothing else. Whatever X and Qt cost to deliver a
// click to any widget, it pays too; the keypad's figure over this one is what the keypad adds.
//   bench_bare_widget PORT X Y
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "keypad_state.h"
#include "pelco/motion_frames.h"

namespace {

// The keypad's "Left" key is 28 by 22 template units, about this size on the screen.
constexpr int kWidth = 56;
constexpr int kHeight = 44;

class BareKey final : public QWidget {
public:
    explicit BareKey(quint16 port) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
        m_target.sin_family = AF_INET;
        m_target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_target.sin_port = htons(port);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { Send(m_motion); }
    void mouseReleaseEvent(QMouseEvent*) override { Send(m_stop); }

private:
    void Send(const CommandFrame& frame) {
        ::sendto(m_socket, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&m_target),
                 sizeof m_target);
    }

    const int m_socket;
    sockaddr_in m_target{};
    const CommandFrame m_motion = BuildMotionFrame(Motion::Left, 1, kStartKeypadSpeed);
    const CommandFrame m_stop = BuildStopFrame(1);
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_bare_widget PORT X Y\n");
        return 2;
    }
    QApplication app(argc, argv);
    BareKey key(static_cast<quint16>(QByteArray(argv[1]).toUInt()));
    key.setWindowTitle(QStringLiteral("Bare widget"));
    key.setFixedSize(kWidth, kHeight);
    key.move(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    key.show();
    return app.exec();
}
