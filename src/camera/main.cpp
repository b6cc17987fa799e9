// talvero-camera: virtual Pelco-D cameras on a pseudo-terminal, a serial port or UDP.
#include <csignal>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include "camera_window.h"
#include "command_line.h"
#include "onvif/onvif_camera_program.h"
#include "state_report.h"
#include "virtual_cameras.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int /*signal*/) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the link to the pseudo-terminal is removed.
void QuitOnSignals(QCoreApplication& app) {
    if (::pipe(g_signal_pipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}
#else
void QuitOnSignals(QCoreApplication&) {}
#endif

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QTextStream err(stderr);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << CameraUsage() << OnvifCameraUsage();
        return 0;
    }
    const bool onvif = AsksForOnvif(arguments);
    CameraOptions options;
    OnvifCameraOptions onvif_options;
    try {
        if (onvif) {
            onvif_options = ParseOnvifCameraOptions(arguments);
            options.headless = onvif_options.headless;
        } else {
            options = ParseCameraOptions(arguments);
        }
    } catch (const UsageError& error) {
        err << "talvero-camera: " << error.what() << '\n' << CameraUsage() << OnvifCameraUsage();
        return 2;
    }

    // Headless runs need no display at all.
    std::unique_ptr<QCoreApplication> app = options.headless
                                                ? std::make_unique<QCoreApplication>(argc, argv)
                                                : std::make_unique<QApplication>(argc, argv);
    QuitOnSignals(*app);
    if (onvif) {
        return RunOnvifCamera(onvif_options);
    }
    VirtualCameras cameras(options);
    if (!cameras.Error().isEmpty()) {
        err << "talvero-camera: " << cameras.Error() << Qt::endl;
        return 1;
    }

    if (options.headless) {
        err << "talvero-camera: listening on " << cameras.Line().Description() << Qt::endl;
        QTextStream out(stdout);
        StateReport report(cameras.Bus(), out);
        QTimer reports;
        QObject::connect(&reports, &QTimer::timeout, &report, &StateReport::ReportChanges);
        reports.start(options.report_ms);
        report.ReportChanges();
        return app->exec();
    }
    QTextStream(stdout) << cameras.Line().Description() << Qt::endl;
    CameraWindow window(cameras.Bus(), cameras.Line().Description());
    window.show();
    return app->exec();
}
