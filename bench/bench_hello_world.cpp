// The floor of bench_real_x's start-up: Qt's hello world, a line of text in a window of its own.
// What it costs from exec to its face on the X server (loading Qt, connecting to the display,
// the fonts for its text, a first paint) any Qt program with a window pays; the keypad's start
// over this one is what the keypad adds.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel hello(QStringLiteral("Hello, world"));
    hello.setWindowTitle(QStringLiteral("Hello world"));
    hello.setMargin(20);
    hello.show();
    return app.exec();
}
