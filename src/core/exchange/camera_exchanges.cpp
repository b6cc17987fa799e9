#include "exchange/camera_exchanges.h"

#include <algorithm>
#include <utility>

#include <QHostAddress>
#include <QTimer>

#include "codec/codec_table.h"
#include "wire/frame_description.h"

using namespace std::chrono_literals;

namespace {

// A command in words, for the wire log and the monitor: "motion pan -50% zoom +100%", "stop",
// "preset recall 3".
QString CommandWords(const CameraCommand& command) {
    QString words = QLatin1String(CommandName(command));
    if (const auto* drive = std::get_if<Drive>(&command)) {
        const std::pair<const char*, Speed> axes[] = {{"pan", drive->pan},
                                                      {"tilt", drive->tilt},
                                                      {"zoom", drive->zoom},
                                                      {"focus", drive->focus},
                                                      {"iris", drive->iris}};
        for (const auto& [axis, speed] : axes) {
            if (!speed.IsZero()) {
                words += QStringLiteral(" %1 %2%3%")
                             .arg(QLatin1String(axis),
                                  speed.Sign() > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                             .arg(speed.Steps(100));
            }
        }
    } else if (const auto* preset = std::get_if<PresetCommand>(&command)) {
        words += QStringLiteral(" %1").arg(preset->number);
    } else if (const auto* aux = std::get_if<AuxCommand>(&command)) {
        words += QStringLiteral(" %1").arg(aux->number);
    }
    return words;
}

}  // namespace

CameraExchanges::CameraExchanges(Hooks hooks, const WireTap& tap)
    : m_hooks(std::move(hooks)), m_tap(tap) {}

CameraExchanges::Clock::time_point CameraExchanges::Now() const {
    return m_hooks.now ? m_hooks.now() : Clock::now();
}

void CameraExchanges::Later(std::chrono::milliseconds wait, std::function<void()> work) const {
    if (m_after) {
        m_after(wait, std::move(work));
    }
}

bool CameraExchanges::Paced(const Route& route) const {
    return m_after && CodecFor(route.format.protocol).Answers();
}

CameraConversation& CameraExchanges::ConversationFor(int camera, const Route& route) {
    const auto [found, made] = m_talks.try_emplace(route);
    Conversation& talk = found->second;
    if (made) {
        talk.camera = camera;
        talk.route = route;
        const Codec& codec = CodecFor(route.format.protocol);
        talk.session = codec.MakeSessionFor(
            route, m_hooks.access ? m_hooks.access(camera, route) : CameraAccess{});
        if (codec.CarriesCommands()) {
            talk.session->CarryThrough(CarrierFor(camera, route));
        }
    }
    return talk;
}

RequestCarrier CameraExchanges::CarrierFor(int camera, const Route& route) {
    RequestCarrier carrier;
    // The conversation owns the session, and the session these: they never outlive this.
    carrier.request = [this, camera, route](const HttpRequest& request,
                                            std::function<void(const HttpReply&)> answered) {
        OutgoingMessage message;
        message.camera = camera;
        message.route = route;
        message.payload = request;
        m_hooks.transport(route.transport).Request(message, std::move(answered));
    };
    carrier.report = [this, camera, route](const WireExchange& exchange) {
        WireEvent event;
        event.time = std::chrono::system_clock::now();
        event.direction = WireDirection::Sent;
        event.link = m_hooks.transport(route.transport).NameFor(route.endpoint);
        event.delivered = exchange.taken;
        event.camera = camera;
        event.format = route.format;
        event.exchange = exchange;
        m_tap.Report(event);
    };
    carrier.after = [this](std::chrono::milliseconds wait, std::function<void()> work) {
        // A tool that does not pace its cameras still renews a held move on the event loop.
        if (m_after) {
            m_after(wait, std::move(work));
        } else {
            QTimer::singleShot(wait, std::move(work));
        }
    };
    return carrier;
}

std::uint64_t CameraExchanges::Send(OutgoingMessage message) {
    message.id = ++m_next_id;
    const std::uint64_t id = message.id;
    if (HasRoute(message.route) && message.Command() != nullptr) {
        if (CodecFor(message.route.format.protocol).CarriesCommands() &&
            message.route.transport != TransportKind::Site) {
            m_carrying.insert(id);
            Offer(ConversationFor(message.camera, message.route), message);
        } else {
            Carry(message);
        }
        return id;
    }
    if (!HasRoute(message.route) || message.Frame() == nullptr) {
        WireEvent note;
        note.time = std::chrono::system_clock::now();
        note.direction = WireDirection::Note;
        note.link = QStringLiteral("udp");
        note.camera = message.camera;
        note.format = message.route.format;
        note.note = message.Frame() == nullptr
                        ? QStringLiteral("camera %1 cannot carry the message").arg(message.camera)
                        : QStringLiteral("no endpoint for camera %1, not sent: %2")
                              .arg(message.camera)
                              .arg(FrameToHex(*message.Frame()));
        m_tap.Report(note);
        Resolve(message, ExchangeResult::LinkFailed(QStringLiteral("no endpoint")));
        return id;
    }
    Conversation& talk = ConversationFor(message.camera, message.route);
    if (Paced(message.route)) {
        Offer(talk, message);
    } else {
        Transmit(&talk, message);
    }
    return id;
}

void CameraExchanges::Carry(const OutgoingMessage& message) {
    // The far end (a site) answers for the camera and paces its line itself: nothing is sealed
    // or paced here, and the transport's delivery is the exchange's result.
    const Transport::SendResult sent = m_hooks.transport(message.route.transport).Send(message);
    QString note =
        QStringLiteral("camera %1: %2").arg(message.camera).arg(CommandWords(*message.Command()));
    if (sent.taken == Transport::Taken::Refused) {
        note += QStringLiteral(", not sent: %1").arg(sent.reason);
    }
    NoteAbout(message, note);
    switch (sent.taken) {
        case Transport::Taken::Written:
            Resolve(message, ExchangeResult::Done());
            break;
        case Transport::Taken::Queued:
            m_unanswered_waiting.emplace(message.id, message);
            break;
        case Transport::Taken::Refused:
            Resolve(message, ExchangeResult::LinkFailed(sent.reason));
            break;
    }
}

void CameraExchanges::NoteAbout(const OutgoingMessage& message, const QString& text) const {
    WireEvent note;
    note.time = std::chrono::system_clock::now();
    note.direction = WireDirection::Note;
    note.link = m_hooks.transport(message.route.transport).NameFor(message.route.endpoint);
    note.camera = message.camera;
    note.format = message.route.format;
    note.note = text;
    m_tap.Report(note);
}

void CameraExchanges::Offer(Conversation& talk, const OutgoingMessage& message) {
    // What is in flight already can no longer be taken back, but it is not sent again once a
    // stop, or a newer drive of the same part, has come after it.
    for (Conversation::InFlight& sent : talk.in_flight) {
        if ((message.kind == MessageKind::Stop && sent.message.MovesCamera()) ||
            (message.kind == MessageKind::Motion && sent.message.kind == MessageKind::Motion &&
             sent.message.part == message.part)) {
            sent.overtaken = true;
        }
    }
    std::vector<OutgoingMessage> dropped;
    if (talk.queue.Add(message, dropped) == MessageQueue::Added::Full) {
        Resolve(message,
                ExchangeResult::LinkFailed(
                    QStringLiteral("too many messages wait for camera %1").arg(talk.camera)));
        return;
    }
    for (const OutgoingMessage& gone : dropped) {
        Resolve(gone, ExchangeResult::Dropped());
    }
    Pump(talk);
}

bool CameraExchanges::CanSendNext(const Conversation& talk) const {
    if (talk.queue.Empty() || (talk.hold_until && Now() < *talk.hold_until)) {
        return false;
    }
    if (talk.queue.Messages().front().kind == MessageKind::Stop) {
        // A stop goes beside the message in flight, never behind it; its own parts one by one.
        const bool stop_in_flight =
            std::any_of(talk.in_flight.begin(), talk.in_flight.end(),
                        [](const auto& sent) { return sent.message.kind == MessageKind::Stop; });
        return !stop_in_flight && talk.in_flight.size() < 2;
    }
    return talk.in_flight.empty();
}

void CameraExchanges::Pump(Conversation& talk) {
    while (CanSendNext(talk)) {
        Transmit(&talk, *talk.queue.TakeFront());
    }
}

bool CameraExchanges::Transmit(Conversation* talk, const OutgoingMessage& message, int sends) {
    if (message.Command() != nullptr) {
        CarryInSession(*talk, message);
        return true;
    }
    if (const std::optional<WireFrame> opening = talk->session->TakeOpening()) {
        OutgoingMessage reset = message;
        reset.id = 0;
        reset.kind = MessageKind::Other;
        SendSealed(reset, *opening, talk->camera);
    }
    const SealedFrame sealed = talk->session->Seal(*message.Frame());
    const Transport::SendResult sent = SendSealed(message, sealed.frame, talk->camera);
    if (sent.taken == Transport::Taken::Refused) {
        Resolve(message, ExchangeResult::LinkFailed(sent.reason));
        return false;
    }
    if (!Paced(message.route)) {
        if (sent.taken == Transport::Taken::Written) {
            Resolve(message, ExchangeResult::Done());
        } else {
            m_unanswered_waiting.emplace(message.id, message);
        }
        return true;
    }
    const Clock::time_point now = Now();
    talk->sendings.push_back({sealed.sequence, message, now});
    talk->in_flight.push_back({message, sealed.sequence, sends, 0, false, now});
    if (!talk->waiting_since) {
        talk->waiting_since = now;
    }
    WatchAnswer(*talk, talk->in_flight.back());
    return true;
}

void CameraExchanges::CarryInSession(Conversation& talk, const OutgoingMessage& message) {
    talk.in_flight.push_back({message, std::nullopt, 1, 0, false, Now()});
    const Route route = talk.route;
    const std::uint64_t id = message.id;
    const std::uint64_t generation = m_generation;
    // The session may end the command before it returns (a refusal it knows already).
    talk.session->Carry(*message.Command(), [this, route, id,
                                             generation](const ExchangeResult& result) {
        const auto found = m_talks.find(route);
        if (generation != m_generation || found == m_talks.end()) {
            return;  // forgotten with the old settings, and told so then
        }
        Conversation& later = found->second;
        const auto sent = std::find_if(later.in_flight.begin(), later.in_flight.end(),
                                       [id](const auto& entry) { return entry.message.id == id; });
        if (sent == later.in_flight.end()) {
            return;
        }
        const OutgoingMessage carried = sent->message;
        later.in_flight.erase(sent);
        Resolve(carried, result);
        Pump(later);
    });
}

void CameraExchanges::AccessChanged() {
    for (auto& [route, talk] : m_talks) {
        if (CodecFor(route.format.protocol).CarriesCommands() && m_hooks.access) {
            talk.session->UseAccess(m_hooks.access(talk.camera, route));
        }
    }
}

std::optional<QString> CameraExchanges::Lacks(const Route& route,
                                              const CameraCommand& command) const {
    const auto found = m_talks.find(route);
    if (found == m_talks.end()) {
        return std::nullopt;
    }
    return found->second.session->Lacks(command);
}

Transport::SendResult CameraExchanges::SendSealed(const OutgoingMessage& message,
                                                  const WireFrame& frame, int camera) {
    OutgoingMessage wire = message;
    wire.camera = camera;
    wire.payload = frame;
    Transport::SendResult sent = m_hooks.transport(message.route.transport).Send(wire);
    ReportSent(wire, frame, sent);
    return sent;
}

void CameraExchanges::ReportSent(const OutgoingMessage& message, const WireFrame& frame,
                                 const Transport::SendResult& sent) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = WireDirection::Sent;
    event.link = m_hooks.transport(message.route.transport).NameFor(message.route.endpoint);
    event.frame = frame;
    event.delivered = sent.taken != Transport::Taken::Refused;
    event.camera = message.camera;
    event.format = message.route.format;
    m_tap.Report(event);
}

