#pragma once

#include <map>
#include <optional>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "desk_link.h"
#include "site_transport.h"
#include "station.h"

// The keypad as a desk of a site. Its link to the site is plugged into the station as the
// site transport, and from the start every camera the keypad reaches is one the site owns, as
// the site's retained state names them (number, name, protocol): hotkeys, the gamepad, the
// remote control and the monitor go on through the station as before, each command an intent.
// What the site tells the desk about a camera (another desk controls it, took it over, its
// press lapsed; the site not reachable) is kept for the keypad's device field. A held motion the
// site ended is ended at the station too, so that nothing of the desk's counts as moving.
class SiteDesk final : public QObject {
    Q_OBJECT

public:
    SiteDesk(Station& station, DeskOptions options, QObject* parent = nullptr);
    ~SiteDesk() override;

    SiteDesk(const SiteDesk&) = delete;
    SiteDesk& operator=(const SiteDesk&) = delete;

    // Connects to the broker, and again whenever the connection goes.
    void Start();
    // The goodbye to the broker, once what the station sent last has been written (the stops of
    // the keypad's end); waits a moment at most.
    void Leave();

    // What the device field says of the camera; empty when the site said nothing of it.
    QString DeviceNotice(int camera) const;
    const DeskLink& Link() const { return m_link; }
    const SiteTransport& Transport() const { return m_transport; }

signals:
    // DeviceNotice may say something else now.
    void NoticeChanged();
    // The site's cameras arrived or changed.
    void CamerasChanged();

private:
    // What the site said last of a camera, and the desk it named as holder, if any.
    struct Said {
        QString text;
        QString holder;
    };

    void StateArrived(const QJsonObject& state);
    void Tell(int camera, const Said& said);

    Station& m_station;
    DeskLink m_link;
    SiteTransport m_transport;
    std::map<int, Said> m_notices;
    std::map<int, CameraRow> m_rows;
    std::optional<bool> m_reachable;
    bool m_state_known = false;
};

// The station's rows for the cameras a site's state names, each reached through the site at
// the endpoint given: its protocol by the codec's name ("VISCA over IP"; one this program does
// not know is taken as Pelco D, whose commands the site then checks), its name, never polled.
std::map<int, CameraRow> SiteCameraRows(const QJsonObject& state, const Endpoint& site);
