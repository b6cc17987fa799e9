#include "remote_driver.h"

#include <QJsonArray>

#include "codec/codec_table.h"
#include "remote_state.h"
#include "station.h"

namespace {

bool StopOwed(const Station& station, int camera) {
    for (const MotionLedger::Entry& entry : station.Ledger().Moving()) {
        if (entry.camera == camera && entry.stop_owed) {
            return true;
        }
    }
    return false;
}

}  // namespace

RemoteDriver::RemoteDriver(Station& station, RemoteClock& clock, QObject* parent)
    : QObject(parent), m_station(station), m_dead_man(clock, [this](int camera) {
          // A dead-man that ran out stops at once: no soft stop for a client that went away.
          StopCamera(camera, true);
          TellDriving();
      }) {}

RemoteDriver::~RemoteDriver() {
    // Signals are not sent from here: whoever listened may be gone.
    blockSignals(true);
    m_dead_man.ReleaseAll();
}

RemoteReply RemoteDriver::Run(const RemoteRequest& request, RemoteClientId client) {
    const int camera = request.camera.value_or(m_station.keypad.current_address);
    switch (request.action) {
        case RemoteAction::State:
            return {200, StationState(m_station, *this)};
        case RemoteAction::Select:
            Select(camera);
            return CameraReply(camera);
        case RemoteAction::Move:
        case RemoteAction::Press:
            return Hold(request, client);
        case RemoteAction::Release:
            return Release(camera);
        case RemoteAction::Stop:
            return Release(request.camera);
        case RemoteAction::Preset:
            return Send(camera, PresetCommand{request.preset_action, request.number},
                        request.confirm);
        case RemoteAction::Tally:
            if (!m_station.SetTally(camera, request.tally)) {
                return {404,
                        {{QStringLiteral("error"),
                          QStringLiteral("camera %1 has no route, so no tally").arg(camera)},
                         {QStringLiteral("field"), QStringLiteral("camera")}}};
            }
            return CameraReply(camera);
        case RemoteAction::Aux:
            return Send(camera, AuxCommand{request.on, request.number});
        case RemoteAction::Menu:
            return Send(camera, MenuCommand{});
        case RemoteAction::Speed:
            m_station.keypad.keypad_speed = request.speed.value_or(m_station.keypad.keypad_speed);
            emit SpeedChanged(m_station.keypad.keypad_speed);
            return {200, {{QStringLiteral("speed"), m_station.keypad.keypad_speed}}};
        case RemoteAction::Presets:
            return NamePresets(request);
    }
    return {500, {}};
}

RemoteReply RemoteDriver::Release(std::optional<int> camera) {
    // The stop goes to the station whatever the link: one it cannot send now is owed, and goes
    // out first when the link is back. The client hears that it did not reach the camera yet.
    std::vector<int> owed;
    if (camera) {
        const bool ready = m_station.CameraLinkReady(*camera);
        m_dead_man.Forget(*camera);
        StopCamera(*camera);
        TellDriving();
        if (!ready || StopOwed(m_station, *camera)) {
            owed.push_back(*camera);
        }
    } else {
        m_dead_man.ForgetAll();
        StopAll();
        TellDriving();
        for (const MotionLedger::Entry& entry : m_station.Ledger().Moving()) {
            if (entry.stop_owed) {
                owed.push_back(entry.camera);
            }
        }
    }
    if (!owed.empty()) {
        QJsonArray cameras;
        QStringList links;
        for (const int number : owed) {
            cameras.append(number);
            links
                << QStringLiteral("camera %1 on %2").arg(number).arg(LinkNameOf(m_station, number));
        }
        return {503,
                {{QStringLiteral("error"),
                  QStringLiteral("the stop could not be sent now (%1); it is owed and goes out "
                                 "first when the link is back")
                      .arg(links.join(QStringLiteral(", ")))},
                 {QStringLiteral("stop_owed"), cameras}}};
    }
    return camera ? CameraReply(*camera) : RemoteReply{200, StationState(m_station, *this)};
}

RemoteReply RemoteDriver::NamePresets(const RemoteRequest& request) {
    const int camera = request.camera.value_or(m_station.keypad.current_address);
    if (request.preset_names) {
        if (const StoreFailure failure = m_presets.Set(camera, *request.preset_names)) {
            return {503,
                    {{QStringLiteral("error"),
                      QStringLiteral("the names cannot be stored: %1").arg(*failure)}}};
        }
        emit PresetsChanged(camera);
    }
    QJsonArray presets;
    for (const auto& [number, name] : m_presets.Of(camera)) {
        presets.append(
            QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("name"), name}});
    }
    return {200, {{QStringLiteral("camera"), camera}, {QStringLiteral("presets"), presets}}};
}

std::optional<RemoteReply> RemoteDriver::LinkRefusal(int camera) const {
    if (m_station.CameraLinkReady(camera)) {
        return std::nullopt;
    }
    return RemoteReply{503,
                       {{QStringLiteral("error"),
                         QStringLiteral("camera %1's link (%2) cannot send now: nothing was sent")
                             .arg(camera)
                             .arg(LinkNameOf(m_station, camera))}}};
}

void RemoteDriver::Select(int camera) {
    const int before = m_station.keypad.current_address;
    const bool before_moved = m_station.Ledger().IsMoving(before);
    m_station.SelectDevice(static_cast<std::uint8_t>(camera));
    // The station stopped the camera left behind; its hold, if any, ends with it.
    if (camera != before) {
        m_dead_man.Forget(before);
        if (before_moved && !m_station.Ledger().IsMoving(before)) {
            emit MotionStopped(before);
        }
    }
    emit CameraSelected(camera);
    TellDriving();
}