bool CameraExchanges::SendQuery(int camera, const Route& route, const WireFrame& query) {
    if (!HasRoute(route)) {
        return false;
    }
    Conversation& talk = ConversationFor(camera, route);
    if (CodecFor(route.format.protocol).CarriesCommands()) {
        // The session makes the query itself, beside the commands.
        talk.session->AskPosition([this, route](const CameraPosition& position) {
            if (m_hooks.positions) {
                m_hooks.positions(route, {route.wire_address, position});
            }
        });
        return true;
    }
    OutgoingMessage message;
    message.camera = camera;
    message.route = route;
    message.kind = MessageKind::Other;
    if (const std::optional<WireFrame> opening = talk.session->TakeOpening()) {
        SendSealed(message, *opening, camera);
    }
    const SealedFrame sealed = talk.session->Seal(query);
    return SendSealed(message, sealed.frame, camera).taken != Transport::Taken::Refused;
}

bool CameraExchanges::SendToLine(const Route& route, const WireFrame& frame) {
    OutgoingMessage message;
    message.route = route;
    message.kind = MessageKind::Other;
    return SendSealed(message, frame, 0).taken != Transport::Taken::Refused;
}

void CameraExchanges::Delivered(const OutgoingMessage& message,
                                const Transport::Delivery& delivery) {
    if (message.id == 0) {
        return;  // an opening or a line's set-up: nobody waits for it
    }
    if (delivery.fate != Transport::Delivery::Fate::Written && message.Command() != nullptr) {
        NoteAbout(message, QStringLiteral("camera %1: %2 %3: %4")
                               .arg(message.camera)
                               .arg(CommandWords(*message.Command()),
                                    delivery.fate == Transport::Delivery::Fate::Refused
                                        ? QStringLiteral("refused")
                                        : QStringLiteral("not carried out"),
                                    delivery.reason));
    }
    if (delivery.fate == Transport::Delivery::Fate::Failed && message.Frame() != nullptr) {
        NoteAbout(message, QStringLiteral("not sent: %1").arg(FrameToHex(*message.Frame())));
    }
    const ExchangeResult result =
        delivery.fate == Transport::Delivery::Fate::Written   ? ExchangeResult::Done()
        : delivery.fate == Transport::Delivery::Fate::Dropped ? ExchangeResult::Dropped()
        : delivery.fate == Transport::Delivery::Fate::Refused
            ? ExchangeResult::Refused(delivery.reason)
            : ExchangeResult::LinkFailed(delivery.reason);
    if (const auto waiting = m_unanswered_waiting.find(message.id);
        waiting != m_unanswered_waiting.end()) {
        const OutgoingMessage made = waiting->second;
        m_unanswered_waiting.erase(waiting);
        Resolve(made, result);
        return;
    }
    if (result.IsDone()) {
        return;  // on its way: the camera's answer tells the rest
    }
    const auto found = m_talks.find(message.route);
    if (found == m_talks.end()) {
        return;
    }
    Conversation& talk = found->second;
    const auto sent =
        std::find_if(talk.in_flight.begin(), talk.in_flight.end(),
                     [&message](const auto& entry) { return entry.message.id == message.id; });
    if (sent == talk.in_flight.end()) {
        return;
    }
    const OutgoingMessage made = sent->message;
    talk.in_flight.erase(sent);
    // It never reached the camera: no answer to it will come, and none must be taken for it.
    std::erase_if(talk.sendings, [&message](const Conversation::Sending& sending) {
        return sending.message.id == message.id;
    });
    Resolve(made, result);
    Pump(talk);
}

