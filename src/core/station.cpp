#include "station.h"

#include <algorithm>
#include <utility>

#include <QTimer>

#include "codec/codec_table.h"
#include "links/serial_write.h"
#include "log_categories.h"
#include "protocol/command_motion.h"
#include "protocol/frame_description.h"
#include "protocol/frame_format.h"
#include "wire/wire_log.h"

Station::Station(OperatorMessages& messages, Pause& pause)
    : messages(messages),
      m_pause(pause),
      m_incoming(
          settings, m_serial.Buffer(), m_network.Buffer(), m_router,
          [this] {
              if (m_refresh_window) {
                  m_refresh_window();
              }
          },
          [this](const WireFrame& frame, ReceivedOn link) { ReportReceived(frame, link); }) {
    m_wire.Watch(
        [this](const WireEvent& event) { LogWireEvent(event, settings.PelcoPAddressBase); });
    m_network.ReportErrorsTo([this](const LinkError& error) { ShowLinkError(error); });
    m_router.ReportPositionsTo(
        [this](const Route& from, const HeardPosition& heard) { m_positions.Heard(from, heard); });
    m_network.ReportAnswersTo(
        [this](NetworkAddress from, quint16 port, std::span<const std::uint8_t> bytes) {
            m_router.HeardOnNetwork(from, port, bytes);
        });
    m_tcp.ReportErrorsTo([this](const LinkError& error) { ShowLinkError(error); });
    m_tcp.ReportAnswersTo(
        [this](NetworkAddress from, quint16 port, std::span<const std::uint8_t> bytes) {
            m_router.HeardOnStream(from, port, bytes);
        });
    m_tcp.ReportUnsentTo(
        [this](NetworkAddress to, quint16 port, const std::vector<WireFrame>& frames) {
            NoteUnsentStreamFrames(to, port, frames);
        });
    // As when the serial device goes and comes back: remote clients hear of it, and the stops
    // the connection could not carry go once it is up.
    m_tcp.ReportConnectionsTo(
        [this](NetworkAddress to, quint16 port, TcpLink::Connection connection) {
            const QString link = TcpLinkName(InetNtoa(to), port);
            if (connection == TcpLink::Connection::Lost) {
                TellChange({StationChange::Kind::LinkLost, 0, link});
                return;
            }
            this->messages.Withdraw(Message::CameraConnectFailed);
            if (connection == TcpLink::Connection::MadeAgain) {
                TellChange({StationChange::Kind::LinkBack, 0, link});
            }
            SendOwedStops();
        });
    QObject::connect(&m_serial, &SerialLink::DeviceLost, &m_serial, [this](const QString& device) {
        NoteSerialDevice(Message::SerialDeviceLost, device);
        TellChange({StationChange::Kind::LinkLost, 0, device});
        this->messages.Show(Message::SerialDeviceLost, device);
    });
    QObject::connect(&m_serial, &SerialLink::DeviceBack, &m_serial, [this](const QString& device) {
        NoteSerialDevice(Message::SerialDeviceBack, device);
        TellChange({StationChange::Kind::LinkBack, 0, device});
        this->messages.Withdraw(Message::SerialDeviceLost);
        // A chain that lost its power with the adapter has lost its numbers too, and IF_Clear
        // would cancel a stop sent before it: the set-up goes first, then the owed stops.
        SetUpSerialCameras();
        SendOwedStops();
    });
    QObject::connect(&m_serial, &SerialLink::FramesUnsent, &m_serial,
                     [this](const std::vector<WireFrame>& frames) { NoteUnsentFrames(frames); });
    // Queued, like the box below: the frame that found the line stalled is still being sent.
    QObject::connect(
        &m_serial, &SerialLink::LineStalled, &m_serial,
        [this] {
            this->messages.Show(Message::SerialLineStalled, SerialLink::PortNameFor(settings));
        },
        Qt::QueuedConnection);
    // Told once the frame's own handling is over, so that the box does not open in the middle
    // of a press and the refused frame reaches the monitor before anything sent meanwhile.
    QObject::connect(
        &m_serial, &SerialLink::WriteWhileAway, &m_serial,
        [this] { this->messages.Show(Message::PortCannotOpen); }, Qt::QueuedConnection);
}

Station::~Station() {
    // Watchers of the wire may be gone already: nothing the links report from here reaches them.
    m_serial.disconnect();
    // The frames still queued (the last stops among them) leave before the port closes.
    m_serial.CloseSerialPort();
}

