#include "site_transport.h"

#include "site_texts.h"

namespace {

// One lost renewal costs nothing: the next comes well within the lease.
constexpr int kRenewalsPerLease = 3;

// What the site's notices end: the camera's motion, whatever the desk still holds.
bool EndsMotion(const SiteNotice& notice) {
    return notice.kind == QLatin1String("taken") || notice.kind == QLatin1String("lease") ||
           notice.kind == QLatin1String("idle") || notice.kind == QLatin1String("admin");
}

}  // namespace

SiteTransport::SiteTransport(DeskLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_renew.setInterval(kDefaultLease / kRenewalsPerLease);
    m_renew.setTimerType(Qt::PreciseTimer);
    connect(&m_renew, &QTimer::timeout, this, &SiteTransport::Renew);
    connect(&m_link, &DeskLink::Notice, this, [this](const SiteNotice& notice) {
        if (notice.camera && EndsMotion(notice)) {
            EndHold(*notice.camera, notice.text);
        }
    });
    // A desk holds one camera at a time: the refused renewal was that camera's.
    connect(&m_link, &DeskLink::RenewalRefused, this,
            [this](const IntentResult& result) { EndEveryHold(result.reason); });
    connect(&m_link, &DeskLink::SiteReachable, this, [this](bool reachable) {
        if (!reachable) {
            EndEveryHold(site_text::SiteNotReachable(m_link.Options().site));
        }
    });
    // The broker publishes this desk's will: the site stops what it held.
    connect(&m_link, &DeskLink::Disconnected, this,
            [this](const QString& reason) { EndEveryHold(reason); });
}

Endpoint SiteTransport::SiteEndpoint() const {
    const DeskOptions& options = m_link.Options();
    return {options.broker.host, options.broker.port, options.site};
}

QString SiteTransport::NameFor(const Endpoint& endpoint) const {
    return QStringLiteral("site %1").arg(endpoint.path);
}

bool SiteTransport::Holds(int camera) const {
    const auto held = m_held.find(camera);
    return held != m_held.end() && held->second.renewing;
}

Transport::SendResult SiteTransport::Send(const OutgoingMessage& message) {
    const CameraCommand* command = message.Command();
    if (command == nullptr) {
        return {Taken::Refused, QStringLiteral("a site takes commands, not frames")};
    }
    if (message.route.endpoint != SiteEndpoint()) {
        return {Taken::Refused,
                QStringLiteral("camera %1 is on site %2, not on this desk's site %3")
                    .arg(message.camera)
                    .arg(message.route.endpoint.path, m_link.Options().site)};
    }
    const Intent intent = IntentFor(message.camera, *command);
    // Whatever the camera held ends here: a stop must not be overtaken by a renewal, and a new
    // motion is renewed in its place once the site took it.
    m_held.erase(message.camera);
    if (intent.kind == Intent::Kind::Press) {
        m_held[message.camera] = {intent, message.id, false};
    }
    if (m_held.empty()) {
        m_renew.stop();
    }
    m_sending = true;
    m_answered_at_once.reset();
    m_link.Send(intent, [this, message](const IntentResult& result) {
        if (m_sending) {
            m_answered_at_once = result;
            return;
        }
        Answer(message, result);
    });
    m_sending = false;
    if (m_answered_at_once) {
        const IntentResult result = *m_answered_at_once;
        m_answered_at_once.reset();
        m_held.erase(message.camera);
        emit Answered(message.camera, result);
        return {Taken::Refused, result.reason};
    }
    return {Taken::Queued, {}};
}

void SiteTransport::Answer(const OutgoingMessage& message, const IntentResult& result) {
    const auto held = m_held.find(message.camera);
    const bool this_press = held != m_held.end() && held->second.message_id == message.id;
    Delivery delivery;
    switch (result.outcome) {
        case IntentResult::Outcome::Done:
        case IntentResult::Outcome::TimedOut:
            // A press the site did not answer may still have moved the camera: renewed like one
            // it took, so that the key held keeps it moving and the release stops it.
            if (this_press) {
                held->second.renewing = true;
                if (!m_renew.isActive()) {
                    m_renew.start();
                }
            }
            delivery.fate = result.outcome == IntentResult::Outcome::Done ? Delivery::Fate::Written
                                                                          : Delivery::Fate::Failed;
            break;
        case IntentResult::Outcome::Refused:
            delivery.fate = Delivery::Fate::Refused;
            break;
        case IntentResult::Outcome::LinkFailed:
            delivery.fate = Delivery::Fate::Failed;
            break;
    }
    if (this_press && !held->second.renewing) {
        m_held.erase(held);
    }
    delivery.reason = result.reason;
    emit Answered(message.camera, result);
    ReportDelivery(message, delivery);
}

void SiteTransport::Renew() {
    for (const auto& [camera, held] : m_held) {
        if (held.renewing) {
            m_link.Renew(held.press);
        }
    }
}

void SiteTransport::EndHold(int camera, const QString& text) {
    const auto held = m_held.find(camera);
    if (held == m_held.end()) {
        return;
    }
    m_held.erase(held);
    if (m_held.empty()) {
        m_renew.stop();
    }
    emit HoldEnded(camera, text);
}

void SiteTransport::EndEveryHold(const QString& text) {
    std::vector<int> cameras;
    for (const auto& [camera, held] : m_held) {
        cameras.push_back(camera);
    }
    for (const int camera : cameras) {
        EndHold(camera, text);
    }
}