void CameraExchanges::Resolve(const OutgoingMessage& message, const ExchangeResult& result) {
    m_carrying.erase(message.id);
    if (m_hooks.result) {
        m_hooks.result(message, result);
    }
}

std::chrono::milliseconds CameraExchanges::AnswerTimeOf(const Conversation& talk,
                                                        MessageKind kind) const {
    if (kind == MessageKind::Stop) {
        return std::clamp(2 * talk.answer_time, kShortestStopTime, kAnswerTime);
    }
    return std::clamp(2 * talk.answer_time, kAnswerTime, kLongestAnswerTime);
}

void CameraExchanges::ConnectionMade(const Endpoint& to) {
    for (auto& entry : m_talks) {
        Conversation& talk = entry.second;
        if (talk.route.transport != TransportKind::Tcp || talk.route.endpoint != to) {
            continue;
        }
        // What waited for this connection goes on it and is answered on it; what was given up on
        // the old one never will be.
        std::erase_if(talk.sendings, [&talk](const Conversation::Sending& sending) {
            return std::none_of(
                talk.in_flight.begin(), talk.in_flight.end(),
                [&sending](const auto& sent) { return sent.message.id == sending.message.id; });
        });
    }
}

void CameraExchanges::WatchAnswer(Conversation& talk, Conversation::InFlight& sent) {
    static_cast<void>(talk);
    sent.turn = ++m_next_turn;
    const Route route = sent.message.route;
    const std::uint64_t turn = sent.turn;
    const std::uint64_t generation = m_generation;
    Later(AnswerTimeOf(talk, sent.message.kind), [this, route, turn, generation] {
        if (generation == m_generation) {
            AnswerTimeOut(route, turn);
        }
    });
}

