#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "command/command_senders.h"
#include "command/command_sink.h"
#include "drive_ramp.h"
#include "exchange/camera_exchanges.h"
#include "keypad_state.h"
#include "links/camera_table.h"
#include "links/open_links.h"
#include "links/transports.h"
#include "motion_control.h"
#include "motion_ledger.h"
#include "motion_record.h"
#include "on_air_guard.h"
#include "operator_messages.h"
#include "position/camera_positions.h"
#include "reception/frame_relay.h"
#include "reception/incoming_frames.h"
#include "settings/camera_credentials.h"
#include "settings/dialog_fields.h"
#include "settings/on_air_settings.h"
#include "settings/settings.h"
#include "station_change.h"
#include "tally/camera_tallies.h"
#include "tally/tally_hearer.h"
#include "timing/pause.h"
#include "timing/scheduler.h"
#include "wire/wire_event.h"

// The one owner of the program's shared state and the only way to the links. Windows, tools and
// input sources say what the operator wants (pick a device, move, stop, send a command, configure,
// reset the camera) and the station does it over the settings, the camera table, the links
// (serial, UDP and TCP) and the exchanges with each camera. It keeps the motion ledger: which
// camera moves on which route, and a stop for each that the camera took (on a line that never
// answers: that the line carried), sent again until it is.
class Station final : public CommandSink, public FrameRelay, public TallyHearer {
public:
    // A stop that was not taken goes again after these waits, then after the last, as long as
    // it is owed.
    static constexpr std::chrono::milliseconds kStopRetries[] = {
        std::chrono::milliseconds{50}, std::chrono::milliseconds{100},
        std::chrono::milliseconds{200}, std::chrono::milliseconds{500}};

    Station(OperatorMessages& messages, Pause& pause);
    // The serial port is closed once the frames queued have left. Stopping the cameras is the
    // program's choice (StopEveryCamera): a tool may be asked to leave one moving.
    ~Station() override;

    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The settings record, edited in place by the configuration dialog.
    Settings settings;
    // The dialog's own forms left by a rate pick or COM port typing without a Save; none once
    // settings are put to use (the dialog then shows them as stored).
    std::optional<DialogFields> dialog_fields;
    // What the keypad and the extended window have picked.
    KeypadState keypad;
    // The opacity the keypad had when it closed, stored for the next start.
    std::uint8_t hue_to_save = 0;
    // How the operator is told.
    OperatorMessages& messages;

    // Opens the links the settings enable (see OpenLinks); a tool that only sends skips the
    // receiving halves.
    void OpenLinks(LinkUse use = LinkUse::SendAndReceive);
    // The keypad drives this camera from now on. The camera it drove before, if it moves, gets
    // its stop first, on the route it moved on, so that it is not left moving under another
    // number.
    void SelectDevice(std::uint8_t address);
    // The next (step 1) or previous (step -1) address, wrapping within 1..64, selected as above;
    // the window shows the new number.
    void SelectNextDevice(int step);
    // The keypad as a desk of a site: from now on the cameras the site owns, each by its row
    // (transport Site: a command goes as an intent through the site's link, UseSiteLink), are
    // the only cameras reached, in place of every route the settings give, and no link of the
    // keypad's own is opened. Nothing: the settings' routes again. Decided before the links
    // open (the keypad's start); the settings themselves are kept as they are.
    void UseSiteCameras(std::optional<std::map<int, CameraRow>> cameras);
    bool IsDeskOfSite() const { return m_site_cameras.has_value(); }
    // The program's link to its site (nullptr: none); messages to a site are refused without.
    void UseSiteLink(Transport* link) { m_links.site.Plug(link); }
    // The settings from now on, wherever they come from (the store, a tool's options, a test):
    // their working copies derived and the camera table rebuilt as below.
    void UseSettings(const Settings& next);
    // Rebuilds the camera table from the settings, after they were saved. A camera that moves
    // on a route the new settings no longer give it (another protocol, endpoint or list) gets
    // its stop on the old route, in the old protocol.
    void ApplySavedSettings();
    // The configuration dialog runs between these: every moving camera is stopped and the
    // serial port is closed while it is open, and the links are opened again from the settings
    // afterwards, whatever its result; stops that could not go out meanwhile go out then.
    void BeginConfiguring();
    void EndConfiguring();
    // Every camera that moves gets its stop on its route (before the keypad program ends, before a
    // link closes).
    void StopEveryCamera();
    // "Stop all": the cameras that move first, then every camera that has a route, whether the
    // keypad knows it to move or not (after a restart, or a stop lost without a trace).
    void StopAllCameras();
    // Stops owed go out on their routes, each before anything else reaches its camera; each one
    // sent is noted on the wire. After a message went on a route, only the stops owed on its
    // transport and endpoint are tried.
    void SendOwedStops(std::optional<Route> taken_on = std::nullopt);
    // The camera reset command for the current address. When the serial link is the only one
    // and closed for configuring, it is opened for the frame and closed again; false when it
    // would not open.
    bool ResetCamera();

