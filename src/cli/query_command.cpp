#include "query_command.h"

#include <chrono>
#include <functional>

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "codec/codec_table.h"
#include "command_line.h"
#include "format_options.h"
#include "frame_commands.h"
#include "link_choice.h"
#include "links/serial_link.h"
#include "operator_messages.h"
#include "position/position_text.h"
#include "position_asker.h"
#include "reception/frame_assembly.h"
#include "wire/wire_event.h"

namespace {

const QString kAddress = QStringLiteral("--address");
const QString kTimeout = QStringLiteral("--timeout");
constexpr double kDefaultTimeoutSeconds = 2.0;
constexpr double kLongestTimeoutSeconds = 86400.0;

struct QueryOptions {
    LinkChoice choice;
    FrameFormat format;
    int camera = 0;
    double timeout_seconds = kDefaultTimeoutSeconds;
};

// Seconds, fractions allowed ("0.3"): a wait shorter than a millisecond could not be kept.
double ParseSeconds(const QString& option, const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || seconds < 0.001 || seconds > kLongestTimeoutSeconds) {
        throw UsageError(QStringLiteral("%1 takes seconds from 0.001 to %2, not \"%3\"")
                             .arg(option)
                             .arg(kLongestTimeoutSeconds)
                             .arg(text));
    }
    return seconds;
}

QueryOptions ParseQueryOptions(const QStringList& arguments) {
    const SplitArguments split = SplitCommandLine(
        arguments, QStringList{kUdpOption, kSerialOption, kBaudOption, kAddress, kTimeout} +
                       kFormatOptionNames);
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    QueryOptions options;
    bool address_given = false;
    for (const auto& [name, value] : split.options) {
        if (name == kAddress) {
            FrameOptions frame_options;
            ApplyFrameOption(frame_options, name, value);
            options.camera = frame_options.address;
            address_given = true;
        } else if (name == kTimeout) {
            options.timeout_seconds = ParseSeconds(name, value);
        } else if (!ApplyFormatOption(options.format, name, value)) {
            ApplyLinkOption(options.choice, name, value);
        }
    }
    CheckLinkChoice(options.choice,
                    QStringLiteral("query needs --udp HOST:PORT or --serial DEVICE"));
    if (!address_given) {
        throw UsageError(QStringLiteral("query needs --address N"));
    }
    CheckWireAddress(options.format, options.camera);
    if (CodecFor(options.format.protocol).PositionQueries(0).empty()) {
        throw UsageError(QStringLiteral("%1 cameras cannot be asked where they point")
                             .arg(QLatin1String(CodecFor(options.format.protocol).Name())));
    }
    UseFormat(options.choice.settings, options.format);
    // A VISCA camera gets a row of its own, so that the serial link frames its answers.
    RouteCameraInFormat(options.choice, options.format, options.camera);
    return options;
}

// One run: the asker on a link, each query given its share of the time-out, so that a camera
// that lacks one answer is still asked the rest and the whole never takes longer.
class QueryRun {
public:
    QueryRun(const QueryOptions& options, std::function<bool(const WireFrame&)> send)
        : m_options(options),
          m_asker(CodecFor(options.format.protocol),
                  CodecFor(options.format.protocol)
                      .WireAddress(options.camera, options.format.pelco_p_address_base),
                  options.format, [this, send = std::move(send)](const WireFrame& frame) {
                      m_query_wait.start();
                      return send(frame);
                  }) {
        const auto share = std::chrono::duration<double>(options.timeout_seconds) /
                           static_cast<double>(m_asker.QueryCount());
        m_query_wait.setSingleShot(true);
        m_query_wait.setInterval(std::chrono::ceil<std::chrono::milliseconds>(share));
        QObject::connect(&m_query_wait, &QTimer::timeout,
                         [this] { Went(m_asker.GiveUpOnQuery()); });
    }

    // Bytes the camera side sent back.
    void Heard(std::span<const std::uint8_t> bytes) { Went(m_asker.Heard(bytes)); }