void CameraExchanges::AnswerTimeOut(const Route& route, std::uint64_t turn) {
    const auto found = m_talks.find(route);
    if (found == m_talks.end()) {
        return;
    }
    Conversation& talk = found->second;
    const auto sent = std::find_if(talk.in_flight.begin(), talk.in_flight.end(),
                                   [turn](const auto& entry) { return entry.turn == turn; });
    if (sent == talk.in_flight.end()) {
        return;  // answered meanwhile
    }
    const Conversation::InFlight given_up = *sent;
    talk.in_flight.erase(sent);
    talk.answering_since.reset();
    // A stop's owner sends it again as long as it is owed; anything else goes once more, with a
    // fresh number, unless something newer has come after it.
    if (!given_up.overtaken && given_up.sends == 1 && given_up.message.kind != MessageKind::Stop) {
        Transmit(&talk, given_up.message, 2);
    } else {
        Resolve(given_up.message, ExchangeResult::TimedOut());
    }
    CheckSilence(talk);
    Pump(talk);
}

void CameraExchanges::CheckSilence(Conversation& talk) {
    if (!talk.silent && talk.waiting_since && Now() - *talk.waiting_since >= kSilenceTime) {
        talk.silent = true;
        talk.answering_since.reset();
        if (m_hooks.answering) {
            m_hooks.answering(talk.camera, talk.route, false);
        }
    }
}

