#include "station.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QTimer>

#include "codec/codec_table.h"
#include "links/serial_write.h"
#include "links/transport_table.h"
#include "log_categories.h"
#include "pelco/command_motion.h"
#include "protocol/frame_format.h"
#include "wire/frame_description.h"
#include "wire/wire_log.h"

namespace {

// What a command's messages are to the camera's motion.
MessageKind KindOf(const CameraCommand& command) {
    switch (MotionOf(command)) {
        case CommandMotion::Moves:
            return MessageKind::Motion;
        case CommandMotion::Stops:
            return MessageKind::Stop;
        case CommandMotion::Neither:
            break;
    }
    return MessageKind::Other;
}

// Whether a command without a motion of its own still turns the head or the lens.
bool MovesAxes(const CameraCommand& command) {
    if (const auto* preset = std::get_if<PresetCommand>(&command)) {
        return preset->action == PresetCommand::Action::Recall;
    }
    return std::holds_alternative<PatternCommand>(command) ||
           std::holds_alternative<ResetCommand>(command);
}

// A site takes a command in the operator's terms, as one message, and encodes it for the
// camera's own line itself; the desk checks only that the camera's protocol has the command, at
// an address the protocol can carry (the site knows the camera's own).
bool ThroughSite(const Route& route) {
    return route.transport == TransportKind::Site;
}

int CheckedAddress(const Route& route) {
    return ThroughSite(route)
               ? CodecFor(route.format.protocol).WireAddress(1, route.format.pelco_p_address_base)
               : route.wire_address;
}

// The command's frames for the camera, before any session of its own (a stop needs none); a
// command through a site is one message, the intent, when the camera's protocol has it.
std::optional<EncodedCommand> EncodeFor(const Route& route, const CameraCommand& command) {
    const Codec& codec = CodecFor(route.format.protocol);
    if (codec.CarriesCommands()) {
        // No frames: the command whole, when the protocol has it.
        return codec.Lacks(command) ? std::nullopt : std::optional(EncodedCommand(1));
    }
    std::optional<EncodedCommand> encoded =
        CodecFor(route.format.protocol).EncodeIn(command, CheckedAddress(route), route.format);
    if (encoded && !encoded->empty() && ThroughSite(route)) {
        encoded = EncodedCommand(1);
    }
    return encoded;
}

// A command goes whole to a site, and to a camera whose session makes its own requests (ONVIF).
Payload PayloadFor(const Route& route, const TimedFrame& part, const CameraCommand& command) {
    return ThroughSite(route) || CodecFor(route.format.protocol).CarriesCommands()
               ? Payload(command)
               : Payload(part.frame);
}

}  // namespace

Station::Station(OperatorMessages& messages, Pause& pause)
    : messages(messages),
      m_pause(pause),
      m_exchanges(
          {[this](TransportKind kind) -> Transport& { return m_links.For(kind); },
           {},
           [this](const OutgoingMessage& message, const ExchangeResult& result) {
               Ended(message, result);
           },
           [this](int camera, const Route& route, bool answering) {
               TellChange({answering ? StationChange::Kind::CameraAnswers
                                     : StationChange::Kind::CameraSilent,
                           camera,
                           {}});
               NoteOnWire(LinkNameFor(route),
                          (answering ? QStringLiteral("camera %1 answers again")
                                     : QStringLiteral("camera %1 does not answer"))
                              .arg(camera),
                          NoteKind::Plain, camera);
               if (answering) {
                   this->messages.Withdraw(Message::CameraNotAnswering);
               } else {
                   this->messages.Show(Message::CameraNotAnswering, QString::number(camera));
               }
               if (m_refresh_window) {
                   m_refresh_window();
               }
           },
           [this](int camera, const Route& route, bool refusing) {
               NoteOnWire(LinkNameFor(route),
                          (refusing ? QStringLiteral("camera %1 refuses its message numbers")
                                    : QStringLiteral("camera %1 takes its message numbers again"))
                              .arg(camera),
                          NoteKind::Plain, camera);
               if (refusing) {
                   this->messages.Show(Message::CameraRefusesNumbers, QString::number(camera));
               } else {
                   this->messages.Withdraw(Message::CameraRefusesNumbers);
               }
           },
           [this](const Route& from, const HeardPosition& heard) {
               m_positions.Heard(from, heard);
           },
           [this](int camera, const Route& route) { return AccessOf(camera, route); }},
          m_wire),
      m_incoming(
          settings, m_links.serial.Buffer(), m_links.udp.Buffer(), *this,
          [this] {
              if (m_refresh_window) {
                  m_refresh_window();
              }
          },
          [this](const WireFrame& frame, ReceivedOn link) { ReportReceived(frame, link); }) {
    m_wire.Watch([](const WireEvent& event) { LogWireEvent(event); });
    ConnectLinks();
}