    // Asks, waits for the answers, and prints what they told; the exit code.
    int Run(QTextStream& out, QTextStream& err, const QString& link_name) {
        if (!m_asker.Start()) {
            m_refused = true;
        } else {
            m_loop.exec();
        }
        m_query_wait.stop();
        if (m_refused) {
            err << "talvero-cli: " << link_name << " did not take the query" << Qt::endl;
            return 1;
        }
        if (!m_asker.AnyAnswer()) {
            err << "talvero-cli: no answer from camera " << m_options.camera << " within "
                << QString::number(m_options.timeout_seconds) << " s" << Qt::endl;
            return 1;
        }
        out << PositionWords(m_asker.Position()) << Qt::endl;
        return 0;
    }

private:
    void Went(bool sent) {
        m_refused = m_refused || !sent;
        if (m_refused || m_asker.Done()) {
            m_loop.quit();
        }
    }

    const QueryOptions& m_options;
    QTimer m_query_wait;
    QEventLoop m_loop;
    bool m_refused = false;
    PositionAsker m_asker;
};

int QueryOverUdp(const QueryOptions& options, QTextStream& out, QTextStream& err) {
    const Settings& settings = options.choice.settings;
    const QHostAddress host(ToHostOrder(settings.IPAddress[0]));
    const quint16 port = settings.IPPort;
    // Answers come back to the socket that asked, from the camera's own address and port.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0)) {
        err << "talvero-cli: cannot open a UDP socket: " << socket.errorString() << Qt::endl;
        return 1;
    }
    QueryRun run(options, [&](const WireFrame& frame) {
        const std::span<const std::uint8_t> bytes = frame.Bytes();
        const QByteArray datagram(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size()));
        return socket.writeDatagram(datagram, host, port) == datagram.size();
    });
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (datagram.senderAddress().toIPv4Address() != host.toIPv4Address() ||
                datagram.senderPort() != port) {
                continue;
            }
            const QByteArray& data = datagram.data();
            run.Heard(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                static_cast<std::size_t>(data.size())));
        }
    });
    return run.Run(out, err, UdpLinkName(host.toString(), port));
}

// Takes the frames off the serial link's buffer as they arrive, as the keypad's window does.
class SerialAnswers final : public FrameHandOver {
public:
    SerialAnswers(SerialLink& link, Protocol protocol) : m_link(link), m_protocol(protocol) {}
    std::function<void(std::span<const std::uint8_t>)> heard;

    void SerialFramesArrived() override {
        while (const std::optional<WireFrame> frame =
                   TakeSynchronisedFrame(m_link.Buffer(), Protocols::Only(m_protocol))) {
            heard(frame->Bytes());
        }
    }
    void NetFramesArrived() override {}

private:
    SerialLink& m_link;
    Protocol m_protocol;
};

int QueryOverSerial(const QueryOptions& options, QTextStream& out, QTextStream& err) {
    ThreadSleepPause pause;
    SerialLink link(options.choice.settings, pause);
    if (!link.OpenSerialPort()) {
        err << "talvero-cli: " << MessageTextWithReason(Message::PortCannotOpen, link.OpenFailure())
            << Qt::endl;
        return 1;
    }
    QueryRun run(options, [&link](const WireFrame& frame) {
        OutgoingMessage message;
        message.camera = 0;
        message.payload = frame;
        return link.Send(message).taken != Transport::Taken::Refused;
    });
    SerialAnswers answers(link, options.format.protocol);
    answers.heard = [&run](std::span<const std::uint8_t> bytes) { run.Heard(bytes); };
    link.SetHandOver(&answers);
    link.StartSerialReader();
    const int result = run.Run(out, err, link.Name());
    link.SetHandOver(nullptr);
    return result;
}

}  // namespace

int RunQuery(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QueryOptions options = ParseQueryOptions(arguments);
    return options.choice.udp ? QueryOverUdp(options, out, err)
                              : QueryOverSerial(options, out, err);
}
