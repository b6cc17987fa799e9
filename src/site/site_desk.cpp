#include "site_desk.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include "codec/codec_table.h"
#include "intent.h"
#include "log_categories.h"
#include "site_texts.h"

namespace {

constexpr std::chrono::milliseconds kGoodbyeWait{1500};

Protocol ProtocolNamed(const QString& name) {
    for (const Codec* codec : AllCodecs()) {
        if (name == QLatin1String(codec->Name())) {
            return codec->Id();
        }
    }
    return Protocol::PelcoD;
}

}  // namespace

std::map<int, CameraRow> SiteCameraRows(const QJsonObject& state, const Endpoint& site) {
    std::map<int, CameraRow> rows;
    for (const QJsonValue entry : state.value(QStringLiteral("cameras")).toArray()) {
        const QJsonObject camera = entry.toObject();
        const int number = camera.value(QStringLiteral("camera")).toInt();
        if (number < 1 || number > kHighestSiteCamera) {
            continue;
        }
        CameraRow row(ProtocolNamed(camera.value(QStringLiteral("protocol")).toString()),
                      TransportKind::Site, site);
        const QString name = camera.value(QStringLiteral("name")).toString();
        if (!CameraNameProblem(name)) {
            row.name = name;
        }
        // The site asks its cameras where they point, if at all: a desk never talks to one.
        row.poll = false;
        rows.emplace(number, row);
    }
    return rows;
}

SiteDesk::SiteDesk(Station& station, DeskOptions options, QObject* parent)
    : QObject(parent), m_station(station), m_link(std::move(options)), m_transport(m_link) {
    m_station.UseSiteLink(&m_transport);
    m_station.UseSiteCameras(std::map<int, CameraRow>{});
    connect(&m_link, &DeskLink::StateArrived, this, &SiteDesk::StateArrived);
    connect(&m_link, &DeskLink::SiteReachable, this, [this](bool reachable) {
        m_reachable = reachable;
        const QString site = m_link.Options().site;
        qCInfo(SiteLogCategory).noquote()
            << (reachable ? site_text::SiteReachable(site) : site_text::SiteNotReachable(site));
        emit NoticeChanged();
    });
    connect(&m_link, &DeskLink::Notice, this, [this](const SiteNotice& notice) {
        Tell(notice.camera.value_or(m_station.keypad.current_address), {notice.text, notice.by});
    });
    connect(&m_transport, &SiteTransport::Answered, this,
            [this](int camera, const IntentResult& result) {
                if (result.outcome == IntentResult::Outcome::Done) {
                    if (m_notices.erase(camera) > 0) {
                        emit NoticeChanged();
                    }
                    return;
                }
                Tell(camera, {result.reason, result.holder});
            });
    connect(&m_transport, &SiteTransport::HoldEnded, this, [this](int camera, const QString& text) {
        Tell(camera, {text, {}});
        // Ended at the station too: the site refuses or takes the stop, and either way nothing
        // of this desk's moves the camera from here on.
        if (m_station.Ledger().IsMoving(camera)) {
            m_station.SendTo(camera, Drive{});
        }
    });
}

SiteDesk::~SiteDesk() {
    m_station.UseSiteLink(nullptr);
}

void SiteDesk::Start() {
    m_link.Start();
}

void SiteDesk::Leave() {
    if (!m_link.IsConnected()) {
        return;
    }
    // The site's answers to the last intents (the stops) first: a stop cut off by the goodbye
    // would count as not taken, and be told as such, though the broker has it.
    QEventLoop goodbye;
    QTimer::singleShot(kGoodbyeWait, &goodbye, &QEventLoop::quit);
    QTimer answered;
    connect(&answered, &QTimer::timeout, &goodbye, [this, &goodbye] {
        if (m_link.Unanswered() == 0) {
            goodbye.quit();
        }
    });
    answered.start(std::chrono::milliseconds(5));
    if (m_link.Unanswered() > 0) {
        goodbye.exec();
    }
    answered.stop();
    QEventLoop gone;
    connect(&m_link, &DeskLink::Disconnected, &gone, &QEventLoop::quit);
    QTimer::singleShot(kGoodbyeWait, &gone, &QEventLoop::quit);
    m_link.Stop();
    gone.exec();
}

QString SiteDesk::DeviceNotice(int camera) const {
    const QString& site = m_link.Options().site;
    if (m_reachable == false) {
        return site_text::SiteNotReachable(site);
    }
    if (const auto notice = m_notices.find(camera); notice != m_notices.end()) {
        return notice->second.text;
    }
    if (m_state_known && !m_station.Cameras().RouteFor(camera).endpoint.IsSet()) {
        return site_text::NotOnSite(camera, site);
    }
    return {};
}

void SiteDesk::StateArrived(const QJsonObject& state) {
    std::map<int, CameraRow> rows = SiteCameraRows(state, m_transport.SiteEndpoint());
    const bool changed = !m_state_known || rows != m_rows;
    m_state_known = true;
    if (changed) {
        // Only a change of the cameras rebuilds the station's routes: the state is published
        // again whenever a holder or a motion changes.
        m_rows = rows;
        m_station.UseSiteCameras(std::move(rows));
        emit CamerasChanged();
        emit NoticeChanged();
    }
}

void SiteDesk::Tell(int camera, const Said& said) {
    if (said.text.isEmpty()) {
        return;
    }
    qCInfo(SiteLogCategory).noquote() << said.text;
    Said& kept = m_notices[camera];
    // "Camera 5 was taken over by chief" says more than the refusal of the stop that follows
    // it, "Camera 5 is controlled by chief".
    if (!kept.holder.isEmpty() && kept.holder == said.holder) {
        return;
    }
    kept = said;
    emit NoticeChanged();
}
