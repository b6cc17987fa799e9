#pragma once

#include <memory>
#include <optional>

#include <QTest>

#include "camera_bus.h"
#include "onvif/onvif_camera.h"
#include "onvif/onvif_camera_server.h"
#include "onvif/onvif_poster.h"
#include "onvif/onvif_session.h"

inline const OnvifCredentials kCredentials{QStringLiteral("operator"), QStringLiteral("s3cret")};
constexpr int kResultWaitMs = 5000;

// The virtual ONVIF camera in this process, on a loopback port of its own.
struct VirtualOnvifCamera {
    explicit VirtualOnvifCamera(OnvifQuirks quirks = {},
                                OnvifCredentials credentials = kCredentials)
        : camera(bus, quirks), server(camera, Options(quirks, credentials)) {
        const QString problem = server.Listen(QHostAddress(QHostAddress::LocalHost), 0);
        if (!problem.isEmpty()) {
            qFatal("%s", qPrintable(problem));
        }
    }
    static OnvifCameraOptions Options(OnvifQuirks quirks, OnvifCredentials credentials) {
        OnvifCameraOptions options;
        options.quirks = quirks;
        options.credentials = std::move(credentials);
        return options;
    }
    QUrl Url() const { return QUrl(server.DeviceAddress()); }
    const CameraModel& Model() {
        bus.Tick();
        return *bus.Camera(OnvifCamera::kAddress);
    }
    QString Moving() { return Model().Moving(); }

    CameraBus bus{{OnvifCamera::kAddress}, SteadyClockFromNow()};
    OnvifCamera camera;
    OnvifCameraServer server;
};

// Our client of one camera: the poster over real HTTP and the session over it.
struct OnvifClient {
    explicit OnvifClient(const QUrl& url, OnvifCredentials credentials = kCredentials,
                         OnvifPoster::Options poster_options = {})
        : poster(WithCredentials(std::move(poster_options), credentials)),
          session(OnvifCameraConfig{url, credentials, {}}, Hooks(poster)) {}

    static OnvifPoster::Options WithCredentials(OnvifPoster::Options options,
                                                const OnvifCredentials& credentials) {
        options.credentials = credentials;
        return options;
    }
    static OnvifSession::Hooks Hooks(OnvifPoster& poster) {
        OnvifSession::Hooks hooks;
        hooks.post = poster.Hook();
        hooks.after = [](std::chrono::milliseconds after, std::function<void()> work) {
            QTimer::singleShot(after, std::move(work));
        };
        return hooks;
    }
    // The result of the work, waited for on the event loop.
    ExchangeResult Result(const std::function<void(OnvifResultHandler)>& start) {
        auto result = std::make_shared<std::optional<ExchangeResult>>();
        start([result](const ExchangeResult& done) { *result = done; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, kResultWaitMs)) {
            return ExchangeResult::LinkFailed(QStringLiteral("no result within the wait"));
        }
        return **result;
    }
    ExchangeResult Send(const CameraCommand& command) {
        return Result([&](const OnvifResultHandler& done) { session.Send(command, done); });
    }
    ExchangeResult Connect() {
        return Result([&](const OnvifResultHandler& done) { session.Connect(done); });
    }

    OnvifPoster poster;
    OnvifSession session;
};
