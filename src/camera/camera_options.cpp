#include "camera_options.h"

#include "camera_bus.h"
#include "command_line.h"
#include "format_options.h"
#include "link_options.h"
#include "links/address_list.h"

namespace {

const QString kPty = QStringLiteral("--pty");
const QString kAddresses = QStringLiteral("--addresses");
const QString kReport = QStringLiteral("--report");
const QString kHeadless = QStringLiteral("--headless");
const QString kMute = QStringLiteral("--mute");
const QString kMisbehave = QStringLiteral("--misbehave");

}  // namespace

QString CameraUsage() {
    return QStringLiteral(
        "Usage: talvero-camera (--pty PATH | --serial DEVICE [--baud B] |\n"
        "                       --udp-listen [ADDR:]PORT | --tcp-listen [ADDR:]PORT)\n"
        "                      [--addresses LIST] [--protocol d|p|auto|visca|visca-ip]\n"
        "                      [--pelco-p-base B] [--mute] [--misbehave KIND]...\n"
        "                      [--headless [--report MS]]\n"
        "Virtual Pelco-D, Pelco-P and VISCA cameras, one for each address in LIST (the\n"
        "keypad's syntax, default 1-8), that move as the frames they hear say; VISCA cameras\n"
        "answer each message to whoever sent it, and every camera answers where it points when\n"
        "asked.\n"
        "  --pty PATH        make a pseudo-terminal pair and a link PATH to the device a keypad\n"
        "                    opens (removed at exit)\n"
        "  --serial DEVICE   listen on a real serial port (default 2400 bit/s)\n"
        "  --udp-listen      take UDP datagrams, one frame each, on PORT (of ADDR, or of every\n"
        "                    local address)\n"
        "  --tcp-listen      take TCP connections on PORT (of ADDR, or of every local address);\n"
        "                    what each sends is one byte stream, answered on the connection\n"
        "                    that spoke last (plain VISCA, as --protocol visca reads it)\n"
        "  --protocol        the protocol heard: d, p, or auto (the default: both, as domes\n"
        "                    that detect the protocol do); visca (messages as they are, on a\n"
        "                    line, a connection or in datagrams) or visca-ip (behind the VISCA\n"
        "                    over IP\n"
        "                    header, in datagrams; the camera is address 1)\n"
        "  --pelco-p-base    the Pelco-P wire address of camera 1 (default 0)\n"
        "  --mute            answer nothing, as cameras on a one-way line\n"
        "  --misbehave KIND  misbehave as some real VISCA cameras do (repeatable): late (answer\n"
        "                    1.5 s late), wrong-sequence (answer over IP with the number 0),\n"
        "                    other-port (answer from another UDP port), buffer-full-on-stop or\n"
        "                    not-executable-on-stop (refuse the first stop after a motion and\n"
        "                    turn on), sequence-error (count from 0 after a reset and refuse\n"
        "                    any number but the next), silent (never answer)\n"
        "  --headless        no window: one JSON object per line on standard output, for each\n"
        "                    frame applied and, every MS milliseconds (default 500), for each\n"
        "                    camera whose state changed\n");
}

namespace {

// Cameras that detect the protocol hear both, as "auto" asks.
Protocols ParseHeardProtocols(const QString& name, const QString& value) {
    if (const std::optional<Protocol> protocol = ProtocolNamed(value)) {
        return Protocols::Only(*protocol);
    }
    if (value == QLatin1String("auto")) {
        return Protocols::Both();
    }
    throw UsageError(
        QStringLiteral("%1 takes d, p, auto, visca or visca-ip, not \"%2\"").arg(name, value));
}

}  // namespace

CameraOptions ParseCameraOptions(const QStringList& arguments) {
    CameraOptions options;
    const SplitArguments split =
        SplitCommandLine(arguments,
                         QStringList{kPty, kSerialOption, kBaudOption, kUdpListenOption,
                                     kTcpListenOption, kAddresses, kReport, kMisbehave} +
                             kFormatOptionNames,
                         {kHeadless, kMute});
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    int lines = 0;
    bool baud_given = false;
    bool report_given = false;
    for (const auto& [name, value] : split.options) {
        if (name == kHeadless) {
            options.headless = true;
        } else if (name == kMute) {
            options.mute = true;
        } else if (name == kMisbehave) {
            if (!AddMisbehaviour(options.misbehaviour, value)) {
                throw UsageError(
                    QStringLiteral("%1 takes one of %2, not \"%3\"")
                        .arg(name, MisbehaviourNames().join(QStringLiteral(", ")), value));
            }
        } else if (name == kPty || name == kSerialOption) {
            if (value.isEmpty()) {
                throw UsageError(QStringLiteral("%1 takes a path").arg(name));
            }
            options.line = name == kPty ? CameraOptions::Line::Pty : CameraOptions::Line::Serial;
            options.path = value;
            ++lines;
        } else if (name == kUdpListenOption) {
            const ListenAddress listen = ParseListenAddress(name, value);
            options.udp_address = listen.address;
            options.udp_port = listen.port;
            options.line = CameraOptions::Line::Udp;
            ++lines;
        } else if (name == kTcpListenOption) {
            const ListenAddress listen = ParseListenAddress(name, value);
            options.tcp_address = listen.address;
            options.tcp_port = listen.port;
            options.line = CameraOptions::Line::Tcp;
            ++lines;
        } else if (name == kBaudOption) {
            options.baud_rate = ParseBaudRate(name, value);
            baud_given = true;
        } else if (name == kAddresses) {
            options.addresses = value;
        } else if (name == kProtocolOption) {
            options.protocol.protocols = ParseHeardProtocols(name, value);
        } else if (name == kPelcoPBaseOption) {
            options.protocol.pelco_p_address_base = ParseBoundedInteger(name, value, 0, 255);
        } else if (name == kReport) {
            options.report_ms = ParseBoundedInteger(name, value, 10, 3600000);
            report_given = true;
        }
    }
    if (lines != 1) {
        throw UsageError(
            lines == 0
                ? QStringLiteral("give a line: --pty, --serial, --udp-listen or --tcp-listen")
                : QStringLiteral("give one line only"));
    }
    if (baud_given && options.line != CameraOptions::Line::Serial) {
        throw UsageError(BaudWithoutSerial());
    }
    if (report_given && !options.headless) {
        throw UsageError(QStringLiteral("--report goes with --headless"));
    }
    if (const std::optional<QString> problem = AddressListProblem(options.addresses)) {
        throw UsageError(QStringLiteral("--addresses: %1").arg(*problem));
    }
    if (AddressesInList(options.addresses).empty()) {
        throw UsageError(
            QStringLiteral("--addresses names no camera (1-64): \"%1\"").arg(options.addresses));
    }
    return options;
}