RemoteReply RemoteDriver::Hold(const RemoteRequest& request, RemoteClientId client) {
    const int camera = request.camera.value_or(m_station.keypad.current_address);
    const Drive drive = DriveFor(
        request.motion, KeypadSpeed(request.speed.value_or(m_station.keypad.keypad_speed)));
    if (!m_station.CameraHasCommand(camera, drive)) {
        return Send(camera, drive, request.confirm);
    }
    if (std::optional<RemoteReply> refusal = LinkRefusal(camera)) {
        return std::move(*refusal);
    }
    // A renewal sends nothing unless the camera stopped meanwhile (another input's stop), as a
    // key held down sends its motion once.
    const bool renewal =
        m_dead_man.HeldMotion(camera) == request.motion && m_station.Ledger().IsMoving(camera);
    if (!renewal) {
        const OnAirGuard::Answer answer = m_station.AskToSend(camera, drive, request.confirm);
        if (!answer.allowed) {
            return {409, {{QStringLiteral("error"), answer.reason}}};
        }
    }
    m_dead_man.Hold(camera, request.motion, request.hold, client);
    if (!renewal) {
        if (camera == m_station.keypad.current_address) {
            // The keypad's record of its motion is overridden, so its next press is sent again.
            m_station.keypad.last_motion.reset();
        }
        m_station.SendAsked(camera, drive);
        emit MotionStarted(camera, QLatin1String(MotionName(request.motion)));
    }
    TellDriving();
    return CameraReply(camera);
}

RemoteReply RemoteDriver::Send(int camera, const CameraCommand& command, bool confirm) {
    if (const CommandRefusal refusal = m_station.RefusalFor(camera, command);
        refusal.why != CommandRefusal::Why::None) {
        // Refused here rather than by the station, whose refusal is a notice on the keypad; for
        // the same reason the station would give.
        const QString protocol =
            QLatin1String(CodecFor(m_station.Cameras().RouteFor(camera).format.protocol).Name());
        QString reason;
        switch (refusal.why) {
            case CommandRefusal::Why::Address:
                reason = QStringLiteral("camera %1 (%2) has an address its protocol cannot carry")
                             .arg(camera)
                             .arg(protocol);
                break;
            case CommandRefusal::Why::Value:
                reason = QStringLiteral("camera %1: %2").arg(camera).arg(refusal.text);
                break;
            default:
                reason = QStringLiteral("camera %1 (%2) has no %3")
                             .arg(camera)
                             .arg(protocol, QLatin1String(CommandName(command)));
        }
        return {422, {{QStringLiteral("error"), reason}}};
    }
    if (std::optional<RemoteReply> refusal = LinkRefusal(camera)) {
        return std::move(*refusal);
    }
    // The camera on air: refused with the guard's reason, a conflict with the switcher.
    const OnAirGuard::Answer answer = m_station.AskToSend(camera, command, confirm);
    if (!answer.allowed) {
        return {409, {{QStringLiteral("error"), answer.reason}}};
    }
    m_station.SendAsked(camera, command);
    return CameraReply(camera);
}

void RemoteDriver::StopCamera(int camera, bool at_once) {
    if (at_once) {
        m_station.StopAtOnce(camera);
        if (camera == m_station.keypad.current_address) {
            m_station.keypad.last_motion.reset();
        }
    } else if (camera == m_station.keypad.current_address) {
        // The keypad's camera is stopped the keypad's way, so that its record of the motion ends.
        m_station.Stop();
    } else {
        m_station.SendTo(camera, Drive{});
    }
    emit MotionStopped(camera);
}

void RemoteDriver::StopAll() {
    std::vector<int> cameras;
    for (const MotionLedger::Entry& entry : m_station.Ledger().Moving()) {
        cameras.push_back(entry.camera);
    }
    m_station.StopAllCameras();
    m_station.keypad.last_motion.reset();
    for (const int camera : cameras) {
        emit MotionStopped(camera);
    }
}

QString RemoteDriver::MovingOf(int camera) const {
    if (!m_station.Ledger().IsMoving(camera)) {
        return QStringLiteral("none");
    }
    if (const std::optional<Motion> held = m_dead_man.HeldMotion(camera)) {
        return QLatin1String(MotionName(*held));
    }
    if (camera == m_station.keypad.current_address && m_station.keypad.last_motion) {
        return QLatin1String(MotionName(*m_station.keypad.last_motion));
    }
    // A stop on its way and not yet taken (a serial line writes it on its own thread; a camera
    // that answers takes it when it answers).
    for (const MotionLedger::Entry& entry : m_station.Ledger().Moving()) {
        if (entry.camera == camera && entry.stop.Going() && !entry.stop_owed) {
            return QStringLiteral("stopping");
        }
    }
    // Moved by another input (a stick's drive) in no one of the twelve motions.
    return QStringLiteral("drive");
}

RemoteReply RemoteDriver::CameraReply(int camera) const {
    return {200,
            {{QStringLiteral("camera"), camera}, {QStringLiteral("moving"), MovingOf(camera)}}};
}

void RemoteDriver::TellDriving() {
    if (Driving() != m_driving) {
        m_driving = Driving();
        emit DrivingChanged(m_driving);
    }
}
