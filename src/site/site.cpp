#include "site.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "log_categories.h"
#include "site_state.h"
#include "site_texts.h"

namespace {

// The broker delivers every stop, reply and change of control at least once; renewals of a
// press go without that guarantee (the next one follows a third of a lease later).
constexpr int kSure = 1;
// The longest a goodbye waits for the stops to leave and the broker to take it.
constexpr std::chrono::milliseconds kGoodbyeWait{2000};

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray StatusJson(const QString& site, bool online) {
    return Compact({{QStringLiteral("site"), site}, {QStringLiteral("online"), online}});
}

MqttOptions BrokerOptions(const SiteSettings& site, const SiteTopics& topics) {
    MqttOptions options;
    static_cast<BrokerLogin&>(options) = site;
    options.client_id = QStringLiteral("talvero-site-%1").arg(site.name);
    options.will = MqttWill{topics.Status(), StatusJson(site.name, false), kSure, true};
    return options;
}

// While an intent is carried out, messages from the links are its desk's.
class ActingDesk {
public:
    ActingDesk(QString& acting, const QString& desk) : m_acting(acting) { m_acting = desk; }
    ~ActingDesk() { m_acting.clear(); }
    ActingDesk(const ActingDesk&) = delete;
    ActingDesk& operator=(const ActingDesk&) = delete;

private:
    QString& m_acting;
};

IntentReply Refused(const QString& reason, const QString& holder = {}) {
    IntentReply reply;
    reply.reason = reason;
    reply.holder = holder;
    return reply;
}

IntentReply Done() {
    IntentReply reply;
    reply.done = true;
    return reply;
}

}  // namespace

Site::Site(SiteSettings site, const Settings& settings, QObject* parent)
    : QObject(parent),
      m_site(std::move(site)),
      m_topics(m_site.name),
      m_settings(settings),
      m_cameras(SiteCameras(settings, m_site.cameras)),
      m_messages([this](const QString& text) { TellOperator(text); }),
      m_station(m_messages, m_pause),
      m_broker(BrokerOptions(m_site, m_topics)),
      m_locks(m_site.idle_release) {
    m_clock.start();
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &Site::Deadline);
    m_state_due.setSingleShot(true);
    connect(&m_state_due, &QTimer::timeout, this, [this] { PublishState(false); });
    m_goodbye_deadline.setSingleShot(true);
    connect(&m_goodbye_deadline, &QTimer::timeout, this, [this] {
        if (!m_finished) {
            m_finished = true;
            qCWarning(SiteLogCategory) << "ending before every stop went out or the broker took "
                                          "the goodbye";
            emit Finished();
        }
    });
    connect(&m_broker, &MqttClient::Connected, this, &Site::BrokerConnected);
    connect(&m_broker, &MqttClient::Disconnected, this, &Site::BrokerLost);
    connect(&m_broker, &MqttClient::MessageArrived, this, &Site::MessageArrived);
}

Site::~Site() {
    m_station.StopEveryCamera();
}

void Site::Start() {
    m_station.UseSettings(m_settings);
    m_station.PaceCameraAnswers();
    m_station.OpenLinks();
    m_station.TellChanges([this](const StationChange& change) {
        if (change.kind == StationChange::Kind::CameraSilent) {
            m_silent.insert(change.camera);
        } else if (change.kind == StationChange::Kind::CameraAnswers) {
            m_silent.erase(change.camera);
        }
        StateChanged();
    });
    m_station.WatchWire([this](const WireEvent&) { StateChanged(); });
    // A site that died may have left cameras moving: its record says which, and each gets its
    // stop before any intent is taken. The others are left as they are (a tour, a preset on
    // its way).
    const QString record = SiteMotionRecordPath(m_site);
    if (!QDir().mkpath(m_site.state_folder)) {
        qCWarning(SiteLogCategory).noquote()
            << "the state folder" << m_site.state_folder
            << "cannot be made: should this site die, its next start will not know which "
               "cameras it left moving";
    }
    const std::size_t left_moving = MotionRecord::Read(record).size();
    m_station.RecordMotionIn(record);
    qCInfo(SiteLogCategory).noquote()
        << "site" << m_site.name << "owns" << m_cameras.size() << "camera(s);" << left_moving
        << "left moving by its last run, each sent a stop; broker" << BrokerUrlText(m_site.broker);
    m_broker.Subscribe(m_topics.EveryIntent(), kSure);
    m_broker.Subscribe(m_topics.EveryDeskStatus(), kSure);
    m_broker.Start();
}

void Site::Shutdown() {
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    qCInfo(SiteLogCategory).noquote() << "site" << m_site.name << "ending: every camera stopped";
    m_leases.ForgetAll();
    m_station.StopEveryCamera();
    Apply(m_locks.FreeAll(), {});
    PublishState(true);
    m_broker.Publish(m_topics.Status(), StatusJson(m_site.name, false), kSure, true);
    m_goodbye_deadline.start(kGoodbyeWait);
    if (m_broker.IsConnected()) {
        connect(&m_broker, &MqttClient::Disconnected, this, &Site::FinishWhenDone);
        m_broker.Disconnect();
    } else {
        m_broker.Disconnect();
        QTimer::singleShot(0, this, &Site::FinishWhenDone);
    }
}