    // The cameras that move are kept in the file from now on (motion_record.h), and those a
    // past run left moving, as the file says, owe their stops, which go first when the links
    // open (OpenLinks), noted on the wire.
    void RecordMotionIn(const QString& path);
    // Waits until the record holds what the ledger says (tests; the end of the program).
    void FlushMotionRecord();

    // An input holds a motion at the keypad's speed: its frame unless it is the motion last
    // sent. Stop ends whatever motion any input started on the current camera.
    void Move(Motion motion);
    void Stop();
    // A short press (Enter on a motion key): the motion, and its stop once the motion is on its
    // way (a serial line's writer took it), so that the stop does not take a motion still queued
    // out of the queue and leave the press without effect.
    void Tap(Motion motion);
    // An input with analogue axes: its drive, speeds and all. The all-still drive is the stop.
    void SendDrive(const Drive& drive);
    // Sends a command to a camera the way every command goes: on the camera's route, in its
    // protocol; a stop owed to the camera goes first, and the ledger learns what the command did
    // to the camera's motion. A command the camera's protocol does not have is not sent as
    // anything else: the operator is told instead. A move or a recall the on-air guard refuses
    // (on_air_guard.h) is not sent either, and the operator is told why; a drive that changes pan
    // or tilt goes in the ramp's steps (drive_ramp.h) when the speeds ask for one, a preset
    // recall at the speed the camera's row gives.
    void SendTo(int camera, const CameraCommand& command) override;
    // What the on-air guard says of sending the command to the camera now, confirmed (a remote
    // client that means it) or with the modifier held; a recall refused is remembered for the
    // second press. Remote clients ask first, so that a refusal is their answer.
    OnAirGuard::Answer AskToSend(int camera, const CameraCommand& command, bool confirmed);
    // Sends what AskToSend allowed, as SendTo does, without asking again.
    void SendAsked(int camera, const CameraCommand& command);
    // The modifier that makes a move on the camera on air deliberate is held, or let go; let go
    // with the guard at "warn", a move on the camera on air stops.
    void HoldModifier(bool held);
    // Stops the camera with its protocol's stop now, without a ramp (a dead-man that ran out).
    void StopAtOnce(int camera);