CameraConversation* CameraExchanges::ConversationAt(TransportKind transport, const Endpoint& from,
                                                    int wire_address) {
    // Best the camera at that very endpoint and address, then any at the endpoint, then one
    // waited on at that host: some cameras answer from another port than they listen on.
    Conversation* best = nullptr;
    int best_score = 0;
    for (auto& [route, talk] : m_talks) {
        if (talk.route.transport != transport) {
            continue;
        }
        const bool serial = transport == TransportKind::Serial;
        const bool same_host =
            serial || talk.route.endpoint.host == from.host ||
            QHostAddress(talk.route.endpoint.host).isEqual(QHostAddress(from.host));
        if (!same_host) {
            continue;
        }
        const bool same_port = serial || talk.route.endpoint.port == from.port;
        const bool same_address = wire_address == 0 || talk.route.wire_address == wire_address;
        if (serial && !same_address) {
            continue;  // a chain's cameras are told apart by their address alone
        }
        const int score =
            (same_port ? 4 : 0) + (same_address ? 2 : 0) + (talk.in_flight.empty() ? 0 : 1);
        if ((same_port || !talk.in_flight.empty()) && score > best_score) {
            best = &talk;
            best_score = score;
        }
    }
    return best;
}

void CameraExchanges::Heard(TransportKind transport, const Endpoint& from,
                            std::span<const std::uint8_t> bytes) {
    Conversation* talk = ConversationAt(transport, from, 0);
    // Raw VISCA names the camera that answers: on an endpoint shared by a chain it says which.
    if (talk != nullptr && talk->route.format.protocol == Protocol::Visca) {
        const std::vector<HeardReply> replies = talk->session->RepliesIn(bytes);
        if (!replies.empty()) {
            if (Conversation* const exact =
                    ConversationAt(transport, from, replies.front().wire_address)) {
                talk = exact;
            }
        }
    }
    if (talk == nullptr) {
        return;  // not a camera the keypad talks to
    }
    const QString link = m_hooks.transport(transport).NameFor(from);
    ReportHeard(link, talk->route.format.protocol, talk->camera, bytes);
    // Copied: hearing an answer may send the next message, and with it make a conversation.
    const Route route = talk->route;
    for (const HeardReply& reply : talk->session->RepliesIn(bytes)) {
        const auto found = m_talks.find(route);
        if (found != m_talks.end()) {
            Hear(found->second, reply);
        }
    }
    if (m_hooks.positions) {
        for (const HeardPosition& heard : CodecFor(route.format.protocol).PositionsIn(bytes)) {
            m_hooks.positions(route, heard);
        }
    }
}

