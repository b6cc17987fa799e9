#include "settings/preset_names.h"

#include <QLoggingCategory>

#include "log_categories.h"

namespace {

const QString kGroup = QStringLiteral("PresetNames");

}  // namespace

void PresetNames::UseStore(SettingsStore* store) {
    m_store = store;
    m_names.clear();
    m_unread.clear();
    if (!store) {
        return;
    }
    for (const auto& [key, name] : store->ReadTexts(kGroup)) {
        const QStringList parts = key.split(QLatin1Char('-'));
        bool camera_ok = false;
        bool preset_ok = false;
        const int camera = parts.size() == 2 ? parts[0].toInt(&camera_ok) : 0;
        const int preset = parts.size() == 2 ? parts[1].toInt(&preset_ok) : 0;
        if (!camera_ok || !preset_ok || camera < 1 || preset < 1 || preset > 255 ||
            name.isEmpty()) {
            qCWarning(SettingsLogCategory, "%s/%s is not a preset's name: left as it is",
                      qPrintable(kGroup), qPrintable(key));
            m_unread.emplace(key, name);
            continue;
        }
        m_names[camera][preset] = name;
    }
}

const std::map<int, QString>& PresetNames::Of(int camera) const {
    static const std::map<int, QString> none;
    const auto found = m_names.find(camera);
    return found == m_names.end() ? none : found->second;
}

StoreFailure PresetNames::Set(int camera, std::map<int, QString> names) {
    std::map<int, std::map<int, QString>> next = m_names;
    if (names.empty()) {
        next.erase(camera);
    } else {
        next[camera] = std::move(names);
    }
    if (m_store) {
        if (StoreFailure failure = m_store->WriteTexts(kGroup, Texts(next))) {
            return failure;
        }
    }
    m_names = std::move(next);
    return std::nullopt;
}

std::map<QString, QString> PresetNames::Texts(
    const std::map<int, std::map<int, QString>>& names) const {
    // Keys that were not read as names stay as the operator left them.
    std::map<QString, QString> texts = m_unread;
    for (const auto& [camera, presets] : names) {
        for (const auto& [preset, name] : presets) {
            texts.emplace(QStringLiteral("%1-%2").arg(camera).arg(preset), name);
        }
    }
    return texts;
}