    // Tally, the guard and follow-preview as the settings say, from now on.
    void UseTallySettings(const TallySettings& tally);
    const TallySettings& TallySettingsInUse() const { return m_tally_settings; }
    // Ramps, hard stops and lens speeds as the settings say, from now on.
    void UseSpeedSettings(const SpeedSettings& speeds) { m_speeds = speeds; }
    // What a TSL sender said of its displays: their cameras' tallies from now on. An index that
    // names no camera is noted on the wire, once. With follow-preview on, the keypad picks the
    // camera put on preview, as the operator would.
    void HearTally(const std::vector<DisplayTally>& displays) override;
    // One camera's tally, as a remote client says it; false for a camera tally cannot name.
    bool SetTally(int camera, Tally tally);
    Tally TallyOf(int camera) const { return m_tallies.Of(camera); }
    const CameraTallies& Tallies() const { return m_tallies; }
    // Something a tally source wants the operator and the wire log to know (it cannot listen, a
    // packet it could not read); told once until Withdraw, noted on the wire each time.
    void NoteTallyProblem(const QString& problem) override;
    void TallyProblemOver() override;
    // A frame heard on the serial line goes on to the camera it names, as it came.
    void RelayFrame(const WireFrame& frame) override;
    // Cameras that answer every message (VISCA) get one at a time, each after the answer to the
    // one before (camera_exchanges.h), and stops not taken go again; after runs work later from
    // the window's loop (a timer on it when not given), on the clock now gives (the steady
    // clock when not given). Tools that send and leave do without.
    void PaceCameraAnswers(Scheduler after = {},
                           std::function<std::chrono::steady_clock::time_point()> now = {});
    // Where the keypad's camera points and the preset it sits on, as far as the keypad knows
    // (position_watch.h); asked only once the station paces answers.
    const PositionWatch::Known& CurrentPosition() const { return m_positions.Current(); }
    // Where every camera that answered points (the keypad's own among them), by camera.
    std::map<int, PositionWatch::Known> KnownPositions() const { return m_positions.Answered(); }
    // Called with every change outside listeners follow (station_change.h), until
    // StopTellingChanges; safe from inside a call.
    int TellChanges(std::function<void(const StationChange&)> listener);
    void StopTellingChanges(int id) { m_change_listeners.erase(id); }
    // Whether the camera answers every message but went silent, and has not answered since.
    bool CameraIsSilent(int camera) const {
        return m_exchanges.IsSilent(m_cameras.RouteFor(camera));
    }
    // Whether messages to a camera that answers each one are in flight or queued behind one.
    bool CameraAwaitsAnswer(int camera) const {
        return m_exchanges.Waits(m_cameras.RouteFor(camera));
    }
    // Whether SendTo would send the command to the camera: its protocol has it. Remote clients
    // ask first, so that a refusal is their answer rather than a notice on the keypad.
    bool CameraHasCommand(int camera, const CameraCommand& command) const;
    // Why SendTo would not send the command to the camera, in words for a client ("VISCA
    // carries presets 1 to 128 on this camera, not 200"); why None when it would.
    CommandRefusal RefusalFor(int camera, const CameraCommand& command) const;
    // Whether the camera's protocol can carry its address on the wire at all (raw VISCA carries
    // 1 to 7): a command refused for a camera without one is refused for that reason.
    bool CameraHasAddress(int camera) const;
    // Whether the camera's protocol tells where its snapshot is, and asks it (ONVIF's
    // GetSnapshotUri); a camera that cannot tell is told nothing at once.
    bool CameraTellsSnapshotAddress(int camera) const;
    void AskSnapshotAddress(int camera, const CodecSession::SnapshotReply& told);
    // Whether the current camera moves: it was sent a motion and has not taken a stop on that
    // route since. Inputs ask this rather than assume that their stop went out.
    bool CameraIsMoving() const;
    // The cameras that move and the stops owed, for whoever must check them.
    const MotionLedger& Ledger() const { return m_ledger; }
    // Every camera's route and name, as the settings give them now.
    const CameraTable& Cameras() const { return m_cameras; }
    // The link a route takes, as the wire log and the monitor name it.
    QString LinkNameFor(const Route& route) const;
    // The shortest time between frames the link in use carries without queueing them: the
    // frame's time on the serial line when that is the only link, none for the network.
    std::chrono::microseconds FrameInterval() const;
    // The commands of the keypad's and the extended window's buttons.
    CommandSenders& Commands() { return m_senders; }
    // Where the passwords of cameras that log in (ONVIF) are kept, from now on, and again when
    // they changed: the cameras' sessions log in with them from their next request on. Without
    // one, such cameras are driven without a password.
    void UseCredentials(CameraCredentials* credentials);
    CameraCredentials* Credentials() const { return m_credentials; }