void Site::FinishWhenDone() {
    if (m_finished) {
        return;
    }
    if (!m_station.Ledger().Moving().empty()) {
        // A stop still waits on its link (a camera answering the message before it).
        QTimer::singleShot(std::chrono::milliseconds(10), this, &Site::FinishWhenDone);
        return;
    }
    m_finished = true;
    m_goodbye_deadline.stop();
    emit Finished();
}

void Site::BrokerConnected() {
    m_online = true;
    m_told_unreachable = false;
    qCInfo(SiteLogCategory).noquote() << "broker" << BrokerUrlText(m_site.broker) << "connected";
    m_broker.Publish(m_topics.Status(), StatusJson(m_site.name, true), kSure, true);
    PublishState(true);
}

void Site::BrokerLost(const QString& reason) {
    if (m_leaving) {
        return;
    }
    if (!m_online) {
        if (!m_told_unreachable) {
            qCWarning(SiteLogCategory).noquote()
                << "broker" << BrokerUrlText(m_site.broker) << "not reachable:" << reason;
            m_told_unreachable = true;
        }
        return;
    }
    m_online = false;
    // No desk can renew or release anything now: nothing may go on moving on its word.
    m_leases.ForgetAll();
    m_station.StopEveryCamera();
    Apply(m_locks.FreeAll(), {});
    ArmDeadline();
    qCWarning(SiteLogCategory).noquote()
        << site_text::SiteLostBroker(m_site.name) << "(" << reason << ")";
}

void Site::MessageArrived(const QString& topic, const QByteArray& payload, bool retained) {
    // A retained intent is one from the past: it never moves a camera.
    if (retained || m_leaving) {
        return;
    }
    const std::optional<SiteTopics::DeskTopic> desk = m_topics.DeskTopicOf(topic);
    if (!desk) {
        return;
    }
    if (desk->kind == QLatin1String("intent")) {
        HandleIntent(desk->desk, payload);
    } else if (desk->kind == QLatin1String("status")) {
        DeskGone(desk->desk, payload);
    }
    ArmDeadline();
}

void Site::HandleIntent(const QString& desk, const QByteArray& payload) {
    const ParsedIntent parsed = ParseIntent(payload);
    IntentReply reply;
    if (const QString* problem = std::get_if<QString>(&parsed.intent)) {
        qCWarning(SiteLogCategory).noquote() << "desk" << desk << "sent no intent:" << *problem;
        if (parsed.stamp.session.isEmpty()) {
            return;
        }
        reply = Refused(*problem);
    } else {
        if (!m_order.Accept(desk, parsed.stamp, Now())) {
            return;
        }
        const Intent& intent = std::get<Intent>(parsed.intent);
        ActingDesk acting(m_acting_desk, desk);
        reply = Act(desk, intent);
        if (intent.renewal && reply.done) {
            return;
        }
    }
    reply.stamp = parsed.stamp;
    m_broker.Publish(m_topics.Reply(desk), ReplyJson(reply), kSure);
}

IntentReply Site::Act(const QString& desk, const Intent& intent) {
    const DeskRights rights = m_site.desks.RightsOf(desk);
    const std::chrono::milliseconds now = Now();
    if (!intent.camera) {
        // A stop for every camera of the desk: the one it holds.
        if (const std::optional<int> camera = m_locks.CameraOf(desk)) {
            m_locks.Claim(*camera, desk, rights, now);
            StopCamera(*camera);
        }
        return Done();
    }
    const int camera = *intent.camera;
    if (!m_cameras.contains(camera)) {
        return Refused(site_text::NotOnSite(camera, m_site.name));
    }
    if (intent.kind == Intent::Kind::Free) {
        const LockResult freed = m_locks.Free(camera, desk, rights, now);
        if (!freed.granted) {
            return Refused(site_text::ControlledBy(camera, freed.holder), freed.holder);
        }
        Apply(freed.events, desk);
        return Done();
    }
    const LockResult claim = m_locks.Claim(camera, desk, rights, now);
    if (!claim.granted) {
        return Refused(site_text::ControlledBy(camera, claim.holder), claim.holder);
    }
    Apply(claim.events, desk);
    switch (intent.kind) {
        case Intent::Kind::Press: {
            const MotionLeases::Lease* lease = m_leases.LeaseOf(camera);
            // A renewal moves the lease on and sends nothing, as a key held down sends its
            // motion once; unless the camera stopped meanwhile.
            const bool held = lease != nullptr && lease->desk == desk &&
                              lease->drive == intent.drive && m_station.Ledger().IsMoving(camera);
            m_leases.Hold(camera, desk, intent.drive, now + intent.hold);
            if (!held) {
                m_station.SendTo(camera, intent.drive);
            }
            break;
        }
        case Intent::Kind::Release:
            if (m_leases.Forget(camera) || m_station.Ledger().IsMoving(camera)) {
                StopCamera(camera);
            }
            break;
        case Intent::Kind::Stop:
            StopCamera(camera);
            break;
        case Intent::Kind::Command:
            m_station.SendTo(camera, intent.command);
            break;
        case Intent::Kind::Take:
        case Intent::Kind::Free:
            break;
    }
    StateChanged();
    return Done();
}

