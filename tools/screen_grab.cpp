// Writes a picture of the X screen to a PNG file after a delay, trimmed to what differs from
// the screen's background. Used under Xvfb to photograph the real windows for the README.
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace {

// The smallest rectangle holding every pixel that differs from the bottom-right corner pixel
// (windows open towards the top left of the picture).
QRect ContentBounds(const QImage& image) {
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: screen-grab OUTPUT.png [DELAY_MS]\n");
        return 2;
    }
    const int delay_ms = arguments.size() > 2 ? arguments[2].toInt() : 0;
    QThread::msleep(static_cast<unsigned long>(delay_ms));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect bounds = ContentBounds(screen);
    if (screen.isNull() || bounds.isEmpty() || !screen.copy(bounds).save(arguments[1], "PNG")) {
        std::fprintf(stderr, "screen-grab: nothing to write to %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
