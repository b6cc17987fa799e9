#include "desk_link.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include "site_texts.h"
#include "site_topics.h"

namespace {

constexpr int kSure = 1;
constexpr int kBestEffort = 0;
// Retained messages come right after the subscription is granted; a site that never ran has no
// status to wait for.
constexpr std::chrono::milliseconds kStatusWait{1000};

QString NewSession() {
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

QByteArray DeskStatusJson(bool online, const QString& session) {
    return QJsonDocument(QJsonObject{{QStringLiteral("online"), online},
                                     {QStringLiteral("session"), session}})
        .toJson(QJsonDocument::Compact);
}

MqttOptions BrokerOptions(const DeskOptions& desk, const QString& session) {
    MqttOptions options;
    static_cast<BrokerLogin&>(options) = desk;
    options.client_id = QStringLiteral("talvero-desk-%1-%2").arg(desk.desk, session);
    options.keepalive = desk.keepalive;
    if (desk.drives) {
        options.will = MqttWill{SiteTopics(desk.site).DeskStatus(desk.desk),
                                DeskStatusJson(false, session), kSure, false};
    }
    return options;
}

}  // namespace

DeskLink::DeskLink(DeskOptions options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_session(NewSession()),
      m_broker(BrokerOptions(m_options, m_session)) {
    const SiteTopics topics(m_options.site);
    m_broker.Subscribe(topics.Status(), kSure);
    m_broker.Subscribe(topics.State(), kSure);
    m_broker.Subscribe(topics.Reply(m_options.desk), kSure);
    m_broker.Subscribe(topics.Notice(), kSure);
    m_status_wait.setSingleShot(true);
    m_status_wait.setInterval(kStatusWait);
    connect(&m_status_wait, &QTimer::timeout, this, [this] {
        if (!m_site_online) {
            m_site_online = false;
        }
        if (!m_ready) {
            m_ready = true;
            emit Ready();
        }
    });
    connect(&m_broker, &MqttClient::Connected, this, [this] {
        if (m_options.drives) {
            m_broker.Publish(SiteTopics(m_options.site).DeskStatus(m_options.desk),
                             DeskStatusJson(true, m_session), kSure);
        }
    });
    connect(&m_broker, &MqttClient::Subscribed, this, &DeskLink::Subscribed);
    connect(&m_broker, &MqttClient::MessageArrived, this, &DeskLink::MessageArrived);
    connect(&m_broker, &MqttClient::Disconnected, this, [this](const QString& reason) {
        m_status_wait.stop();
        m_ready = false;
        FailAll(reason);
        emit Disconnected(reason);
    });
}

void DeskLink::Start() {
    m_broker.Start();
}

void DeskLink::Stop() {
    m_broker.Disconnect();
}

void DeskLink::Send(const Intent& intent, std::function<void(const IntentResult&)> done,
                    std::chrono::milliseconds timeout) {
    if (m_site_online == false) {
        done({IntentResult::Outcome::LinkFailed, site_text::SiteNotReachable(m_options.site), {}});
        return;
    }
    const IntentStamp stamp = NextStamp();
    if (!m_broker.Publish(SiteTopics(m_options.site).Intent(m_options.desk),
                          IntentJson(intent, stamp), kSure)) {
        done({IntentResult::Outcome::LinkFailed,
              QStringLiteral("not connected to the broker: %1").arg(m_broker.LastError()),
              {}});
        return;
    }
    Pending pending{std::move(done), std::make_unique<QTimer>()};
    pending.timer->setSingleShot(true);
    connect(pending.timer.get(), &QTimer::timeout, this, [this, seq = stamp.seq] {
        Finish(seq,
               {IntentResult::Outcome::TimedOut, site_text::SiteDidNotAnswer(m_options.site), {}});
    });
    pending.timer->start(timeout);
    m_pending.emplace(stamp.seq, std::move(pending));
}

bool DeskLink::Renew(const Intent& press) {
    Intent renewal = press;
    renewal.renewal = true;
    return m_broker.Publish(SiteTopics(m_options.site).Intent(m_options.desk),
                            IntentJson(renewal, NextStamp()), kBestEffort);
}

void DeskLink::Subscribed() {
    if (m_site_online) {
        m_ready = true;
        emit Ready();
        return;
    }
    m_status_wait.start();
}

void DeskLink::MessageArrived(const QString& topic, const QByteArray& payload, bool /*retained*/) {
    const SiteTopics topics(m_options.site);
    if (topic == topics.Status()) {
        SiteStatus(payload);
    } else if (topic == topics.State()) {
        emit StateArrived(QJsonDocument::fromJson(payload).object());
    } else if (topic == topics.Reply(m_options.desk) || topic == topics.Notice()) {
        Reply(payload);
    }
}

void DeskLink::SiteStatus(const QByteArray& payload) {
    const bool online =
        QJsonDocument::fromJson(payload).object().value(QStringLiteral("online")).toBool(false);
    const bool changed = m_site_online != online;
    m_site_online = online;
    if (!m_ready && m_status_wait.isActive()) {
        m_status_wait.stop();
        m_ready = true;
        emit Ready();
    }
    if (changed) {
        if (!online) {
            FailAll(site_text::SiteNotReachable(m_options.site));
        }
        emit SiteReachable(online);
    }
}

void DeskLink::Reply(const QByteArray& payload) {
    const auto message = ParseDeskMessage(payload);
    if (const SiteNotice* notice = std::get_if<SiteNotice>(&message)) {
        emit Notice(*notice);
        return;
    }
    const IntentReply* reply = std::get_if<IntentReply>(&message);
    if (reply == nullptr || reply->stamp.session != m_session) {
        return;
    }
    const IntentResult result{
        reply->done ? IntentResult::Outcome::Done : IntentResult::Outcome::Refused, reply->reason,
        reply->holder};
    if (m_pending.contains(reply->stamp.seq)) {
        Finish(reply->stamp.seq, result);
    } else if (!reply->done) {
        emit RenewalRefused(result);
    }
}

void DeskLink::Finish(qint64 seq, const IntentResult& result) {
    const auto found = m_pending.find(seq);
    if (found == m_pending.end()) {
        return;
    }
    const std::function<void(const IntentResult&)> done = std::move(found->second.done);
    found->second.timer.release()->deleteLater();
    m_pending.erase(found);
    done(result);
}

void DeskLink::FailAll(const QString& reason) {
    std::vector<qint64> seqs;
    for (const auto& [seq, pending] : m_pending) {
        seqs.push_back(seq);
    }
    for (const qint64 seq : seqs) {
        Finish(seq, {IntentResult::Outcome::LinkFailed, reason, {}});
    }
}
