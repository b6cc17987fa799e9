#include "remote_state.h"

#include "links/transport_table.h"

#include <QJsonArray>

#include "codec/codec_table.h"
#include "links/camera_table.h"
#include "remote_driver.h"
#include "settings/inet_address.h"
#include "station.h"

namespace {

QJsonObject Links(const Station& station) {
    const Settings& settings = station.settings;
    const SerialLink& serial = station.SerialState();
    return {
        {QStringLiteral("serial"),
         QJsonObject{{QStringLiteral("enabled"), settings.FlagCom != 0},
                     {QStringLiteral("device"), SerialLink::PortNameFor(settings)},
                     {QStringLiteral("open"), serial.IsOpen()}}},
        {QStringLiteral("network"),
         QJsonObject{{QStringLiteral("enabled"), settings.FlagLan != 0},
                     {QStringLiteral("port"), static_cast<int>(settings.IPPort)},
                     {QStringLiteral("receiving"), station.NetworkIsReceiving()}}},
    };
}

// Every camera the settings name that the table gives a route, with its name, its protocol, its
// way (and endpoint on the network), whether it moves, and whether it went silent: a camera that
// answers its messages and stopped doing so, and has not answered since.
QJsonArray Cameras(const Station& station, const RemoteDriver& driver) {
    const CameraTable& table = station.Cameras();
    const EndpointTable listed = BuildAddressTable(station.settings);
    QJsonArray cameras;
    for (int camera = 1; camera <= kHighestDeviceAddress; ++camera) {
        const Route route = table.RouteFor(camera);
        if (!CameraIsConfigured(station.settings, listed, camera) || !HasRoute(route)) {
            continue;
        }
        QJsonObject entry{
            {QStringLiteral("camera"), camera},
            {QStringLiteral("name"), table.NameOf(camera)},
            {QStringLiteral("protocol"), QLatin1String(CodecFor(route.format.protocol).Name())},
            {QStringLiteral("link"), QLatin1String(TransportFor(route.transport).key)},
            {QStringLiteral("moving"), driver.MovingOf(camera)},
            {QStringLiteral("silent"), station.CameraIsSilent(camera)},
            {QStringLiteral("tally"), QLatin1String(TallyName(station.TallyOf(camera)))}};
        if (route.transport != TransportKind::Serial) {
            entry.insert(QStringLiteral("endpoint"),
                         QStringLiteral("%1:%2").arg(route.endpoint.host).arg(route.endpoint.port));
        }
        cameras.append(entry);
    }
    return cameras;
}

// Every camera that told where it points, the keypad's own among them.
QJsonArray Positions(const Station& station) {
    QJsonArray positions;
    for (const auto& entry : station.KnownPositions()) {
        positions.append(PositionState(station, entry.first));
    }
    return positions;
}

}  // namespace

QJsonObject PositionState(const Station& station, int camera) {
    const std::map<int, PositionWatch::Known> answered = station.KnownPositions();
    const auto found = answered.find(camera);
    const PositionWatch::Known known =
        camera == station.keypad.current_address
            ? station.CurrentPosition()
            : (found != answered.end() ? found->second : PositionWatch::Known{});
    QJsonObject position{{QStringLiteral("camera"), camera}};
    // Degrees, or for a camera that does not say its range (ONVIF's generic space) a share of it
    // in percent, under names of their own so that no client reads a share as degrees.
    const bool share = known.position.pan_tilt_as_share;
    const double scale = share ? 100.0 : 1.0;
    if (known.position.pan) {
        position.insert(share ? QStringLiteral("pan_percent") : QStringLiteral("pan"),
                        *known.position.pan * scale);
    }
    if (known.position.tilt) {
        position.insert(share ? QStringLiteral("tilt_percent") : QStringLiteral("tilt"),
                        *known.position.tilt * scale);
    }
    if (known.position.zoom) {
        position.insert(QStringLiteral("zoom"), *known.position.zoom);
    }
    if (known.preset) {
        position.insert(QStringLiteral("preset"), *known.preset);
    }
    return position;
}

QJsonObject StationState(const Station& station, const RemoteDriver& driver) {
    const int camera = station.keypad.current_address;
    QJsonArray moving;
    for (const MotionLedger::Entry& entry : station.Ledger().Moving()) {
        moving.append(QJsonObject{{QStringLiteral("camera"), entry.camera},
                                  {QStringLiteral("moving"), driver.MovingOf(entry.camera)},
                                  {QStringLiteral("stop_owed"), entry.stop_owed}});
    }
    return {
        {QStringLiteral("camera"), camera},
        {QStringLiteral("moving"), driver.MovingOf(camera)},
        {QStringLiteral("speed"), station.keypad.keypad_speed},
        {QStringLiteral("moving_cameras"), moving},
        {QStringLiteral("remote_driving"), driver.Driving()},
        {QStringLiteral("links"), Links(station)},
        {QStringLiteral("cameras"), Cameras(station, driver)},
        {QStringLiteral("position"), PositionState(station, camera)},
        {QStringLiteral("positions"), Positions(station)},
    };
}

QString LinkNameOf(const Station& station, int camera) {
    const Route route = station.Cameras().RouteFor(camera);
    return HasRoute(route) ? station.LinkNameFor(route) : QStringLiteral("no route");
}

bool CameraIsConfigured(const Settings& settings, const EndpointTable& listed, int camera) {
    return settings.CameraRows.contains(camera) ||
           (camera >= 0 && camera <= kHighestDeviceAddress &&
            listed[static_cast<std::size_t>(camera)] != kNoEndpoint);
}
