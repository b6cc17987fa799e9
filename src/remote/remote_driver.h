#pragma once

#include <QObject>

#include "dead_man.h"
#include "remote_reply.h"
#include "remote_request.h"
#include "settings/preset_names.h"

class Station;

// Runs remote requests on the station the way the keypad's inputs do: every motion and every
// stop goes through the station, so that its motion ledger counts them and a stop a link
// refused is owed and sent again. Motions are held by the dead-man. Tells what it did for the
// WebSocket's events and for the keypad's mark.
class RemoteDriver final : public QObject {
    Q_OBJECT

public:
    RemoteDriver(Station& station, RemoteClock& clock, QObject* parent = nullptr);
    ~RemoteDriver() override;

    // The reply is 200 with the state after the request, or the reason nothing was done.
    RemoteReply Run(const RemoteRequest& request, RemoteClientId client);
    // Every motion the client holds is stopped (its WebSocket closed).
    void ReleaseClient(RemoteClientId client) { m_dead_man.ReleaseClient(client); }
    // Every motion a remote client holds is stopped (the server is turned off).
    void ReleaseAll() { m_dead_man.ReleaseAll(); }
    // Whether any remote client holds a motion now.
    bool Driving() const { return !m_dead_man.Holds().empty(); }
    // The motion in force on the camera in the virtual camera's words, "none" when it is still,
    // "stopping" while its stop is on its way, "drive" for a motion of another input's.
    QString MovingOf(int camera) const;
    // The operator's names for the cameras' presets.
    PresetNames& Presets() { return m_presets; }
    const PresetNames& Presets() const { return m_presets; }

signals:
    void CameraSelected(int camera);
    void MotionStarted(int camera, const QString& motion);
    void MotionStopped(int camera);
    void DrivingChanged(bool driving);
    void SpeedChanged(int speed);
    void PresetsChanged(int camera);

private:
    void Select(int camera);
    RemoteReply Hold(const RemoteRequest& request, RemoteClientId client);
    RemoteReply Send(int camera, const CameraCommand& command, bool confirm = false);
    void StopCamera(int camera, bool at_once = false);
    // Every camera that has a route, those that move first.
    void StopAll();
    RemoteReply CameraReply(int camera) const;
    RemoteReply Release(std::optional<int> camera);
    RemoteReply NamePresets(const RemoteRequest& request);
    // 503 when the camera's link cannot send now, with the reason; nothing when it can.
    std::optional<RemoteReply> LinkRefusal(int camera) const;
    void TellDriving();

    Station& m_station;
    DeadMan m_dead_man;
    PresetNames m_presets;
    bool m_driving = false;
};