void Site::Apply(const std::vector<LockEvent>& events, const QString& by) {
    for (const LockEvent& event : events) {
        if (event.change != LockChange::Claimed) {
            // Control of the camera ended for its holder: its motion ends first, before the
            // next holder's goes out.
            if (m_leases.LeaseOf(event.camera) != nullptr ||
                m_station.Ledger().IsMoving(event.camera)) {
                StopCamera(event.camera);
            }
        }
        m_broker.Publish(m_topics.Lock(), Compact(LockEventJson(event)), kSure);
        qCInfo(SiteLogCategory).noquote()
            << "camera" << event.camera << LockChangeName(event.change) << "holder"
            << (event.holder.isEmpty() ? QStringLiteral("none") : event.holder) << "previous"
            << (event.previous.isEmpty() ? QStringLiteral("none") : event.previous);
        switch (event.change) {
            case LockChange::TakenOver:
                Tell(event.previous, {QStringLiteral("taken"), event.camera, event.holder,
                                      site_text::TakenOverBy(event.camera, event.holder)});
                break;
            case LockChange::FreedIdle:
                Tell(event.previous, {QStringLiteral("idle"),
                                      event.camera,
                                      {},
                                      site_text::FreedIdle(event.camera, m_locks.IdleRelease())});
                break;
            case LockChange::FreedByAdmin:
                Tell(event.previous, {QStringLiteral("admin"), event.camera, by,
                                      site_text::FreedByAdmin(event.camera, by)});
                break;
            default:
                break;
        }
    }
    if (!events.empty()) {
        StateChanged();
    }
}

void Site::DeskGone(const QString& desk, const QByteArray& will) {
    const QJsonObject status = QJsonDocument::fromJson(will).object();
    if (status.value(QStringLiteral("online")).toBool(true)) {
        return;
    }
    qCInfo(SiteLogCategory).noquote() << "desk" << desk << "gone";
    m_order.Forget(desk, status.value(QStringLiteral("session")).toString());
    Apply(m_locks.DeskGone(desk), {});
}

void Site::StopCamera(int camera) {
    m_leases.Forget(camera);
    m_station.SendTo(camera, Drive{});
    StateChanged();
}

void Site::Deadline() {
    const std::chrono::milliseconds now = Now();
    for (const int camera : m_leases.Lapsed(now)) {
        const ControlLocks::Lock* lock = m_locks.LockOf(camera);
        m_station.SendTo(camera, Drive{});
        qCInfo(SiteLogCategory).noquote() << site_text::LeaseLapsed(camera);
        if (lock != nullptr) {
            Tell(lock->holder,
                 {QStringLiteral("lease"), camera, {}, site_text::LeaseLapsed(camera)});
        }
        StateChanged();
    }
    Apply(m_locks.FreeIdle(now), {});
    ArmDeadline();
}

void Site::ArmDeadline() {
    std::optional<std::chrono::milliseconds> next = m_leases.NextLapse();
    if (const std::optional<std::chrono::milliseconds> idle = m_locks.NextIdle()) {
        next = next ? std::min(*next, *idle) : *idle;
    }
    if (!next) {
        m_deadline.stop();
        return;
    }
    m_deadline.start(std::max(std::chrono::milliseconds(0), *next - Now()));
}

void Site::StateChanged() {
    if (!m_state_due.isActive()) {
        m_state_due.start(0);
    }
}

void Site::PublishState(bool always) {
    const QByteArray state = Compact(
        SiteStateJson(m_site.name, m_cameras, m_settings, m_station.Ledger(), m_locks, m_silent));
    if (!always && state == m_last_state) {
        return;
    }
    if (m_broker.Publish(m_topics.State(), state, kSure, true)) {
        m_last_state = state;
    }
}

void Site::Tell(const QString& desk, const SiteNotice& notice) {
    if (!desk.isEmpty()) {
        m_broker.Publish(m_topics.Reply(desk), NoticeJson(notice), kSure);
    }
}

void Site::TellOperator(const QString& text) {
    const SiteNotice notice{QStringLiteral("message"), std::nullopt, {}, text};
    if (!m_acting_desk.isEmpty()) {
        Tell(m_acting_desk, notice);
    } else {
        m_broker.Publish(m_topics.Notice(), NoticeJson(notice), kSure);
    }
}
