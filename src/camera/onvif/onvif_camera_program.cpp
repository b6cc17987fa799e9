/*
 * Builds the virtual camera and runs it until the application quits. The bus, the camera and the
 * HTTP server are made in that order, each using the one before, and live on the stack until exec
 * returns.
 */
#include "onvif/onvif_camera_program.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include "camera_window.h"
#include "onvif/discovery_responder.h"
#include "onvif/onvif_camera.h"
#include "onvif/onvif_camera_server.h"
#include "state_report.h"

int RunOnvifCamera(const OnvifCameraOptions& options) {
    QTextStream err(stderr);
    CameraBus bus({OnvifCamera::kAddress}, SteadyClockFromNow());
    OnvifCamera camera(bus, options.quirks);
    OnvifCameraServer server(camera, options);
    if (const QString problem = server.Listen(options.address, options.port); !problem.isEmpty()) {
        err << "talvero-camera: " << problem << Qt::endl;
        return 1;
    }
    // Made after Listen, because Port is known only then. A failure here is printed and the camera
    // runs on without discovery, while a failed Listen ends the program with 1.
    DiscoveryResponder discovery(options.address, server.Port());
    if (const QString problem = discovery.Start(); !problem.isEmpty()) {
        err << "talvero-camera: " << problem << Qt::endl;
    }
    const QString description = QStringLiteral("ONVIF %1").arg(server.DeviceAddress());
    if (options.headless) {
        err << "talvero-camera: listening on " << description << Qt::endl;
        QTextStream out(stdout);
        StateReport report(bus, out);
        QTimer reports;
        QObject::connect(&reports, &QTimer::timeout, &report, &StateReport::ReportChanges);
        reports.start(options.report_ms);
        // The first report goes out now instead of after report_ms.
        report.ReportChanges();
        return QCoreApplication::exec();
    }
    QTextStream(stdout) << description << Qt::endl;
    CameraWindow window(bus, description);
    window.show();
    return QCoreApplication::exec();
}
