/*
 * Takes a desk's topic apart into desk and kind, and checks that a name can serve as one topic
 * level.
 */
#include "site_topics.h"

#include <QStringList>

std::optional<SiteTopics::DeskTopic> SiteTopics::DeskTopicOf(const QString& topic) const {
    const QString prefix = Base() + QStringLiteral("desk/");
    if (!topic.startsWith(prefix)) {
        return std::nullopt;
    }
    const QStringList levels = topic.mid(prefix.size()).split(QLatin1Char('/'));
    // For site "hall", "talvero/hall/desk/alpha/intent" gives "alpha" and "intent". The kind is
    // not checked, so the caller must compare it.
    if (levels.size() != 2 || levels[0].isEmpty()) {
        return std::nullopt;
    }
    return DeskTopic{levels[0], levels[1]};
}

std::optional<QString> TopicNameProblem(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("the name is empty");
    }
    for (const QChar c : name) {
        // A "/" would add a level, and MQTT reads "+" and "#" as wildcards.
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') ||
            c.category() == QChar::Other_Control) {
            return QStringLiteral("\"%1\" may not hold \"/\", \"+\", \"#\" or control characters")
                .arg(name);
        }
    }
    if (name.startsWith(QLatin1Char('$'))) {
        return QStringLiteral("\"%1\" may not start with \"$\"").arg(name);
    }
    return std::nullopt;
}