    // Received frames are handed to the main window from now on; refresh_window runs after each
    // hand-over. Without a window they wait in the buffers.
    void AttachWindow(std::function<void()> refresh_window);
    void DetachWindow();
    // Hands received bytes to something else than the window's handler (which may pass them on to
    // WindowHandOver()), to measure or watch the hand-over itself.
    void AttachHandOver(FrameHandOver* hand_over);
    // Called with every whole frame the window takes off either link, relayed or not (a watcher
    // of the wire that looks at received frames only), until StopWatchingWire.
    WireTap::WatchId WatchReceivedFrames(std::function<void(const WireFrame&)> watcher);
    // Called with every frame sent and received and every note about a link (a device lost,
    // reopened), after the wire log, until StopWatchingWire.
    WireTap::WatchId WatchWire(WireTap::Watcher watcher) {
        return m_wire.Watch(std::move(watcher));
    }
    // The watcher is not called again (see WireTap::Unwatch); safe from inside a call.
    void StopWatchingWire(WireTap::WatchId id) { m_wire.Unwatch(id); }
    // How often a serial device that went away is looked for (a second unless set).
    void SetSerialReopenInterval(std::chrono::milliseconds interval) {
        m_links.serial.SetReopenInterval(interval);
    }

    // The one place where a link's error becomes the operator's message.
    static Message MessageFor(const LinkError& error);

    // What tests and benchmarks look at.
    bool SerialIsOpen() const { return m_links.serial.IsOpen(); }
    // The serial link as it stands (away, attempts to reopen, bytes waiting at the port). Its
    // device going away and coming back are told on the wire as typed notes.
    const SerialLink& SerialState() const { return m_links.serial; }
    bool NetworkIsReceiving() const { return m_links.udp.IsReceiving(); }
    // Whether the camera's link can carry a message now: the serial port open, the send
    // socket made, the TCP connection not known to be down.
    bool CameraLinkReady(int camera) const;
    const AssemblyBuffer& SerialBuffer() { return m_links.serial.Buffer(); }
    const AssemblyBuffer& NetworkBuffer() { return m_links.udp.Buffer(); }
    // What the window does with received frames, for whoever needs to watch it.
    FrameHandOver& WindowHandOver() { return m_incoming; }

private:
    void ConnectLinks();
    void ReportReceived(const WireFrame& frame, ReceivedOn link);
    void NoteSerialDevice(Message note, const QString& device);
    void NoteOnWire(const QString& link, const QString& text, NoteKind kind = NoteKind::Plain,
                    int camera = 0);
    void ShowLinkError(const LinkError& error);
    // Every result of every message: the ledger learns what each stop did.
    void Ended(const OutgoingMessage& message, const ExchangeResult& result);
    // The command on its way, past the guard and the ramp.
    void Send(int camera, const CameraCommand& command);
    // The drive, ramped when the speeds ask for it; each later step after DriveRamp::kStep.
    void DriveRamped(int camera, const Drive& drive);
    void NextRampStep(int camera);
    // The lens speeds the settings give, on a drive that moves zoom or focus.
    Drive WithLensSpeeds(const Drive& drive) const;
    // The camera's tally changed: the window, listeners and follow-preview follow.
    void TallyChanged(int camera);
    // Ramps on the transport end at once with the stop: its link was lost.
    void StopRampsOn(TransportKind transport);
    // Sends the stop on the route, every part of it, and tells the ledger; false when the
    // protocol cannot frame it at all.
    bool SendStopOn(int camera, const Route& route);
    void StopCamera(int camera);
    // A command for a camera on its route: owed stops first, the ledger told what it did; a
    // camera without a route is told of once.
    void Deliver(int camera, const Route& route, const EncodedCommand& encoded, std::size_t from,
                 const CameraCommand& command);
    void SendPart(int camera, const Route& route, const TimedFrame& part, std::size_t index,
                  const CameraCommand& command);
    // A preset command sent: a recall is where the camera goes, a store is told to listeners
    // (its picture is taken).
    void FollowPreset(int camera, const CameraCommand& command);
    // Why the camera lacks the command: its protocol has none, or its session learnt it lacks it.
    std::optional<QString> LacksCommand(int camera, const CameraCommand& command) const;
    // What the camera's session on the route needs from its row and the credentials.
    CameraAccess AccessOf(int camera, const Route& route);
    // Stops every moving camera the predicate picks, each on its own route.
    void StopWhere(const std::function<bool(const MotionLedger::Entry&)>& which);
    void SendOwedStopsTo(int camera);
    // A stop not taken goes again after the next wait of kStopRetries.
    void RetryStop(int camera, const Route& route);
    void TellOwedStops();
    void TellChange(const StationChange& change);
    // The ledger changed: the record follows.
    void LedgerChanged();
    // Where the keypad's camera points changed: listeners and the window are told.
    void PositionChanged(int camera);
    // How the camera's position is asked on its route now.
    CameraPositions::Asking AskingOf(int camera) const;
    // The cameras on the serial line whose protocol needs it (a VISCA chain) are set up for use,
    // once the line is open.
    void SetUpSerialCameras();
    // The keypad's camera is asked where it points, from now on, when it can tell; anew when the
    // operator picked it (see PositionWatch::Watch).
    void WatchCurrentCamera(bool anew = false);
    // Whether a query on the route would be in the operator's way: a frame of the operator's
    // waits there, or, on the serial line, a camera on it moves (its stop must never wait behind
    // a query and the answer's turn on a half-duplex line).
    bool QueryMustWait(const Route& route) const;
    // The settings routes and links are made from: the settings, or for a desk of a site the
    // site's cameras alone, with no link of the keypad's own.
    Settings RoutedSettings() const;
    // A site refused a desk's intent: nothing of the desk's moves the camera.
    void RefusedBySite(const OutgoingMessage& message);
    // The keypad's record of its motion follows the ledger: a stop that reached the current
    // camera by any way ends the motion the keypad sent.
    void ForgetMotionIfStill();
    // The cameras a past run left moving get their stops, before anything else.
    void StopRecordedMotion(const std::vector<RecordedMotion>& recorded);
    void Later(std::chrono::milliseconds wait, std::function<void()> work);

