// Writes a picture of the whole X screen (or a part of it) to a PNG file after a delay. Used
// under Xvfb to photograph the real windows for the documentation.
#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: screen-grab OUTPUT.png [DELAY_MS [X Y W H]]\n");
        return 2;
    }
    const int delay_ms = arguments.size() > 2 ? arguments[2].toInt() : 0;
    QThread::msleep(static_cast<unsigned long>(delay_ms));
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture = arguments.size() > 6
                          ? screen->grabWindow(0, arguments[3].toInt(), arguments[4].toInt(),
                                               arguments[5].toInt(), arguments[6].toInt())
                          : screen->grabWindow(0);
    if (picture.isNull() || !picture.save(arguments[1], "PNG")) {
        std::fprintf(stderr, "screen-grab: could not write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
