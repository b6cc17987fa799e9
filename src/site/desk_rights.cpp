#include "desk_rights.h"

#include <QRegularExpression>
#include <QStringList>

std::variant<DeskRights, QString> ParseDeskRights(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QStringLiteral("a priority 1 to 9 is missing");
    }
    DeskRights rights;
    bool whole = false;
    const int priority = words.first().toInt(&whole);
    if (!whole || priority < kHighestPriority || priority > kLowestPriority) {
        return QStringLiteral("\"%1\" is not a priority 1 to 9").arg(words.first());
    }
    rights.priority = priority;
    for (const QString& word : words.mid(1)) {
        bool& flag = word == QLatin1String("exclusive") ? rights.exclusive : rights.admin;
        if ((word != QLatin1String("exclusive") && word != QLatin1String("admin")) || flag) {
            return QStringLiteral("\"%1\": after the priority only exclusive and admin, once each")
                .arg(word);
        }
        flag = true;
    }
    return rights;
}

DeskRights DeskTable::RightsOf(const QString& desk) const {
    const auto found = m_rows.find(desk);
    return found != m_rows.end() ? found->second : DeskRights{};
}
