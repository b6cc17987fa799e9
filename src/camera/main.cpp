// talvero-camera: virtual Pelco-D, Pelco-P, VISCA and ONVIF cameras on a pseudo-terminal, a
// serial port, UDP, TCP or HTTP.
#include <csignal>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include "camera_tally.h"
#include "camera_window.h"
#include "command_line.h"
#include "onvif/onvif_camera_program.h"
#include "snapshot_server.h"
#include "state_report.h"
#include "tally/tally_listener.h"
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

// The snapshots and the tally listener, as the options ask for them; false (the reason told)
// when one cannot listen.
bool StartServices(const CameraOptions& options, SnapshotServer& snapshots,
                   TallyListener& tally_listener, QTextStream& err) {
    if (options.http) {
        if (const QString problem = snapshots.Listen(options.http->address, options.http->port);
            !problem.isEmpty()) {
            err << "talvero-camera: " << problem << Qt::endl;
            return false;
        }
        err << "talvero-camera: snapshots at "
            << snapshots.UrlFor(AddressesInList(options.addresses).front()) << Qt::endl;
    }
    if (options.tally) {
        TallySettings listen;
        listen.protocol = options.tally_protocol;
        listen.port = options.tally->port;
        if (!tally_listener.Listen(listen, options.tally->address)) {
            return false;  // the listener said why
        }
        err << "talvero-camera: tally on port " << tally_listener.Port() << Qt::endl;
    }
    return true;
}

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

    // Headless runs need no display at all; one that serves snapshots draws them offscreen.
    const bool draws = onvif || options.http.has_value();
    if (options.headless && draws) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> app =
        !options.headless ? std::make_unique<QApplication>(argc, argv)
        : draws           ? std::make_unique<QGuiApplication>(argc, argv)
                          : std::make_unique<QCoreApplication>(argc, argv);
    QuitOnSignals(*app);
    if (onvif) {
        return RunOnvifCamera(onvif_options);
    }
    VirtualCameras cameras(options);
    if (!cameras.Error().isEmpty()) {
        err << "talvero-camera: " << cameras.Error() << Qt::endl;
        return 1;
    }
    SnapshotServer snapshots(cameras.Bus());
    CameraTally tally(cameras.Bus().Addresses());
    TallyListener tally_listener(tally);
    if (!StartServices(options, snapshots, tally_listener, err)) {
        return 1;
    }

    if (options.headless) {
        err << "talvero-camera: listening on " << cameras.Line().Description() << Qt::endl;
        QTextStream out(stdout);
        StateReport report(cameras.Bus(), out, options.tally ? &tally : nullptr);
        QTimer reports;
        QObject::connect(&reports, &QTimer::timeout, &report, &StateReport::ReportChanges);
        reports.start(options.report_ms);
        report.ReportChanges();
        return app->exec();
    }
    QTextStream(stdout) << cameras.Line().Description() << Qt::endl;
    CameraWindow window(cameras.Bus(), cameras.Line().Description());
    if (options.tally) {
        window.FollowTally(tally);
    }
    window.show();
    return app->exec();
}