void Station::NoteUnsentFrames(const std::vector<WireFrame>& frames) {
    for (const WireFrame& frame : frames) {
        NoteOnWire(m_serial.Name(), QStringLiteral("not sent: %1").arg(FrameToHex(frame)));
        const std::optional<CommandFrame> command = CommandOf(frame, settings.PelcoPAddressBase);
        if (command && MotionOfCommand(*command) == CommandMotion::Stops) {
            Route route;
            route.link = LinkKind::Serial;
            route.format = {frame.GetProtocol(), settings.PelcoPAddressBase};
            m_ledger.StopLost((*command)[1], route);
        }
    }
}

void Station::NoteUnsentStreamFrames(NetworkAddress to, quint16 port,
                                     const std::vector<WireFrame>& frames) {
    for (const WireFrame& frame : frames) {
        Route route;
        route.link = LinkKind::Tcp;
        route.endpoint = to;
        route.port = port;
        route.format = {frame.GetProtocol(), FormatOf(settings).pelco_p_address_base};
        NoteOnWire(LinkNameFor(route), QStringLiteral("not sent: %1").arg(FrameToHex(frame)));
        const std::optional<DecodedFrame> decoded = CodecFor(frame.GetProtocol()).Decode(frame);
        if (decoded && MotionOf(decoded->command) == CommandMotion::Stops) {
            route.wire_address = decoded->wire_address;
            m_ledger.StopLost(m_routing.cameras.CameraAt(route), route);
        }
    }
}

QString Station::LinkNameFor(const Route& route) const {
    switch (route.link) {
        case LinkKind::Serial:
            return m_serial.Name();
        case LinkKind::Network:
            break;
        case LinkKind::Tcp:
            return TcpLinkName(InetNtoa(route.endpoint), route.port);
    }
    return m_network.Name();
}

void Station::ReportReceived(const WireFrame& frame, ReceivedOn link) {
    WireEvent received;
    received.time = std::chrono::system_clock::now();
    received.direction = WireDirection::Received;
    received.link = link == ReceivedOn::Serial ? m_serial.Name() : m_network.SenderName();
    received.frame = frame;
    m_wire.Report(received);
    if (link == ReceivedOn::Serial) {
        m_router.HeardOnSerial(frame);
    }
    // A camera that answers a query on the serial line, or to the keypad's listening port rather
    // than to the socket that asked (which cannot tell the endpoint: the wire address must do).
    const Route& from = m_positions.WatchedRoute();
    if (link == ReceivedOn::Serial ? from.link != LinkKind::Serial
                                   : from.link != LinkKind::Network) {
        return;
    }
    for (const HeardPosition& heard : CodecFor(frame.GetProtocol()).PositionsIn(frame.Bytes())) {
        m_positions.Heard(from, heard);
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

void Station::NoteOnWire(const QString& link, const QString& text, NoteKind kind) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = WireDirection::Note;
    event.link = link;
    event.note = text;
    event.note_kind = kind;
    m_wire.Report(event);
}

void Station::OpenLinks(LinkUse use) {
    ::OpenLinks(settings, m_serial, m_network, m_pause, messages, use);
    SetUpSerialCameras();
}

void Station::SetUpSerialCameras() {
    if (!m_serial.IsOpen()) {
        return;
    }
    // Each protocol's set-up once, whichever of its cameras comes first.
    Protocols set_up = Protocols::Only(FormatOf(settings).protocol);
    for (const auto& [camera, row] : settings.CameraRows) {
        if (row.way != CameraRow::Way::Serial || set_up.Contains(row.protocol)) {
            continue;
        }
        set_up = set_up.With(row.protocol);
        const Route line = m_router.RouteFor(camera);
        for (const WireFrame& frame : CodecFor(row.protocol).LineSetUp()) {
            m_router.SendToLine(line, frame);
        }
    }
}

bool Station::CameraLinkReady(int camera) const {
    const Route route = m_router.RouteFor(camera);
    if (!Router::HasRoute(route)) {
        return false;
    }
    switch (route.link) {
        case LinkKind::Serial:
            return m_serial.IsOpen() && !m_serial.IsAway();
        case LinkKind::Network:
            return m_network.CanSend();
        case LinkKind::Tcp:
            return true;
    }
    return false;
}

void Station::PointAtCurrentAddress() {
    m_router.PointAt(keypad.current_address);
}

void Station::SelectDevice(std::uint8_t address) {
    if (address != keypad.current_address) {
        StopCamera(keypad.current_address);
    }
    keypad.current_address = address;
    PointAtCurrentAddress();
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
    DeriveWorkingCopies(settings);
    ApplySavedSettings();
    PointAtCurrentAddress();
    WatchCurrentCamera();
}

void Station::ApplySavedSettings() {
    m_router.BuildAddressTable();
    m_told_no_route.reset();
    StopWhere([this](const MotionLedger::Entry& entry) {
        return !entry.stop_owed && entry.route != m_router.RouteFor(entry.camera);
    });
}

void Station::BeginConfiguring() {
    StopEveryCamera();
    m_serial.CloseSerialPort();
}

void Station::EndConfiguring() {
    PointAtCurrentAddress();
    OpenLinks();
    SendOwedStops();
}

void Station::StopEveryCamera() {
    StopWhere([](const MotionLedger::Entry&) { return true; });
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
        // After one frame went out, only the stops owed on that same way are tried: another
        // endpoint that refused would refuse again, with a message each time.
        if (entry.stop_owed && (!taken_on || (entry.route.link == taken_on->link &&
                                              entry.route.endpoint == taken_on->endpoint))) {
            SendOwedStopsTo(entry.camera);
        }
    }
}