void CameraExchanges::HeardOnSerial(const WireFrame& frame) {
    const std::vector<HeardReply> replies = CodecFor(frame.GetProtocol()).RepliesIn(frame.Bytes());
    if (replies.empty()) {
        return;
    }
    Conversation* const talk =
        ConversationAt(TransportKind::Serial, {}, replies.front().wire_address);
    if (talk == nullptr) {
        return;
    }
    const Route route = talk->route;
    for (const HeardReply& reply : replies) {
        const auto found = m_talks.find(route);
        if (found != m_talks.end()) {
            Hear(found->second, reply);
        }
    }
}

void CameraExchanges::ReportHeard(const QString& link, Protocol protocol, int camera,
                                  std::span<const std::uint8_t> bytes) {
    if (const std::optional<WireFrame> frame = WireFrame::FromBytes(protocol, bytes)) {
        WireEvent heard;
        heard.direction = WireDirection::Received;
        heard.frame = *frame;
        heard.time = std::chrono::system_clock::now();
        heard.link = link;
        heard.camera = camera;
        m_tap.Report(heard);
    }
}

std::deque<CameraConversation::InFlight>::iterator CameraExchanges::Match(Conversation& talk,
                                                                          const HeardReply& reply) {
    const Clock::time_point now = Now();
    std::erase_if(talk.sendings, [now](const Conversation::Sending& sending) {
        return now - sending.sent_at > Conversation::kSendingKept;
    });
    auto sending = talk.sendings.end();
    if (reply.sequence) {
        sending = std::find_if(talk.sendings.begin(), talk.sendings.end(),
                               [&reply](const Conversation::Sending& entry) {
                                   return entry.sequence == reply.sequence;
                               });
    }
    // A completion belongs to a message already answered, unless its number says which. By
    // order, a sending given up counts only on a camera known to be slow: on one that answers
    // fast it was lost.
    if (sending == talk.sendings.end() && reply.kind != HeardReply::Kind::Done) {
        const bool slow = talk.answer_time > kAnswerTime / 2;
        sending = std::find_if(
            talk.sendings.begin(), talk.sendings.end(),
            [slow](const Conversation::Sending& entry) { return slow || !entry.timed_out; });
    }
    if (sending == talk.sendings.end()) {
        return talk.in_flight.end();
    }
    const Conversation::Sending answered = *sending;
    talk.sendings.erase(sending);
    // How long this camera takes, remembered with a slow decay: a slow camera is waited for.
    const auto delay =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - answered.sent_at);
    talk.answer_time = std::max(delay, talk.answer_time * 3 / 4);
    const auto in_flight = std::find_if(
        talk.in_flight.begin(), talk.in_flight.end(),
        [&answered](const auto& entry) { return entry.message.id == answered.message.id; });
    if (in_flight == talk.in_flight.end() && reply.kind == HeardReply::Kind::Accepted) {
        // The answer to a message given up already, or waiting to go again: it went after all.
        talk.queue.Remove(answered.message.id);
        TookNumbers(talk);
        Resolve(answered.message, ExchangeResult::Done());
    }
    return in_flight;
}

