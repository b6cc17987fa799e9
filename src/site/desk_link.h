#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include "intent.h"
#include "mqtt_client.h"
#include "site_replies.h"

// How an intent sent to the site ended, as a camera exchange ends: Done when the site took it
// and acted on it, Refused with the site's reason (the lock said no: "Camera 5 is controlled by
// Desk 2"; no such camera on the site; a malformed intent), TimedOut when no answer came, and
// LinkFailed when it could not reach the site at all (no broker, the site not reachable).
struct IntentResult {
    enum class Outcome { Done, Refused, TimedOut, LinkFailed };
    Outcome outcome = Outcome::Done;
    QString reason;
    // Refused by the lock: who holds the camera.
    QString holder;
};

// With users, the desk's name is its user name.
struct DeskOptions : BrokerLogin {
    QString site;
    QString desk;
    // A desk that drives cameras leaves a last will, so that the site stops them at once should
    // it die; one that only looks leaves none.
    bool drives = true;
    std::chrono::seconds keepalive{10};
};

// A desk's way to a site: intents out on the desk's intent topic, each matched to the site's
// reply by its stamp; notices, the site's state and whether the site is reachable in. This is
// the whole of what a desk needs to drive cameras through a site; the keypad's inputs can use
// it as one more way to a camera, each command an intent (IntentFor) whose exchange ends as
// IntentResult says.
class DeskLink final : public QObject {
    Q_OBJECT

public:
    explicit DeskLink(DeskOptions options, QObject* parent = nullptr);

    // Connects to the broker, and again whenever the connection goes.
    void Start();
    // Goodbye to the broker (no will); Disconnected follows.
    void Stop();

    // Sends the intent with delivery guaranteed; done is called once with how it ended. Nothing
    // is sent while the site is known not to be reachable.
    void Send(const Intent& intent, std::function<void(const IntentResult&)> done,
              std::chrono::milliseconds timeout = kDefaultAnswerWait);
    // A renewal of a held press: sent without delivery guarantee, answered only when refused
    // (then Refused is emitted). False when it could not go out.
    bool Renew(const Intent& press);

    // Whether the site said it runs (its retained status); nothing before the status is known.
    std::optional<bool> SiteOnline() const { return m_site_online; }
    bool IsConnected() const { return m_broker.IsConnected(); }
    // Intents sent and not answered yet.
    std::size_t Unanswered() const { return m_pending.size(); }
    const QString& LastError() const { return m_broker.LastError(); }
    const DeskOptions& Options() const { return m_options; }

    static constexpr std::chrono::milliseconds kDefaultAnswerWait{2000};

signals:
    // Connected and subscribed, and the site's status is known (or did not come in time: a site
    // that never ran leaves none).
    void Ready();
    void Disconnected(const QString& reason);
    // The site became reachable or not (its last will, or its goodbye).
    void SiteReachable(bool reachable);
    void StateArrived(const QJsonObject& state);
    void Notice(const SiteNotice& notice);
    // A renewal was refused.
    void RenewalRefused(const IntentResult& result);

private:
    struct Pending {
        std::function<void(const IntentResult&)> done;
        std::unique_ptr<QTimer> timer;
    };

    void Subscribed();
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    void SiteStatus(const QByteArray& payload);
    void Reply(const QByteArray& payload);
    void Finish(qint64 seq, const IntentResult& result);
    void FailAll(const QString& reason);
    IntentStamp NextStamp() { return {m_session, ++m_seq}; }

    DeskOptions m_options;
    QString m_session;
    qint64 m_seq = 0;
    MqttClient m_broker;
    std::optional<bool> m_site_online;
    bool m_ready = false;
    QTimer m_status_wait;
    std::map<qint64, Pending> m_pending;
};