void Station::ConnectLinks() {
    for (const TransportRow& row : AllTransports()) {
        Transport& transport = m_links.For(row.kind);
        transport.ReportErrorsTo([this](const LinkError& error) { ShowLinkError(error); });
        transport.ReportDeliveriesTo(
            [this](const OutgoingMessage& message, const Transport::Delivery& delivery) {
                m_exchanges.Delivered(message, delivery);
            });
        transport.ReportHeardTo(
            [this](TransportKind kind, const Endpoint& from, std::span<const std::uint8_t> bytes) {
                m_exchanges.Heard(kind, from, bytes);
            });
    }
    // As when the serial device goes and comes back: remote clients hear of it, and the stops
    // the connection could not carry go once it is up.
    m_links.tcp.ReportConnectionsTo([this](const Endpoint& to, TcpLink::Connection connection) {
        const QString link = m_links.tcp.NameFor(to);
        if (connection == TcpLink::Connection::Lost) {
            StopRampsOn(TransportKind::Tcp);
            TellChange({StationChange::Kind::LinkLost, 0, link});
            return;
        }
        m_exchanges.ConnectionMade(to);
        this->messages.Withdraw(Message::CameraConnectFailed);
        if (connection == TcpLink::Connection::MadeAgain) {
            TellChange({StationChange::Kind::LinkBack, 0, link});
        }
        SendOwedStops();
    });
    SerialLink& serial = m_links.serial;
    QObject::connect(&serial, &SerialLink::DeviceLost, &serial, [this](const QString& device) {
        StopRampsOn(TransportKind::Serial);
        NoteSerialDevice(Message::SerialDeviceLost, device);
        TellChange({StationChange::Kind::LinkLost, 0, device});
        this->messages.Show(Message::SerialDeviceLost, device);
    });
    QObject::connect(&serial, &SerialLink::DeviceBack, &serial, [this](const QString& device) {
        NoteSerialDevice(Message::SerialDeviceBack, device);
        TellChange({StationChange::Kind::LinkBack, 0, device});
        this->messages.Withdraw(Message::SerialDeviceLost);
        this->messages.Withdraw(Message::PortAwayForFrame);
        // A chain that lost its power with the adapter has lost its numbers too, and IF_Clear
        // would cancel a stop sent before it: the set-up goes first, then the owed stops.
        SetUpSerialCameras();
        SendOwedStops();
    });
    // Queued, like the box below: the frame that found the line stalled is still being sent.
    QObject::connect(
        &serial, &SerialLink::LineStalled, &serial,
        [this] {
            this->messages.Show(Message::SerialLineStalled, SerialLink::PortNameFor(settings));
        },
        Qt::QueuedConnection);
    // Told once the frame's own handling is over, so that the box does not open in the middle
    // of a press and the refused frame reaches the monitor before anything sent meanwhile.
    QObject::connect(
        &serial, &SerialLink::WriteWhileAway, &serial,
        [this] { this->messages.Show(Message::PortAwayForFrame); }, Qt::QueuedConnection);
}

Station::~Station() {
    // Watchers of the wire may be gone already: nothing the links report from here reaches them.
    m_links.serial.disconnect();
    for (const TransportRow& row : AllTransports()) {
        Transport& transport = m_links.For(row.kind);
        transport.ReportDeliveriesTo({});
        transport.ReportHeardTo({});
        transport.ReportErrorsTo({});
    }
    // The frames still queued (the last stops among them) leave before the port closes.
    m_links.serial.CloseSerialPort();
    if (m_record) {
        m_record->Flush();
    }
}

QString Station::LinkNameFor(const Route& route) const {
    return m_links.For(route.transport).NameFor(route.endpoint);
}

void Station::ReportReceived(const WireFrame& frame, ReceivedOn link) {
    WireEvent received;
    received.time = std::chrono::system_clock::now();
    received.direction = WireDirection::Received;
    received.link = link == ReceivedOn::Serial ? m_links.serial.Name() : m_links.udp.SenderName();
    received.frame = frame;
    received.format = FormatOf(settings);
    m_wire.Report(received);
    if (link == ReceivedOn::Serial) {
        m_exchanges.HeardOnSerial(frame);
    }
    // A camera that answers a query on the serial line, or to the keypad's listening port rather
    // than to the socket that asked (which cannot tell the endpoint: the wire address must do).
    const TransportKind way =
        link == ReceivedOn::Serial ? TransportKind::Serial : TransportKind::Udp;
    for (const HeardPosition& heard : CodecFor(frame.GetProtocol()).PositionsIn(frame.Bytes())) {
        m_positions.HeardOn(way, heard);
    }
}

Message Station::MessageFor(const LinkError& error) {
    switch (error.kind) {
        case LinkError::Kind::SocketsNotStarted:
            return Message::SocketsNotStarted;
        case LinkError::Kind::SendSocket:
            return Message::SendSocketFailed;
        case LinkError::Kind::ReceiveSocket:
            return Message::ReceiveSocketFailed;
        case LinkError::Kind::ReceivePortTaken:
            return Message::ReceivePortTaken;
        case LinkError::Kind::ConnectFailed:
            return Message::CameraConnectFailed;
        case LinkError::Kind::SendFailed:
            break;
    }
    return Message::ServerNotRespond;
}

void Station::ShowLinkError(const LinkError& error) {
    const Message message = MessageFor(error);
    // Off by default: a failed send would otherwise write a line per frame.
    qCInfo(LinkLogCategory, "%s: %s", qUtf8Printable(MessageText(message)),
           qUtf8Printable(error.reason));
    messages.ShowWithReason(message, error.reason);
}

void Station::NoteSerialDevice(Message note, const QString& device) {
    NoteOnWire(SerialLinkName(device), MessageText(note, device),
               note == Message::SerialDeviceLost ? NoteKind::SerialDeviceLost
                                                 : NoteKind::SerialDeviceBack);
}

