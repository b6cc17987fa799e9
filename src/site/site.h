#pragma once

#include <chrono>
#include <set>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "control_locks.h"
#include "intent.h"
#include "intent_order.h"
#include "motion_leases.h"
#include "mqtt_client.h"
#include "site_messages.h"
#include "site_replies.h"
#include "site_settings.h"
#include "site_topics.h"
#include "station.h"
#include "timing/pause.h"

// A site: the one owner of its cameras' lines (through the station, the only writer to each
// camera), which desks drive over an MQTT broker by intents. It arbitrates control of each
// camera by the desks' priorities (control_locks.h), answers every intent (done, or refused
// with the reason), tells each desk what happened to its control, and keeps its state retained
// on the broker for every desk to see.
//
// No camera is left moving across the network: a press holds its motion for its lease only,
// and the site stops the camera when the lease runs out, when the desk's last will arrives,
// when control passes to another desk (before the new desk's motion goes out), when the site
// loses the broker (every moving camera), and when the site ends. Which cameras move is kept in
// the site's state folder as it changes, so that a site that starts stops, before it takes any
// intent, every camera a site that died left moving, and leaves the others as they are.
class Site final : public QObject {
    Q_OBJECT

public:
    Site(SiteSettings site, const Settings& settings, QObject* parent = nullptr);
    ~Site() override;

    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    // Opens the links, stops what the last run left moving and connects to the broker.
    void Start();
    // Stops every camera that moves, frees every lock, says goodbye to the broker; Finished
    // follows once the stops have gone out and the broker has the goodbye (or after 2 s).
    void Shutdown();

    const std::set<int>& Cameras() const { return m_cameras; }

signals:
    void Finished();

private:
    std::chrono::milliseconds Now() const { return std::chrono::milliseconds(m_clock.elapsed()); }

    void BrokerConnected();
    void BrokerLost(const QString& reason);
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    void HandleIntent(const QString& desk, const QByteArray& payload);
    IntentReply Act(const QString& desk, const Intent& intent);
    // Control changed hands: each lock event published, and the camera whose control ended
    // stopped if it moves; desks that lost control are told why.
    void Apply(const std::vector<LockEvent>& events, const QString& by);
    void DeskGone(const QString& desk, const QByteArray& will);
    // The camera's motion ends: its lease goes and it gets its stop.
    void StopCamera(int camera);
    void Deadline();
    void ArmDeadline();
    void StateChanged();
    void PublishState(bool always);
    void Tell(const QString& desk, const SiteNotice& notice);
    void TellOperator(const QString& text);
    void FinishWhenDone();

    SiteSettings m_site;
    SiteTopics m_topics;
    Settings m_settings;
    std::set<int> m_cameras;
    SiteMessages m_messages;
    EventLoopPause m_pause;
    Station m_station;
    MqttClient m_broker;
    ControlLocks m_locks;
    MotionLeases m_leases;
    IntentOrder m_order;
    QElapsedTimer m_clock;
    QTimer m_deadline;
    QTimer m_state_due;
    QTimer m_goodbye_deadline;
    // The desk whose intent is being carried out: the links' messages meanwhile are its.
    QString m_acting_desk;
    std::set<int> m_silent;
    QByteArray m_last_state;
    bool m_online = false;
    bool m_told_unreachable = false;
    bool m_leaving = false;
    bool m_finished = false;
};
