#pragma once

#include <optional>

#include <QString>

// Every topic of a site, all under talvero/SITE/:
//   status              retained; {"site":S,"online":true}, and the site's last will
//                       {"site":S,"online":false}
//   state               retained; the cameras, their holders and motion (site_state.h)
//   lock                each change of a camera's holder (control_locks.h)
//   notice              what the site tells every desk
//   desk/DESK/intent    what a desk asks (intent.h); only DESK may publish here
//   desk/DESK/status    a desk's last will {"online":false,"session":...}
//   desk/DESK/reply     the site's answers and notices to that desk alone
// DESK is the broker user name the desk logs in with, or its name on a broker without users.
struct SiteTopics {
    explicit SiteTopics(QString site) : site(std::move(site)) {}

    QString Status() const { return Base() + QStringLiteral("status"); }
    QString State() const { return Base() + QStringLiteral("state"); }
    QString Lock() const { return Base() + QStringLiteral("lock"); }
    QString Notice() const { return Base() + QStringLiteral("notice"); }
    QString Intent(const QString& desk) const { return Desk(desk) + QStringLiteral("intent"); }
    QString DeskStatus(const QString& desk) const { return Desk(desk) + QStringLiteral("status"); }
    QString Reply(const QString& desk) const { return Desk(desk) + QStringLiteral("reply"); }
    // What the site subscribes to: every desk's intents and wills.
    QString EveryIntent() const { return Intent(QStringLiteral("+")); }
    QString EveryDeskStatus() const { return DeskStatus(QStringLiteral("+")); }

    // A topic of one desk: the desk and the last level ("intent", "status").
    struct DeskTopic {
        QString desk;
        QString kind;
    };
    std::optional<DeskTopic> DeskTopicOf(const QString& topic) const;

    QString site;

private:
    QString Base() const { return QStringLiteral("talvero/%1/").arg(site); }
    QString Desk(const QString& desk) const {
        return Base() + QStringLiteral("desk/%1/").arg(desk);
    }
};

// Why a name cannot be one level of a topic (a site's or a desk's): empty, or with "/", "+",
// "#" or a control character in it; nothing when it can.
std::optional<QString> TopicNameProblem(const QString& name);