void Station::NoteOnWire(const QString& link, const QString& text, NoteKind kind, int camera) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = WireDirection::Note;
    event.link = link;
    event.note = text;
    event.note_kind = kind;
    event.camera = camera;
    m_wire.Report(event);
}

void Station::OpenLinks(LinkUse use) {
    if (IsDeskOfSite()) {
        return;  // the site alone talks to the cameras
    }
    // What could not go while the links were shut goes as soon as they are open, before anything
    // else: from the loop, so that a box that a link's failure opens on the way (a receive port
    // taken) does not hold the stops until the operator has read it.
    QMetaObject::invokeMethod(
        &m_links.udp, [this] { SendOwedStops(); }, Qt::QueuedConnection);
    ::OpenLinks(settings, m_links.serial, m_links.udp, m_pause, messages, use);
    SetUpSerialCameras();
    SendOwedStops();
}

void Station::SetUpSerialCameras() {
    if (!m_links.serial.IsOpen()) {
        return;
    }
    // Each protocol's set-up once, whichever of its cameras comes first.
    Protocols set_up = Protocols::Only(FormatOf(settings).protocol);
    for (const auto& [camera, row] : settings.CameraRows) {
        if (row.transport != TransportKind::Serial || set_up.Contains(row.protocol)) {
            continue;
        }
        set_up = set_up.With(row.protocol);
        const Route line = m_cameras.RouteFor(camera);
        for (const WireFrame& frame : CodecFor(row.protocol).LineSetUp()) {
            m_exchanges.SendToLine(line, frame);
        }
    }
}

void Station::SelectDevice(std::uint8_t address) {
    if (address != keypad.current_address) {
        StopCamera(keypad.current_address);
        // Whatever the keypad sent was for the camera it leaves: the next press goes to the new
        // one, whether the old one has taken its stop yet or not.
        keypad.last_motion.reset();
    }
    keypad.current_address = address;
    WatchCurrentCamera(true);
}

