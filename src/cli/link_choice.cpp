#include "link_choice.h"

namespace {

quint16 ParsePort(const QString& option, const QString& text) {
    return static_cast<quint16>(ParseBoundedInteger(option, text, 1, 65535));
}

}  // namespace

bool ApplyLinkOption(LinkChoice& choice, const QString& name, const QString& value) {
    Settings& s = choice.settings;
    if (name == kUdpOption) {
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            throw UsageError(QStringLiteral("--udp takes HOST:PORT, not \"%1\"").arg(value));
        }
        const NetworkAddress host = ParseDottedQuad(name, value.left(colon));
        s.IPPort = ParsePort(name, value.mid(colon + 1));
        s.IPAddress.fill(host);
        // Every device address goes to the host given, 0 included: nothing may reach the
        // fallback endpoint, which lies on somebody's LAN.
        s.StringNum.fill(QString());
        s.StringNum[0] = QStringLiteral("0-64");
        choice.udp = true;
    } else if (name == kUdpListenOption) {
        choice.listen = ParseListenAddress(name, value);
        s.IPPort = choice.listen.port;
        choice.udp = true;
    } else if (name == kSerialOption) {
        if (value.isEmpty()) {
            throw UsageError(QStringLiteral("--serial takes a device path"));
        }
        s.ComDevice = value;
    } else if (name == kBaudOption) {
        s.BaudRate = ParseBaudRate(name, value);
        choice.baud_given = true;
        return true;
    } else {
        return false;
    }
    ++choice.links_given;
    return true;
}

void CheckLinkChoice(LinkChoice& choice, const QString& missing_link) {
    if (choice.links_given == 0) {
        throw UsageError(missing_link);
    }
    if (choice.links_given > 1) {
        throw UsageError(QStringLiteral("give one link only"));
    }
    if (choice.baud_given && choice.udp) {
        throw UsageError(BaudWithoutSerial());
    }
    choice.settings.FlagLan = choice.udp ? 1 : 0;
    choice.settings.FlagCom = choice.udp ? 0 : 1;
}

void RouteCameraInFormat(LinkChoice& choice, const FrameFormat& format, int camera) {
    if (format.protocol == Protocol::PelcoD || format.protocol == Protocol::PelcoP) {
        return;
    }
    Settings& s = choice.settings;
    s.CameraRows[camera] =
        choice.udp ? CameraRow(format.protocol, TransportKind::Udp,
                               {InetNtoa(s.IPAddress[0]), static_cast<std::uint16_t>(s.IPPort), {}})
                   : CameraRow(format.protocol, TransportKind::Serial);
}
