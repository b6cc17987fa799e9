#include "settings/on_air_settings.h"

#include <functional>
#include <utility>

namespace {

template <typename Enum>
using Names = std::vector<std::pair<Enum, const char*>>;

const Names<TallySettings::Protocol> kProtocols{{TallySettings::Protocol::Off, "off"},
                                                {TallySettings::Protocol::Tsl5Udp, "tsl5-udp"},
                                                {TallySettings::Protocol::Tsl5Tcp, "tsl5-tcp"},
                                                {TallySettings::Protocol::Tsl3Udp, "tsl3-udp"}};
const Names<TallySettings::Guard> kGuards{{TallySettings::Guard::Off, "off"},
                                          {TallySettings::Guard::Warn, "warn"},
                                          {TallySettings::Guard::Block, "block"}};

template <typename Enum>
QString NameOf(const Names<Enum>& names, Enum value) {
    for (const auto& [each, name] : names) {
        if (each == value) {
            return QLatin1String(name);
        }
    }
    return QLatin1String(names.front().second);
}

template <typename Enum>
std::function<bool(const QString&)> Choice(const Names<Enum>& names, Enum& into) {
    return [&names, &into](const QString& text) {
        for (const auto& [each, name] : names) {
            if (text == QLatin1String(name)) {
                into = each;
                return true;
            }
        }
        return false;
    };
}

std::function<bool(const QString&)> Flag(bool& into) {
    return [&into](const QString& text) {
        if (text != QLatin1String("true") && text != QLatin1String("false")) {
            return false;
        }
        into = text == QLatin1String("true");
        return true;
    };
}

std::function<bool(const QString&)> Number(int& into, int lowest, int highest) {
    return [&into, lowest, highest](const QString& text) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (!ok || number < lowest || number > highest) {
            return false;
        }
        into = number;
        return true;
    };
}

QString FlagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Reads one value of the group: a missing one leaves the default, one that does not read is
// reset to it.
void Read(const std::map<QString, QString>& texts, const QString& group, const char* name,
          const QString& default_text, const std::function<bool(const QString&)>& take,
          std::vector<ResetValue>& reset) {
    const auto found = texts.find(QLatin1String(name));
    if (found != texts.end() && !take(found->second.trimmed().toLower())) {
        reset.push_back({group + QLatin1Char('/') + QLatin1String(name), default_text});
    }
}

}  // namespace

TallySettings ReadTallySettings(const std::map<QString, QString>& texts,
                                std::vector<ResetValue>& reset) {
    const std::map<QString, QString> written = TallySettingsTexts(TallySettings{});
    TallySettings settings;
    int port = settings.port;
    const auto read = [&](const char* name, const std::function<bool(const QString&)>& take) {
        Read(texts, kTallyGroup, name, written.at(QLatin1String(name)), take, reset);
    };
    read("Protocol", Choice(kProtocols, settings.protocol));
    read("Port", Number(port, 1, 65535));
    read("Guard", Choice(kGuards, settings.guard));
    read("FollowPreview", Flag(settings.follow_preview));
    settings.port = static_cast<std::uint16_t>(port);
    return settings;
}

SpeedSettings ReadSpeedSettings(const std::map<QString, QString>& texts,
                                std::vector<ResetValue>& reset) {
    const std::map<QString, QString> written = SpeedSettingsTexts(SpeedSettings{});
    SpeedSettings settings;
    const auto read = [&](const char* name, const std::function<bool(const QString&)>& take) {
        Read(texts, kSpeedsGroup, name, written.at(QLatin1String(name)), take, reset);
    };
    read("Ramp", Number(settings.ramp_ms, 0, SpeedSettings::kLongestRampMs));
    read("HardStop", Flag(settings.hard_stop));
    read("ZoomSpeed", Number(settings.zoom_speed, 0, 100));
    read("FocusSpeed", Number(settings.focus_speed, 0, 100));
    return settings;
}

std::map<QString, QString> TallySettingsTexts(const TallySettings& settings) {
    return {{QStringLiteral("Protocol"), NameOf(kProtocols, settings.protocol)},
            {QStringLiteral("Port"), QString::number(settings.port)},
            {QStringLiteral("Guard"), NameOf(kGuards, settings.guard)},
            {QStringLiteral("FollowPreview"), FlagText(settings.follow_preview)}};
}

std::map<QString, QString> SpeedSettingsTexts(const SpeedSettings& settings) {
    return {{QStringLiteral("Ramp"), QString::number(settings.ramp_ms)},
            {QStringLiteral("HardStop"), FlagText(settings.hard_stop)},
            {QStringLiteral("ZoomSpeed"), QString::number(settings.zoom_speed)},
            {QStringLiteral("FocusSpeed"), QString::number(settings.focus_speed)}};
}