void CameraExchanges::Hear(Conversation& talk, const HeardReply& reply) {
    if (reply.kind == HeardReply::Kind::NumberingReset) {
        Answered(talk);
        return;
    }
    const auto sent = Match(talk, reply);
    Answered(talk);
    if (reply.kind == HeardReply::Kind::NumberingWrong) {
        // Only a refusal of a message in flight counts: a stray or repeated one resets nothing.
        if (sent == talk.in_flight.end()) {
            return;
        }
        const Conversation::InFlight refused = *sent;
        talk.in_flight.erase(sent);
        NumberingRefused(talk, reply.sequence);
        if (refused.overtaken) {
            Resolve(refused.message, ExchangeResult::Dropped());
        } else {
            // Again first, under the new numbering.
            talk.queue.PutBack(refused.message);
        }
        Pump(talk);
        return;
    }
    if (sent == talk.in_flight.end()) {
        return;
    }
    const OutgoingMessage answered = sent->message;
    talk.in_flight.erase(sent);
    if (reply.kind == HeardReply::Kind::Refused) {
        Resolve(answered, ExchangeResult::Refused(reply.reason));
    } else {
        TookNumbers(talk);
        Resolve(answered, ExchangeResult::Done());
    }
    Pump(talk);
}

void CameraExchanges::TookNumbers(Conversation& talk) {
    talk.backoff_step = 0;
    if (talk.told_numbering) {
        talk.told_numbering = false;
        if (m_hooks.numbering) {
            m_hooks.numbering(talk.camera, talk.route, false);
        }
    }
}

void CameraExchanges::Answered(Conversation& talk) {
    const Clock::time_point now = Now();
    talk.last_answer = now;
    talk.waiting_since = talk.in_flight.empty() ? std::nullopt : std::optional(now);
    if (!talk.silent) {
        return;
    }
    if (!talk.answering_since) {
        talk.answering_since = now;
        const Route route = talk.route;
        const std::uint64_t generation = m_generation;
        Later(kSilenceTime, [this, route, generation, since = now] {
            const auto found = m_talks.find(route);
            if (generation != m_generation || found == m_talks.end()) {
                return;
            }
            Conversation& later = found->second;
            if (later.silent && later.answering_since == since) {
                later.silent = false;
                later.answering_since.reset();
                if (m_hooks.answering) {
                    m_hooks.answering(later.camera, later.route, true);
                }
            }
        });
    }
}

void CameraExchanges::NumberingRefused(Conversation& talk, std::optional<std::uint32_t> sequence) {
    talk.session->NumberingRefused(sequence);
    const Clock::time_point now = Now();
    std::erase_if(talk.resets, [now](Clock::time_point at) { return now - at >= 1s; });
    talk.resets.push_back(now);
    if (static_cast<int>(talk.resets.size()) <= kResetsPerSecond || talk.hold_until) {
        return;
    }
    // A camera that refuses every number would have the keypad reset it without end: past a few
    // a second, each waits longer.
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(talk.backoff_step),
                                                   std::size(kResetBackoff) - 1);
    ++talk.backoff_step;
    talk.hold_until = now + kResetBackoff[step];
    if (!talk.told_numbering) {
        talk.told_numbering = true;
        if (m_hooks.numbering) {
            m_hooks.numbering(talk.camera, talk.route, true);
        }
    }
    const Route route = talk.route;
    const std::uint64_t generation = m_generation;
    Later(kResetBackoff[step], [this, route, generation] {
        const auto found = m_talks.find(route);
        if (generation == m_generation && found != m_talks.end()) {
            found->second.hold_until.reset();
            Pump(found->second);
        }
    });
}

bool CameraExchanges::Waits(const Route& route) const {
    const auto found = m_talks.find(route);
    return found != m_talks.end() &&
           (!found->second.in_flight.empty() || !found->second.queue.Empty());
}

bool CameraExchanges::IsSilent(const Route& route) const {
    const auto found = m_talks.find(route);
    return found != m_talks.end() && found->second.silent;
}

void CameraExchanges::Forget() {
    ++m_generation;
    // Nothing of the old settings is waited for: what was queued or in flight ends here.
    std::vector<OutgoingMessage> ended;
    for (auto& [route, talk] : m_talks) {
        for (const auto& sent : talk.in_flight) {
            ended.push_back(sent.message);
        }
        for (OutgoingMessage& queued : talk.queue.TakeAll()) {
            ended.push_back(std::move(queued));
        }
    }
    m_talks.clear();
    for (const OutgoingMessage& message : ended) {
        Resolve(message, ExchangeResult::LinkFailed(QStringLiteral("the settings changed")));
    }
}
