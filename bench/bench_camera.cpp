// The virtual cameras under load: a 57600 bit/s line's full rate (823 frames/s) written into
// their pseudo-terminal for a while, every frame counted as it is applied (--line); and the
// camera window animating a scanning camera, its frames per second and the processor time it
// takes (--view, under xvfb-run or any display). Nothing here uses the network.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "camera_window.h"
#include "pelco/motion_frames.h"
#include "scene_view.h"
#include "virtual_cameras.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLineFramesPerSecond = 57600.0 / 10.0 / 7.0;

double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int OptionValue(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

CameraOptions CamerasOnAPty() {
    CameraOptions options;
    options.line = CameraOptions::Line::Pty;
    return options;
}

// Frames for cameras 1 to 8 in turn, motions and stops, as a busy control desk sends them.
CommandFrame NthFrame(int n) {
    const auto address = static_cast<std::uint8_t>(1 + n % 8);
    return n % 2 == 0 ? BuildMotionFrame(Motion::Right, address, 1 + n % 100)
                      : BuildStopFrame(address);
}

int Line(QApplication& app, int seconds) {
    VirtualCameras cameras(CamerasOnAPty());
    if (!cameras.Error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(cameras.Error()));
        return 1;
    }
    int applied = 0;
    QObject::connect(&cameras.Bus(), &CameraBus::FrameApplied, [&applied] { ++applied; });
    const int fd =
        ::open(QFile::encodeName(cameras.Line().DevicePath()).constData(), O_WRONLY | O_NOCTTY);
    const int total = static_cast<int>(kLineFramesPerSecond * seconds);
    std::atomic<int> written{0};
    std::thread writer([&] {
        const auto start = Clock::now();
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(i / kLineFramesPerSecond)));
            const CommandFrame frame = NthFrame(i);
            if (::write(fd, frame.data(), frame.size()) == ssize_t(frame.size())) {
                ++written;
            }
        }
        // A moment for the last frames to be read, then the run ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const double processor_before = ProcessorSeconds();
    app.exec();
    writer.join();
    ::close(fd);
    std::printf(
        "line at %.0f frames/s for %d s: written %d, applied %d, lost %d, bad checksums %d; "
        "processor %.1f%% of one core\n",
        kLineFramesPerSecond, seconds, written.load(), applied, written.load() - applied,
        cameras.Bus().BadChecksums(), 100.0 * (ProcessorSeconds() - processor_before) / seconds);
    return written == applied ? 0 : 1;
}

int View(QApplication& app, int seconds) {
    VirtualCameras cameras(CamerasOnAPty());
    CameraWindow window(cameras.Bus(), cameras.Line().Description());
    window.resize(560, 460);
    window.show();
    // Camera 1 scans at its fastest, so the view changes at every animation step.
    const int fd =
        ::open(QFile::encodeName(cameras.Line().DevicePath()).constData(), O_WRONLY | O_NOCTTY);
    for (const CommandFrame& frame :
         {BuildCommandFrame(1, 0, 0x07, 0, 73), BuildCommandFrame(1, 0, 0x07, 0, 97)}) {
        [[maybe_unused]] const ssize_t written = ::write(fd, frame.data(), frame.size());
    }
    ::close(fd);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return QObject::eventFilter(watched, event);
        }
    } counter;
    window.findChild<SceneView*>()->installEventFilter(&counter);
    // One second to settle (window mapped, first paints), then the measured run.
    double processor_start = 0;
    int paints_start = 0;
    QTimer::singleShot(1000, [&] {
        processor_start = ProcessorSeconds();
        paints_start = counter.paints;
    });
    QTimer::singleShot(1000 + seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf(
        "view of a scanning camera for %d s: %.1f frames/s drawn, processor %.1f%% of one core\n",
        seconds, double(counter.paints - paints_start) / seconds,
        100.0 * (ProcessorSeconds() - processor_start) / seconds);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool view = argc > 1 && QByteArray(argv[1]) == "--view";
    if (!view && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int seconds = OptionValue(arguments, "--seconds", view ? 10 : 30);
    return view ? View(app, seconds) : Line(app, seconds);
}