void Station::SendOwedStopsTo(int camera) {
    const std::vector<MotionLedger::Entry> moving = m_ledger.Moving();
    for (const MotionLedger::Entry& entry : moving) {
        if (entry.camera != camera || !entry.stop_owed) {
            continue;
        }
        if (SendStopOn(camera, entry.route)) {
            NoteOnWire(LinkNameFor(entry.route),
                       QStringLiteral("owed stop sent to camera %1").arg(camera));
            ForgetMotionIfStill();
        }
    }
}

bool Station::SendStopOn(int camera, const Route& route) {
    const Codec& codec = CodecFor(route.format.protocol);
    // Every frame of the stop: a protocol that stops each axis with its own message (VISCA) is
    // still only when all of them went.
    const std::optional<EncodedCommand> stop = codec.Encode(Drive{}, route.wire_address);
    bool taken = stop && !stop->empty();
    for (std::size_t index = 0; taken && index < stop->size(); ++index) {
        taken = m_router.SendFrameOn(route, (*stop)[index].frame,
                                     index == 0 ? CommandMotion::Stops : CommandMotion::Neither);
    }
    m_ledger.StopSent(camera, route, taken);
    return taken;
}

void Station::PaceCameraAnswers(
    std::function<void(std::chrono::milliseconds, std::function<void()>)> after) {
    if (!after) {
        after = [this](std::chrono::milliseconds wait, std::function<void()> work) {
            QTimer::singleShot(wait, &m_network, std::move(work));
        };
    }
    m_after = after;
    m_router.PaceWith(std::move(after), [this](const Route& route, bool answering) {
        const int camera = m_routing.cameras.CameraAt(route);
        TellChange(
            {answering ? StationChange::Kind::CameraAnswers : StationChange::Kind::CameraSilent,
             camera,
             {}});
        if (answering) {
            NoteOnWire(LinkNameFor(route), QStringLiteral("camera %1 answers again").arg(camera));
            messages.Withdraw(Message::CameraNotAnswering);
        } else {
            NoteOnWire(LinkNameFor(route), QStringLiteral("camera %1 does not answer").arg(camera));
            messages.Show(Message::CameraNotAnswering, QString::number(camera));
        }
        if (m_refresh_window) {
            m_refresh_window();
        }
    });
    WatchCurrentCamera();
}

void Station::WatchCurrentCamera(bool anew) {
    const int camera = keypad.current_address;
    const Route route = m_router.RouteFor(camera);
    std::vector<WireFrame> queries;
    if (m_after && Router::HasRoute(route)) {
        queries = CodecFor(route.format.protocol).PositionQueries(route.wire_address);
    }
    // A site that wants silence on a camera's line turns the asking off in its row.
    const auto row = settings.CameraRows.find(camera);
    const bool allowed = row == settings.CameraRows.end() || row->second.poll;
    m_positions.Watch(camera, route, std::move(queries), allowed, anew);
}