void Station::SelectNextDevice(int step) {
    const int span = kHighestDeviceAddress;
    const int next = ((keypad.current_address - 1 + step) % span + span) % span + 1;
    SelectDevice(static_cast<std::uint8_t>(next));
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void Station::UseSettings(const Settings& next) {
    settings = next;
    dialog_fields.reset();
    ApplySavedSettings();
    WatchCurrentCamera();
}

void Station::UseSiteCameras(std::optional<std::map<int, CameraRow>> cameras) {
    if (cameras == m_site_cameras) {
        return;
    }
    m_site_cameras = std::move(cameras);
    ApplySavedSettings();
    WatchCurrentCamera();
}

Settings Station::RoutedSettings() const {
    if (!m_site_cameras) {
        return settings;
    }
    Settings routed = settings;
    routed.FlagCom = 0;
    routed.FlagLan = 0;
    routed.StringNum.fill(QString());
    routed.CameraRows = *m_site_cameras;
    return routed;
}

void Station::ApplySavedSettings() {
    m_cameras = CameraTable(RoutedSettings());
    m_tallies.UseCameras(m_cameras.CamerasWithRoutes(), settings.CameraRows);
    m_told_unknown_tally.clear();
    m_exchanges.Forget();
    m_told_no_route.reset();
    StopWhere([this](const MotionLedger::Entry& entry) {
        return entry.route != m_cameras.RouteFor(entry.camera);
    });
}

void Station::BeginConfiguring() {
    StopEveryCamera();
    m_links.serial.CloseSerialPort();
}

void Station::EndConfiguring() {
    OpenLinks();
}

void Station::StopEveryCamera() {
    StopWhere([](const MotionLedger::Entry&) { return true; });
}

void Station::StopAllCameras() {
    std::set<int> stopped;
    for (const MotionLedger::Entry& entry : m_ledger.Moving()) {
        stopped.insert(entry.camera);
    }
    StopEveryCamera();
    for (const int camera : m_cameras.CamerasWithRoutes()) {
        // A site stops by its leases what no desk holds; a stop to each of its cameras would
        // claim every free one for this desk, one after the other.
        if (!stopped.contains(camera) && !ThroughSite(m_cameras.RouteFor(camera))) {
            SendStopOn(camera, m_cameras.RouteFor(camera));
        }
    }
}

void Station::StopWhere(const std::function<bool(const MotionLedger::Entry&)>& which) {
    // Copied: each stop changes the ledger.
    const std::vector<MotionLedger::Entry> moving = m_ledger.Moving();
    for (const MotionLedger::Entry& entry : moving) {
        if (which(entry)) {
            SendStopOn(entry.camera, entry.route);
        }
    }
    ForgetMotionIfStill();
}

void Station::SendOwedStops(std::optional<Route> taken_on) {
    const std::vector<MotionLedger::Entry> moving = m_ledger.Moving();
    for (const MotionLedger::Entry& entry : moving) {
        // After one message went out, only the stops owed on that same way are tried: another
        // endpoint that refused would refuse again, with a message each time.
        if (entry.stop_owed && (!taken_on || (entry.route.transport == taken_on->transport &&
                                              entry.route.endpoint == taken_on->endpoint))) {
            SendOwedStopsTo(entry.camera);
        }
    }
}

void Station::SendOwedStopsTo(int camera) {
    const std::vector<MotionLedger::Entry> moving = m_ledger.Moving();
    for (const MotionLedger::Entry& entry : moving) {
        // A stop owed and on its way again already is waited for, not doubled.
        if (entry.camera == camera && entry.stop_owed && !entry.stop.Going()) {
            SendStopOn(camera, entry.route);
            NoteOnWire(LinkNameFor(entry.route),
                       QStringLiteral("owed stop sent to camera %1").arg(camera), NoteKind::Plain,
                       camera);
        }
    }
}

bool Station::SendStopOn(int camera, const Route& route) {
    // A stop at once ends the camera's ramp: no later step may start it again.
    m_ramp.Cancel(camera);
    if (CodecFor(route.format.protocol).CarriesCommands()) {
        // The camera's session makes the stop's requests (and each retry signs anew).
        m_ledger.StopGoing(camera, route, 1, m_exchanges.NextId());
        OutgoingMessage message;
        message.camera = camera;
        message.route = route;
        message.kind = MessageKind::Stop;
        message.payload = CameraCommand{Drive{}};
        m_exchanges.Send(message);
        return true;
    }
    // Every part of the stop: a protocol that stops each axis with its own message (VISCA) is
    // still only when all of them were taken.
    const std::optional<EncodedCommand> stop = EncodeFor(route, Drive{});
    if (!stop || stop->empty()) {
        m_ledger.StopOwed(camera, route);
        return false;
    }
    m_ledger.StopGoing(camera, route, static_cast<int>(stop->size()), m_exchanges.NextId());
    for (std::size_t index = 0; index < stop->size(); ++index) {
        OutgoingMessage message;
        message.camera = camera;
        message.route = route;
        message.kind = MessageKind::Stop;
        message.part = static_cast<std::uint8_t>(index);
        message.payload = PayloadFor(route, (*stop)[index], Drive{});
        m_exchanges.Send(message);
    }
    return true;
}

void Station::Tap(Motion motion) {
    const int camera = keypad.current_address;
    const std::uint64_t motion_id = m_exchanges.NextId();
    Move(motion);
    // A motion still in a line's queue would be taken out of it by the stop: the stop waits
    // until the line has carried it. Anything else is on its way already, and the stop goes
    // beside it.
    if (m_exchanges.WaitsInTransport(motion_id)) {
        m_tap = PendingTap{camera, motion_id};
        return;
    }
    Stop();
}

void Station::Ended(const OutgoingMessage& message, const ExchangeResult& result) {
    if (m_tap && message.id == m_tap->motion_id) {
        const int camera = m_tap->camera;
        m_tap.reset();
        if (camera == keypad.current_address) {
            Stop();
        } else {
            StopCamera(camera);
        }
    }
    if (ThroughSite(message.route) && result.outcome == ExchangeResult::Outcome::Refused) {
        RefusedBySite(message);
        return;
    }
    if (message.kind != MessageKind::Stop && message.Command() != nullptr &&
        result.outcome == ExchangeResult::Outcome::Refused) {
        // A camera whose session carries the command says itself why it did not do it (a preset
        // it lacks, a refused login); what the link could not carry its link tells.
        messages.Show(Message::CommandNotDone,
                      QStringLiteral("%1 (%2)").arg(message.camera).arg(ResultText(result)));
    }
    if (message.kind != MessageKind::Stop || result.outcome == ExchangeResult::Outcome::Dropped) {
        // A stop dropped from a queue gave its place to the same stop, sent in its stead.
        return;
    }
    const MotionLedger::StopEnd end = m_ledger.StopPartEnded(
        message.camera, message.route, message.id, message.part, result.IsDone());
    switch (end) {
        case MotionLedger::StopEnd::Still:
            m_stop_retries.erase({message.camera, message.route});
            ForgetMotionIfStill();
            TellOwedStops();
            LedgerChanged();
            break;
        case MotionLedger::StopEnd::Owed:
            qCInfo(LinkLogCategory, "Camera %d did not take its stop: %s", message.camera,
                   qUtf8Printable(ResultText(result)));
            // Told once, when the stop first goes owed; it goes again until taken. A stop the
            // link could not carry, or that went unanswered, is told by the link's own notice
            // and the camera's silence: only a camera's refusal is news.
            if (result.outcome == ExchangeResult::Outcome::Refused &&
                !m_stop_retries.contains({message.camera, message.route})) {
                messages.Show(
                    Message::StopNotTaken,
                    QStringLiteral("%1 (%2)").arg(message.camera).arg(ResultText(result)));
            }
            RetryStop(message.camera, message.route);
            LedgerChanged();
            break;
        case MotionLedger::StopEnd::Nothing:
            TellOwedStops();
            break;
    }
}

void Station::RefusedBySite(const OutgoingMessage& message) {
    // A site refuses a desk that does not control the camera (another desk does, or the site
    // owns no such camera), and stops whatever a desk moved before control passed from it: a
    // refused motion moved nothing, a refused stop is owed nothing.
    if (!m_ledger.Forget(message.camera, message.route)) {
        return;
    }
    m_stop_retries.erase({message.camera, message.route});
    ForgetMotionIfStill();
    TellOwedStops();
    LedgerChanged();
}

void Station::RetryStop(int camera, const Route& route) {
    StopRetry& retry = m_stop_retries[{camera, route}];
    // One retry waits at a time: a stop whose three parts all failed asks for one, not three.
    if (!m_after || retry.waiting) {
        return;  // without a loop, a tool's owed stop goes with its next message
    }
    const std::size_t step = std::min(retry.count, std::size(kStopRetries) - 1);
    ++retry.count;
    retry.waiting = true;
    Later(kStopRetries[step], [this, camera, route] {
        const auto found = m_stop_retries.find({camera, route});
        if (found == m_stop_retries.end()) {
            return;  // taken meanwhile
        }
        found->second.waiting = false;
        const auto moving = m_ledger.Moving();
        const bool owed = std::any_of(moving.begin(), moving.end(), [&](const auto& entry) {
            return entry.camera == camera && entry.route == route && entry.stop_owed &&
                   !entry.stop.Going();
        });
        if (owed) {
            SendStopOn(camera, route);
        } else {
            m_stop_retries.erase(found);
        }
    });
}

void Station::TellOwedStops() {
    if (!m_ledger.AnyOwed()) {
        messages.Withdraw(Message::StopNotTaken);
    }
}

void Station::PaceCameraAnswers(Scheduler after,
                                std::function<std::chrono::steady_clock::time_point()> now) {
    if (!after) {
        after = [this](std::chrono::milliseconds wait, std::function<void()> work) {
            QTimer::singleShot(wait, &m_links.udp, std::move(work));
        };
    }
    m_after = after;
    m_exchanges.PaceWith(std::move(after), std::move(now));
    WatchCurrentCamera();
}

void Station::Later(std::chrono::milliseconds wait, std::function<void()> work) {
    if (m_after) {
        m_after(wait, std::move(work));
    }
}

CameraPositions::Asking Station::AskingOf(int camera) const {
    CameraPositions::Asking asking;
    asking.route = m_cameras.RouteFor(camera);
    // A site asks its cameras itself: a desk sends it commands, never queries.
    if (m_after && HasRoute(asking.route) && !ThroughSite(asking.route)) {
        asking.queries =
            CodecFor(asking.route.format.protocol).PositionQueries(asking.route.wire_address);
    }
    // A site that wants silence on a camera's line turns the asking off in its row.
    const auto row = settings.CameraRows.find(camera);
    asking.allowed = row == settings.CameraRows.end() || row->second.poll;
    return asking;
}

void Station::WatchCurrentCamera(bool anew) {
    if (!anew) {
        m_positions.Reconfigure();
    }
    m_positions.PickKeypadCamera(keypad.current_address, anew);
}

bool Station::QueryMustWait(const Route& route) const {
    if (route.transport == TransportKind::Serial) {
        // A query holds a half-duplex line for its own bits and then the settle pause, in which
        // the camera answers; a release in that time would wait up to a frame's time for it.
        const auto& moving = m_ledger.Moving();
        const bool line_moves =
            std::any_of(moving.begin(), moving.end(), [](const MotionLedger::Entry& entry) {
                return entry.route.transport == TransportKind::Serial;
            });
        return line_moves || !m_links.serial.LineIdle();
    }
    return m_exchanges.Waits(route);
}

int Station::TellChanges(std::function<void(const StationChange&)> listener) {
    const int id = ++m_next_change_listener;
    m_change_listeners.emplace(id, std::move(listener));
    return id;
}

void Station::TellChange(const StationChange& change) {
    // Copied: a listener may stop listening from inside.
    const auto listeners = m_change_listeners;
    for (const auto& [id, listener] : listeners) {
        listener(change);
    }
}

void Station::PositionChanged(int camera) {
    TellChange({StationChange::Kind::Position, camera, {}});
    if (camera == keypad.current_address && m_refresh_window) {
        m_refresh_window();
    }
}

void Station::StopCamera(int camera) {
    StopWhere([camera](const MotionLedger::Entry& entry) { return entry.camera == camera; });
}

void Station::ForgetMotionIfStill() {
    if (!m_ledger.IsMoving(keypad.current_address)) {
        keypad.last_motion.reset();
    }
}

bool Station::ResetCamera() {
    if (!SerialIsTheOnlyLink(RoutedSettings()) || m_links.serial.IsOpen()) {
        m_senders.SendReset();
        return true;
    }
    // Configuring closed the port; the reset frame would otherwise be dropped without a word.
    if (!m_links.serial.OpenSerialPort()) {
        m_links.serial.CloseSerialPort();
        return false;
    }
    m_senders.SendReset();
    StopEveryCamera();
    m_links.serial.CloseSerialPort();
    return true;
}

void Station::Move(Motion motion) {
    m_motion.SendMotion(motion);
}

void Station::Stop() {
    m_motion.SendStop();
}

void Station::SendDrive(const Drive& drive) {
    // Whatever the keypad sent last is overridden, so its next press is sent again.
    keypad.last_motion.reset();
    SendTo(keypad.current_address, drive);
}

bool Station::CameraIsMoving() const {
    return m_ledger.IsMoving(keypad.current_address);
}

std::chrono::microseconds Station::FrameInterval() const {
    if (SerialIsTheOnlyLink(RoutedSettings())) {
        return FrameTimeOnLine(settings.BaudRate,
                               CodecFor(FormatOf(settings).protocol).TypicalSize());
    }
    return std::chrono::microseconds::zero();
}

void Station::SendTo(int camera, const CameraCommand& command) {
    const OnAirGuard::Answer answer = AskToSend(camera, command, false);
    if (!answer.allowed) {
        NoteOnWire(LinkNameFor(m_cameras.RouteFor(camera)), answer.reason, NoteKind::Plain, camera);
        messages.Show(Message::OnAirRefused, answer.reason);
        // Nothing went: the same motion held with the modifier must go then.
        if (camera == keypad.current_address && std::holds_alternative<Drive>(command)) {
            keypad.last_motion.reset();
        }
        return;
    }
    SendAsked(camera, command);
}

OnAirGuard::Answer Station::AskToSend(int camera, const CameraCommand& command, bool confirmed) {
    return m_guard.Ask(camera, command, m_tallies.Of(camera), m_ledger.IsMoving(camera),
                       confirmed || m_modifier_held, OnAirGuard::Clock::now());
}

void Station::SendAsked(int camera, const CameraCommand& command) {
    if (const auto* drive = std::get_if<Drive>(&command)) {
        DriveRamped(camera, WithLensSpeeds(*drive));
        return;
    }
    if (const auto* preset = std::get_if<PresetCommand>(&command);
        preset != nullptr && preset->action == PresetCommand::Action::Recall &&
        preset->speed.IsZero()) {
        const auto row = settings.CameraRows.find(camera);
        if (row != settings.CameraRows.end() && row->second.preset_speed != 0) {
            PresetCommand at_speed = *preset;
            at_speed.speed = Speed(row->second.preset_speed, kFastestPresetSpeed);
            Send(camera, at_speed);
            return;
        }
    }
    Send(camera, command);
}

Drive Station::WithLensSpeeds(const Drive& drive) const {
    Drive sent = drive;
    if (m_speeds.zoom_speed > 0 && !drive.zoom.IsZero()) {
        sent.zoom = Speed(drive.zoom.Sign() * m_speeds.zoom_speed, 100);
    }
    // Without a focus speed of its own, focus moves at the camera's standard speed.
    if (!drive.focus.IsZero()) {
        sent.focus = m_speeds.focus_speed > 0
                         ? Speed(drive.focus.Sign() * m_speeds.focus_speed, 100)
                         : Speed::Full(drive.focus.Sign());
    }
    return sent;
}

void Station::DriveRamped(int camera, const Drive& drive) {
    // Without the window's loop no later step could go: a tool's drive goes at once.
    const std::chrono::milliseconds ramp =
        m_after ? std::chrono::milliseconds{m_speeds.ramp_ms} : std::chrono::milliseconds::zero();
    const DriveRamp::Step step = m_ramp.Aim(camera, drive, ramp, m_speeds.hard_stop);
    Send(camera, step.drive);
    if (step.more && m_ramp_steps_due.insert(camera).second) {
        Later(DriveRamp::kStep, [this, camera] { NextRampStep(camera); });
    }
}

void Station::NextRampStep(int camera) {
    m_ramp_steps_due.erase(camera);
    const std::optional<DriveRamp::Step> step = m_ramp.Next(camera);
    if (!step) {
        return;  // stopped at once meanwhile
    }
    Send(camera, step->drive);
    if (step->more && m_ramp_steps_due.insert(camera).second) {
        Later(DriveRamp::kStep, [this, camera] { NextRampStep(camera); });
    }
    ForgetMotionIfStill();
}

void Station::StopAtOnce(int camera) {
    StopCamera(camera);
    // A camera the ledger has still may be on the way to a soft stop: that ends now too.
    if (m_ramp.Ramping(camera)) {
        m_ramp.Cancel(camera);
        SendStopOn(camera, m_cameras.RouteFor(camera));
    }
}

void Station::StopRampsOn(TransportKind transport) {
    const std::vector<MotionLedger::Entry> moving = m_ledger.Moving();
    for (const MotionLedger::Entry& entry : moving) {
        if (entry.route.transport == transport && m_ramp.Ramping(entry.camera)) {
            SendStopOn(entry.camera, entry.route);
        }
    }
}

void Station::HoldModifier(bool held) {
    m_modifier_held = held;
    const int camera = keypad.current_address;
    if (!held && m_guard.Mode() == TallySettings::Guard::Warn &&
        m_tallies.Of(camera) == Tally::Program && m_ledger.IsMoving(camera)) {
        Stop();
    }
}

void Station::UseTallySettings(const TallySettings& tally) {
    m_tally_settings = tally;
    m_guard.SetMode(tally.guard);
}

void Station::HearTally(const std::vector<DisplayTally>& displays) {
    const CameraTallies::Heard heard = m_tallies.Apply(displays);
    for (const int index : heard.unknown_indexes) {
        if (m_told_unknown_tally.insert(index).second) {
            NoteOnWire(QStringLiteral("tally"),
                       QStringLiteral("tally index %1 names no camera: it is left out").arg(index));
        }
    }
    for (const int camera : heard.changed) {
        TallyChanged(camera);
    }
}

bool Station::SetTally(int camera, Tally tally) {
    if (!m_tallies.Names(camera)) {
        return false;
    }
    if (m_tallies.Set(camera, tally)) {
        TallyChanged(camera);
    }
    return true;
}

void Station::TallyChanged(int camera) {
    const Tally tally = m_tallies.Of(camera);
    NoteOnWire(QStringLiteral("tally"),
               QStringLiteral("camera %1: %2").arg(camera).arg(QLatin1String(TallyName(tally))),
               NoteKind::Plain, camera);
    TellChange({StationChange::Kind::Tally, camera, {}});
    if (m_tally_settings.follow_preview && tally == Tally::Preview &&
        camera != keypad.current_address && camera <= kHighestDeviceAddress) {
        SelectDevice(static_cast<std::uint8_t>(camera));
        TellChange({StationChange::Kind::CameraPicked, camera, {}});
    }
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void Station::NoteTallyProblem(const QString& problem) {
    NoteOnWire(QStringLiteral("tally"), problem);
    messages.Show(Message::TallyProblem, problem);
}

void Station::TallyProblemOver() {
    messages.Withdraw(Message::TallyProblem);
}

void Station::Send(int camera, const CameraCommand& command) {
    const Route route = m_cameras.RouteFor(camera);
    const Codec& codec = CodecFor(route.format.protocol);
    if (codec.CarriesCommands() && !ThroughSite(route)) {
        // As for a protocol without the command; a camera that lacks it says why.
        if (const std::optional<QString> lacking = LacksCommand(camera, command)) {
            messages.Show(
                Message::CommandNotOnCamera,
                QStringLiteral("%1 (%2, %3)")
                    .arg(camera)
                    .arg(QLatin1String(codec.Name()),
                         codec.Lacks(command) ? QLatin1String(CommandName(command)) : *lacking));
            return;
        }
        // The command whole, for the camera's session to make its requests.
        SendOwedStopsTo(camera);
        if (KindOf(command) == MessageKind::Stop) {
            m_ledger.StopGoing(camera, route, 1, m_exchanges.NextId());
        }
        SendPart(camera, route, TimedFrame{}, 0, command);
        if (const auto* preset = std::get_if<PresetCommand>(&command);
            preset != nullptr && preset->action == PresetCommand::Action::Recall) {
            m_positions.WentToPreset(camera, preset->number);
        }
        return;
    }
    // A camera's session remembers what its protocol leaves to the sender (the menu it opened);
    // through a site, the site's own does.
    const std::optional<EncodedCommand> encoded =
        ThroughSite(route) ? EncodeFor(route, command)
                           : m_exchanges.SessionFor(camera, route).Encode(command);
    if (!encoded || encoded->empty()) {
        const CommandRefusal refusal =
            codec.RefusalOf(command, CheckedAddress(route), route.format);
        if (refusal.why == CommandRefusal::Why::Address) {
            messages.Show(Message::CameraAddressNotCarried, QStringLiteral("%1 (%2, address %3)")
                                                                .arg(camera)
                                                                .arg(QLatin1String(codec.Name()))
                                                                .arg(route.wire_address));
            return;
        }
        if (refusal.why == CommandRefusal::Why::Value) {
            messages.Show(Message::CommandNotCarried,
                          QStringLiteral("%1 (%2)").arg(camera).arg(refusal.text));
            return;
        }
        messages.Show(Message::CommandNotOnCamera,
                      QStringLiteral("%1 (%2, %3)")
                          .arg(camera)
                          .arg(QLatin1String(codec.Name()), QLatin1String(CommandName(command))));
        return;
    }
    Deliver(camera, route, *encoded, 0, command);
    if (const auto* preset = std::get_if<PresetCommand>(&command);
        preset != nullptr && preset->action == PresetCommand::Action::Recall) {
        m_positions.WentToPreset(camera, preset->number);
    }
}

void Station::RelayFrame(const WireFrame& frame) {
    const int camera = CameraOf(frame, settings.PelcoPAddressBase);
    const Route route = m_cameras.RouteFor(camera);
    const std::optional<CommandFrame> command = CommandOf(frame, settings.PelcoPAddressBase);
    OutgoingMessage message;
    message.camera = camera;
    message.route = route;
    // The relay reads the frame it passes on, as its peer wrote it: a stop still overtakes.
    const CommandMotion motion = command ? MotionOfCommand(*command) : CommandMotion::Neither;
    message.kind = motion == CommandMotion::Stops   ? MessageKind::Stop
                   : motion == CommandMotion::Moves ? MessageKind::Motion
                                                    : MessageKind::Other;
    message.payload = frame;
    m_exchanges.Send(message);
}

std::optional<QString> Station::LacksCommand(int camera, const CameraCommand& command) const {
    const Route route = m_cameras.RouteFor(camera);
    if (std::optional<QString> lacking = CodecFor(route.format.protocol).Lacks(command)) {
        return lacking;
    }
    return m_exchanges.Lacks(route, command);
}

CameraAccess Station::AccessOf(int camera, const Route& route) {
    CameraAccess& access = m_access_used[{camera, route}];
    // A route the settings no longer give the camera (its row changed while it moved) logs in as
    // it did when it was the camera's: its stop must still get through.
    if (const auto row = settings.CameraRows.find(camera);
        row != settings.CameraRows.end() && m_cameras.RouteFor(camera) == route) {
        access.user = row->second.user;
        access.profile = row->second.profile;
        access.pin = row->second.pin;
    }
    access.password = m_credentials != nullptr ? m_credentials->PasswordOf(camera) : QString();
    return access;
}

void Station::UseCredentials(CameraCredentials* credentials) {
    m_credentials = credentials;
    // Sessions made before logged in with the passwords known then; what they carry goes on.
    m_exchanges.AccessChanged();
}

bool Station::CameraHasCommand(int camera, const CameraCommand& command) const {
    return RefusalFor(camera, command).why == CommandRefusal::Why::None;
}

CommandRefusal Station::RefusalFor(int camera, const CameraCommand& command) const {
    const Route route = m_cameras.RouteFor(camera);
    if (CodecFor(route.format.protocol).CarriesCommands() && !ThroughSite(route)) {
        const std::optional<QString> lacking = LacksCommand(camera, command);
        return lacking ? CommandRefusal{CommandRefusal::Why::Command, *lacking} : CommandRefusal{};
    }
    return CodecFor(route.format.protocol).RefusalOf(command, CheckedAddress(route), route.format);
}

bool Station::CameraHasAddress(int camera) const {
    // Every protocol has a stop: one that cannot frame even that cannot reach the address.
    return CameraHasCommand(camera, Drive{});
}

bool Station::CameraLinkReady(int camera) const {
    const Route route = m_cameras.RouteFor(camera);
    if (!HasRoute(route)) {
        return false;
    }
    switch (route.transport) {
        case TransportKind::Serial:
            return m_links.serial.IsOpen();
        case TransportKind::Udp:
            return m_links.udp.CanSend();
        case TransportKind::Site:
            return m_links.site.IsPlugged();
        case TransportKind::Tcp:
        case TransportKind::Http:
        case TransportKind::Https:
            break;
    }
    return true;
}

void Station::Deliver(int camera, const Route& route, const EncodedCommand& encoded,
                      std::size_t from, const CameraCommand& command) {
    if (from == 0) {
        // A stop owed to the camera goes before anything else reaches it.
        SendOwedStopsTo(camera);
        if (KindOf(command) == MessageKind::Stop) {
            // A stop through SendTo is a stop like any other: the ledger waits for every part.
            m_ledger.StopGoing(camera, route, static_cast<int>(encoded.size()),
                               m_exchanges.NextId());
        }
    }
    // The parts after the first wait for the camera to act on the one before; the keypad does
    // not wait meanwhile.
    for (std::size_t index = from; index < encoded.size(); ++index) {
        if (index > from && encoded[index].after.count() > 0) {
            m_pause.After(encoded[index].after, [this, camera, route, encoded, index, command] {
                Deliver(camera, route, encoded, index, command);
            });
            return;
        }
        SendPart(camera, route, encoded[index], index, command);
    }
}

void Station::SendPart(int camera, const Route& route, const TimedFrame& part, std::size_t index,
                       const CameraCommand& command) {
    // A desk of a site marks a camera its site does not own at the device field instead.
    if (!HasRoute(route) && !IsDeskOfSite()) {
        // Once per camera until the lists change: a held key must not stack boxes.
        const auto number = static_cast<std::size_t>(camera);
        if (number < m_told_no_route.size() && !m_told_no_route[number]) {
            m_told_no_route[number] = true;
            messages.Show(Message::CameraHasNoEndpoint, QString::number(camera));
        }
    }
    OutgoingMessage message;
    message.camera = camera;
    message.route = route;
    message.kind = KindOf(command);
    message.moves_axes = MovesAxes(command);
    message.part = static_cast<std::uint8_t>(index);
    message.payload = PayloadFor(route, part, command);
    const std::uint64_t id = m_exchanges.Send(message);
    if (!HasRoute(route)) {
        return;
    }
    m_positions.Commanded(camera);
    if (message.kind == MessageKind::Motion && index == 0) {
        m_ledger.MotionSent(camera, route, id);
        m_positions.Moved(camera);
        LedgerChanged();
    }
}

void Station::RecordMotionIn(const QString& path) {
    const std::vector<RecordedMotion> recorded = MotionRecord::Read(path);
    m_record = std::make_unique<MotionRecord>(path);
    StopRecordedMotion(recorded);
    LedgerChanged();
}

void Station::StopRecordedMotion(const std::vector<RecordedMotion>& recorded) {
    const QString device = SerialLink::PortNameFor(settings);
    for (const RecordedMotion& motion : recorded) {
        if (motion.route.transport == TransportKind::Serial && motion.serial_device != device) {
            qCWarning(LinkLogCategory,
                      "Camera %d was left moving on %s, which the settings no longer name",
                      motion.camera, qUtf8Printable(motion.serial_device));
            continue;
        }
        NoteOnWire(LinkNameFor(motion.route),
                   QStringLiteral("camera %1 was left moving when the keypad last ended: its stop "
                                  "goes first")
                       .arg(motion.camera),
                   NoteKind::Plain, motion.camera);
        m_ledger.StopOwed(motion.camera, motion.route);
    }
}

void Station::FlushMotionRecord() {
    if (m_record) {
        m_record->Flush();
    }
}

void Station::LedgerChanged() {
    if (!m_record) {
        return;
    }
    std::vector<RecordedMotion> moving;
    const QString device = SerialLink::PortNameFor(settings);
    for (const MotionLedger::Entry& entry : m_ledger.Moving()) {
        moving.push_back({entry.camera, entry.route,
                          entry.route.transport == TransportKind::Serial ? device : QString()});
    }
    m_record->Write(std::move(moving));
}

void Station::AttachWindow(std::function<void()> refresh_window) {
    m_refresh_window = std::move(refresh_window);
    AttachHandOver(&m_incoming);
}

void Station::DetachWindow() {
    AttachHandOver(nullptr);
    m_refresh_window = nullptr;
}

void Station::AttachHandOver(FrameHandOver* hand_over) {
    m_links.serial.SetHandOver(hand_over);
    m_links.udp.SetHandOver(hand_over);
}

WireTap::WatchId Station::WatchReceivedFrames(std::function<void(const WireFrame&)> watcher) {
    return m_wire.Watch([watcher = std::move(watcher)](const WireEvent& event) {
        if (event.direction == WireDirection::Received) {
            watcher(event.frame);
        }
    });
}
