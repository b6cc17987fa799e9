#include "link_commands.h"

#include <optional>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "command_line.h"
#include "datagram_receiver.h"
#include "format_options.h"
#include "frame_commands.h"
#include "link_choice.h"
#include "link_options.h"
#include "station.h"
#include "wire/frame_description.h"
#include "wire/wire_line.h"

namespace {

const QString kCount = QStringLiteral("--count");
const QString kTimeout = QStringLiteral("--timeout");
const QString kVerbose = QStringLiteral("--verbose");
const QString kReconnect = QStringLiteral("--reconnect");

// The link's messages go to stderr; any of them makes the run fail.
class PrintedMessages final : public OperatorMessages {
public:
    explicit PrintedMessages(QTextStream& err) : m_err(err) {}
    void Show(Message message, const QString& argument = {}, QObject* = nullptr) override {
        m_err << "talvero-cli: " << MessageText(message, argument) << Qt::endl;
        m_any = true;
    }
    void ShowWithReason(Message message, const QString& reason, QObject* = nullptr) override {
        m_err << "talvero-cli: " << MessageText(message);
        if (!reason.isEmpty()) {
            m_err << ": " << reason;
        }
        m_err << Qt::endl;
        m_any = true;
    }
    bool Any() const { return m_any; }

private:
    QTextStream& m_err;
    bool m_any = false;
};

// --verbose: every frame on the wire and every note about the link, one line each on stderr, as
// the wire log writes them.
void PrintWire(Station& station, QTextStream& err) {
    station.WatchWire([&err](const WireEvent& event) { err << WireLine(event) << Qt::endl; });
}

// The settings the options gave, with the endpoint table built and the network pointed at it.
void Configure(Station& station, const Settings& settings) {
    station.UseSettings(settings);
}

// What the monitor was asked to do.
struct MonitorOptions {
    LinkChoice choice;
    FrameFormat format;
    std::optional<int> count;
    std::optional<int> timeout_seconds;
    bool verbose = false;
    bool reconnect = false;
};

MonitorOptions ParseMonitorOptions(const QStringList& arguments) {
    const SplitArguments split = SplitCommandLine(
        arguments,
        QStringList{kUdpListenOption, kSerialOption, kBaudOption, kCount, kTimeout} +
            kFormatOptionNames,
        {kVerbose, kReconnect});
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    MonitorOptions options;
    for (const auto& [name, value] : split.options) {
        if (ApplyFormatOption(options.format, name, value)) {
            continue;
        }
        if (name == kVerbose) {
            options.verbose = true;
        } else if (name == kReconnect) {
            options.reconnect = true;
        } else if (name == kCount) {
            options.count = ParseBoundedInteger(name, value, 1, 1000000000);
        } else if (name == kTimeout) {
            options.timeout_seconds = ParseBoundedInteger(name, value, 1, 86400);
        } else {
            ApplyLinkOption(options.choice, name, value);
        }
    }
    CheckLinkChoice(options.choice,
                    QStringLiteral("monitor needs --udp-listen [ADDR:]PORT or --serial DEVICE"));
    if (options.reconnect && options.choice.udp) {
        throw UsageError(QStringLiteral("--reconnect goes with --serial"));
    }
    UseFormat(options.choice.settings, options.format);
    return options;
}

// One run of the monitor: prints the frames heard until the count or the time-out.
class MonitorRun {
public:
    MonitorRun(const MonitorOptions& options, QTextStream& out, QTextStream& err)
        : m_options(options), m_out(out), m_err(err) {}

    QEventLoop& Loop() { return m_loop; }
    bool CountReached() const { return m_options.count && m_printed >= *m_options.count; }

    void PrintFrame(const WireFrame& frame) {
        if (CountReached()) {
            return;
        }
        m_out << FrameReport(frame, m_options.format.pelco_p_address_base) << Qt::endl;
        ++m_printed;
        if (CountReached()) {
            m_loop.quit();
        }
    }