bool Station::QueryMustWait(const Route& route) const {
    if (route.link == LinkKind::Serial) {
        // A query holds a half-duplex line for its own bits and then the settle pause, in which
        // the camera answers; a release in that time would wait up to a frame's time for it.
        const auto& moving = m_ledger.Moving();
        const bool line_moves = std::any_of(
            moving.begin(), moving.end(),
            [](const MotionLedger::Entry& entry) { return entry.route.link == LinkKind::Serial; });
        return line_moves || !m_serial.LineIdle();
    }
    return m_router.Waits(route);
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

void Station::PositionChanged() {
    TellChange({StationChange::Kind::Position, keypad.current_address, {}});
    if (m_refresh_window) {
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
    if (!SerialIsTheOnlyLink(settings) || m_serial.IsOpen()) {
        m_senders.SendReset();
        return true;
    }
    // Configuring closed the port; the reset frame would otherwise be dropped without a word.
    if (!m_serial.OpenSerialPort()) {
        m_serial.CloseSerialPort();
        return false;
    }
    m_senders.SendReset();
    StopEveryCamera();
    m_serial.CloseSerialPort();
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
    if (SerialIsTheOnlyLink(settings)) {
        return FrameTimeOnLine(settings.BaudRate,
                               CodecFor(FormatOf(settings).protocol).TypicalSize());
    }
    return std::chrono::microseconds::zero();
}

void Station::DispatchFrame(const CommandFrame& frame) {
    const int camera = frame[1];
    const Route route = m_router.RouteFor(camera);
    Deliver(camera, route, Encode(frame, route.format), MotionOfCommand(frame));
}

void Station::SendTo(int camera, const CameraCommand& command) {
    const Route route = m_router.RouteFor(camera);
    const Codec& codec = CodecFor(route.format.protocol);
    const std::optional<EncodedCommand> encoded = codec.Encode(command, route.wire_address);
    if (!encoded || encoded->empty()) {
        if (!CameraHasAddress(camera)) {
            messages.Show(Message::CameraAddressNotCarried, QStringLiteral("%1 (%2, address %3)")
                                                                .arg(camera)
                                                                .arg(QLatin1String(codec.Name()))
                                                                .arg(route.wire_address));
            return;
        }
        messages.Show(Message::CommandNotOnCamera,
                      QStringLiteral("%1 (%2, %3)")
                          .arg(camera)
                          .arg(QLatin1String(codec.Name()), QLatin1String(CommandName(command))));
        return;
    }
    Deliver(camera, route, encoded->front().frame, MotionOf(command));
    if (const auto* preset = std::get_if<PresetCommand>(&command);
        preset != nullptr && preset->action == PresetCommand::Action::Recall) {
        m_positions.WentToPreset(camera, preset->number);
    }
    // The frames after the first wait for the camera to act on the one before; the keypad does
    // not wait meanwhile.
    std::chrono::milliseconds after{0};
    for (std::size_t index = 1; index < encoded->size(); ++index) {
        const TimedFrame& next = (*encoded)[index];
        after += next.after;
        if (after.count() == 0) {
            Deliver(camera, route, next.frame, CommandMotion::Neither);
            continue;
        }
        m_pause.After(after, [this, camera, route, frame = next.frame] {
            Deliver(camera, route, frame, CommandMotion::Neither);
        });
    }
}

bool Station::CameraHasCommand(int camera, const CameraCommand& command) const {
    const Route route = m_router.RouteFor(camera);
    const std::optional<EncodedCommand> encoded =
        CodecFor(route.format.protocol).Encode(command, route.wire_address);
    return encoded && !encoded->empty();
}

bool Station::CameraHasAddress(int camera) const {
    // Every protocol has a stop: one that cannot frame even that cannot reach the address.
    return CameraHasCommand(camera, Drive{});
}

void Station::Deliver(int camera, const Route& route, const WireFrame& frame,
                      CommandMotion motion) {
    SendOwedStopsTo(camera);
    if (!Router::HasRoute(route)) {
        m_router.SendFrameOn(route, frame);
        // Once per camera until the lists change: a held key must not stack boxes.
        const auto index = static_cast<std::size_t>(camera);
        if (index < m_told_no_route.size() && !m_told_no_route[index]) {
            m_told_no_route[index] = true;
            messages.Show(Message::CameraHasNoEndpoint, QString::number(camera));
        }
        return;
    }
    const bool taken = m_router.SendFrameOn(route, frame, motion);
    m_positions.Commanded(camera);
    switch (motion) {
        case CommandMotion::Moves:
            m_ledger.MotionSent(camera, route);
            m_positions.Moved(camera);
            break;
        case CommandMotion::Stops:
            m_ledger.StopSent(camera, route, taken);
            break;
        case CommandMotion::Neither:
            break;
    }
    // The link takes frames again: whatever it refused before goes out now.
    if (taken) {
        SendOwedStops(route);
    }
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
    m_serial.SetHandOver(hand_over);
    m_network.SetHandOver(hand_over);
}

WireTap::WatchId Station::WatchReceivedFrames(std::function<void(const WireFrame&)> watcher) {
    return m_wire.Watch([watcher = std::move(watcher)](const WireEvent& event) {
        if (event.direction == WireDirection::Received) {
            watcher(event.frame);
        }
    });
}