    Pause& m_pause;
    CameraCredentials* m_credentials = nullptr;
    // How each camera's route logged in last, for a route the settings have since taken away.
    std::map<std::pair<int, Route>, CameraAccess> m_access_used;
    WireTap m_wire;
    Transports m_links{settings, m_pause};
    CameraTable m_cameras;
    std::optional<std::map<int, CameraRow>> m_site_cameras;
    Scheduler m_after;
    CameraExchanges m_exchanges;
    MotionLedger m_ledger;
    std::unique_ptr<MotionRecord> m_record;
    // Each owed stop: how many times it has gone again, for its next wait, and whether a retry
    // waits now.
    struct StopRetry {
        std::size_t count = 0;
        bool waiting = false;
    };
    std::map<std::pair<int, Route>, StopRetry> m_stop_retries;
    // The motion of a short press whose stop waits for the line to carry it: the camera and
    // the motion's id.
    struct PendingTap {
        int camera = 0;
        std::uint64_t motion_id = 0;
    };
    std::optional<PendingTap> m_tap;
    // Cameras already told to have no route on the network.
    std::bitset<256> m_told_no_route;
    TallySettings m_tally_settings;
    SpeedSettings m_speeds;
    CameraTallies m_tallies;
    OnAirGuard m_guard;
    bool m_modifier_held = false;
    DriveRamp m_ramp;
    // Cameras whose next ramp step is scheduled.
    std::set<int> m_ramp_steps_due;
    // Tally indexes already noted as naming no camera.
    std::set<int> m_told_unknown_tally;
    CommandSenders m_senders{keypad, *this};
    MotionControl m_motion{keypad, *this};
    std::function<void()> m_refresh_window;
    IncomingFrames m_incoming;
    std::map<int, std::function<void(const StationChange&)>> m_change_listeners;
    int m_next_change_listener = 0;
    CameraPositions m_positions{
        {[this](int camera, const Route& route, const WireFrame& frame) {
             return m_exchanges.SendQuery(camera, route, frame);
         },
         [this](const Route& route) { return QueryMustWait(route); },
         [this](std::chrono::milliseconds wait, std::function<void()> work) {
             Later(wait, std::move(work));
         },
         [this](int camera) { return AskingOf(camera); },
         [this](int camera) { PositionChanged(camera); }}};
};