    // Runs until the count is reached, the time runs out or something quits the loop; 1 when
    // fewer frames than counted arrived.
    int Run() {
        if (m_options.timeout_seconds) {
            QTimer::singleShot(*m_options.timeout_seconds * 1000, &m_loop, [this] {
                m_timed_out = true;
                m_loop.quit();
            });
        }
        m_loop.exec();
        const bool short_of_count = m_options.count && !CountReached();
        if (short_of_count && m_timed_out) {
            m_err << "talvero-cli: time-out after " << *m_options.timeout_seconds
                  << " s: " << m_printed << " of " << *m_options.count << " frame(s) received"
                  << Qt::endl;
        }
        return short_of_count ? 1 : 0;
    }

private:
    const MonitorOptions& m_options;
    QTextStream& m_out;
    QTextStream& m_err;
    QEventLoop m_loop;
    int m_printed = 0;
    bool m_timed_out = false;
};

int MonitorUdp(const MonitorOptions& options, MonitorRun& run, QTextStream& err) {
    // The monitor listens on the address given, which the keypad's network link (bound to
    // every local address) cannot do; its datagrams are framed as the link frames them.
    const FrameFormat& format = options.format;
    DatagramReceiver receiver(format.protocol, format.pelco_p_address_base,
                              [&](const WireEvent& event) {
                                  if (options.verbose && !run.CountReached()) {
                                      err << WireLine(event) << Qt::endl;
                                  }
                                  run.PrintFrame(event.frame);
                              });
    const QString error =
        receiver.Listen(options.choice.listen.address, options.choice.listen.port);
    if (!error.isEmpty()) {
        err << "talvero-cli: " << error << Qt::endl;
        return 1;
    }
    return run.Run();
}

int MonitorSerial(const MonitorOptions& options, MonitorRun& run, QTextStream& err) {
    PrintedMessages messages(err);
    ThreadSleepPause pause;
    Station station(messages, pause);
    Configure(station, options.choice.settings);
    if (options.verbose) {
        PrintWire(station, err);
    }
    station.WatchReceivedFrames([&run](const WireFrame& frame) { run.PrintFrame(frame); });
    station.AttachWindow({});
    // A device that goes away (an adapter unplugged) ends the run: nothing more can arrive.
    bool device_lost = false;
    station.WatchWire([&](const WireEvent& event) {
        if (options.reconnect && event.note_kind == NoteKind::SerialDeviceBack) {
            // The station has said it went away; the link reopens it by itself. Its return is
            // told here, so that a log of the run shows both.
            err << "talvero-cli: " << event.note << Qt::endl;
        } else if (!options.reconnect && event.note_kind == NoteKind::SerialDeviceLost) {
            device_lost = true;
            run.Loop().quit();
        }
    });
    station.OpenLinks();
    if (messages.Any()) {
        return 1;
    }
    const int result = run.Run();
    return device_lost ? 1 : result;
}

}  // namespace

int RunSend(const QStringList& arguments, QTextStream& /*out*/, QTextStream& err) {
    QStringList options = kFrameOptionNames + kFormatOptionNames;
    options << kUdpOption << kSerialOption << kBaudOption;
    const SplitArguments split = SplitCommandLine(arguments, options, {kVerbose});
    LinkChoice choice;
    FrameOptions frame_options;
    FrameFormat format;
    bool verbose = false;
    for (const auto& [name, value] : split.options) {
        if (name == kVerbose) {
            verbose = true;
        } else if (!ApplyLinkOption(choice, name, value) &&
                   !ApplyFormatOption(format, name, value)) {
            ApplyFrameOption(frame_options, name, value);
        }
    }
    UseFormat(choice.settings, format);
    CheckLinkChoice(choice, QStringLiteral("send needs --udp HOST:PORT or --serial DEVICE"));
    CheckWireAddress(format, frame_options.address);
    RouteCameraInFormat(choice, format, frame_options.address);
    if (split.words.size() != 1) {
        throw UsageError(split.words.isEmpty()
                             ? QStringLiteral("missing COMMAND")
                             : QStringLiteral("unexpected argument \"%1\"").arg(split.words[1]));
    }
    const QString command = split.words.first();
    if (!FrameCommandNames().contains(command)) {
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }

    PrintedMessages messages(err);
    ThreadSleepPause pause;
    Station station(messages, pause);
    Configure(station, choice.settings);
    if (verbose) {
        PrintWire(station, err);
    }
    bool refused = false;
    station.WatchWire([&refused](const WireEvent& event) {
        refused = refused || (event.direction == WireDirection::Sent && !event.delivered);
    });
    // Sending alone: the ports stay free for whoever listens on them.
    station.OpenLinks(LinkUse::SendOnly);
    if (messages.Any()) {
        return 1;
    }
    SendFrameCommand(command, frame_options, station);
    // A link may tell what went wrong once the frame's handling is over.
    QCoreApplication::processEvents();
    return messages.Any() || refused ? 1 : 0;
}

int RunMonitor(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const MonitorOptions options = ParseMonitorOptions(arguments);
    MonitorRun run(options, out, err);
    return options.choice.udp ? MonitorUdp(options, run, err) : MonitorSerial(options, run, err);
}
