#include "onvif_commands.h"

#include <chrono>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "command/command_sink.h"
#include "command_line.h"
#include "frame_commands.h"
#include "onvif/discovery_probe.h"
#include "onvif/onvif_poster.h"
#include "onvif/onvif_session.h"

namespace {

const QString kOnvif = QStringLiteral("--onvif");
const QString kUser = QStringLiteral("--user");
const QString kPassword = QStringLiteral("--password");
const QString kProfile = QStringLiteral("--profile");
const QString kPin = QStringLiteral("--pin");
const QString kHold = QStringLiteral("--hold");
const QString kTimeout = QStringLiteral("--timeout");
const QString kVerbose = QStringLiteral("--verbose");
const QString kHome = QStringLiteral("home");
constexpr double kLongestSeconds = 86400.0;
constexpr double kDefaultDiscoverSeconds = 3.0;

double ParseSeconds(const QString& option, const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || seconds < 0.001 || seconds > kLongestSeconds) {
        throw UsageError(QStringLiteral("%1 takes seconds from 0.001 to %2, not \"%3\"")
                             .arg(option)
                             .arg(kLongestSeconds)
                             .arg(text));
    }
    return seconds;
}

std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

// The camera and how to reach it, as the ONVIF options give them.
struct OnvifOptions {
    OnvifCameraConfig camera;
    OnvifPoster::Options poster;
    FrameOptions frame;
    std::optional<double> hold_seconds;
    bool verbose = false;
    QStringList words;
};

OnvifOptions ParseOnvifOptions(const QStringList& arguments, bool with_frame_options) {
    QStringList value_options{kOnvif, kUser, kPassword, kProfile, kPin, kTimeout};
    if (with_frame_options) {
        value_options += kFrameOptionNames;
        value_options << kHold;
    }
    const SplitArguments split = SplitCommandLine(arguments, value_options, {kVerbose});
    OnvifOptions options;
    options.words = split.words;
    for (const auto& [name, value] : split.options) {
        if (name == kOnvif) {
            options.camera.device_url = QUrl(value, QUrl::StrictMode);
            const QString scheme = options.camera.device_url.scheme();
            if (!options.camera.device_url.isValid() ||
                options.camera.device_url.host().isEmpty() ||
                (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
                throw UsageError(
                    QStringLiteral("--onvif takes http[s]://HOST[:PORT][/PATH], not \"%1\"")
                        .arg(value));
            }
        } else if (name == kUser) {
            options.camera.credentials.user = value;
        } else if (name == kPassword) {
            options.camera.credentials.password = value;
        } else if (name == kProfile) {
            options.camera.profile = value;
        } else if (name == kPin) {
            options.poster.pin = CertificatePin::Parse(value);
            if (!options.poster.pin) {
                throw UsageError(
                    QStringLiteral("--pin takes SHA256: and 32 bytes in hex, not \"%1\"")
                        .arg(value));
            }
        } else if (name == kTimeout) {
            options.poster.timeout = Milliseconds(ParseSeconds(name, value));
        } else if (name == kHold) {
            options.hold_seconds = ParseSeconds(name, value);
        } else if (name == kVerbose) {
            options.verbose = true;
        } else {
            ApplyFrameOption(options.frame, name, value);
        }
    }
    if (options.camera.device_url.isEmpty()) {
        throw UsageError(QStringLiteral("missing --onvif URL"));
    }
    options.poster.credentials = options.camera.credentials;
    return options;
}

// A poster and a session for one camera, on this thread's event loop, waited on one result at a
// time; --verbose prints each exchange as the monitor shows it.
class OnvifRun {
public:
    OnvifRun(const OnvifOptions& options, QTextStream& err)
        : m_poster(options.poster), m_session(options.camera, Hooks(options.verbose, err)) {}

    ExchangeResult Wait(const std::function<void(OnvifResultHandler)>& start) {
        std::optional<ExchangeResult> result;
        QEventLoop loop;
        start([&](const ExchangeResult& done) {
            result = done;
            loop.quit();
        });
        if (!result) {
            loop.exec();
        }
        return *result;
    }
    OnvifSession& Session() { return m_session; }

private:
    OnvifSession::Hooks Hooks(bool verbose, QTextStream& err) {
        OnvifSession::Hooks hooks;
        hooks.after = [](std::chrono::milliseconds after, std::function<void()> work) {
            QTimer::singleShot(after, std::move(work));
        };
        OnvifPost post = m_poster.Hook();
        if (!verbose) {
            hooks.post = post;
            return hooks;
        }
        hooks.post = [post, &err](const HttpRequest& request,
                                  const std::function<void(const OnvifAnswer&)>& done) {
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            post(request, [request, clock, &err, done](const OnvifAnswer& answer) {
                const double ms = static_cast<double>(clock->nsecsElapsed()) / 1e6;
                err << request.operation << " → "
                    << (answer.transport_error.isEmpty()
                            ? QStringLiteral("HTTP %1").arg(answer.http_status)
                            : answer.transport_error)
                    << ' ' << QString::number(ms, 'f', 1) << " ms" << Qt::endl;
                done(answer);
            });
        };
        return hooks;
    }

    OnvifPoster m_poster;
    OnvifSession m_session;
};

// The commands a keypad button sends, collected to go one by one.
class CollectedCommands final : public CommandSink {
public:
    void SendTo(int, const CameraCommand& command) override { commands.push_back(command); }
    std::vector<CameraCommand> commands;
};

int Report(const ExchangeResult& result, QTextStream& err) {
    if (result.IsDone()) {
        return 0;
    }
    err << "talvero-cli: " << ResultText(result) << Qt::endl;
    return 1;
}

void Pause(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool NamesOnvif(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == kOnvif || argument.startsWith(kOnvif + QLatin1Char('='))) {
            return true;
        }
    }
    return false;
}

int RunOnvifSend(const QStringList& arguments, QTextStream& /*out*/, QTextStream& err) {
    const OnvifOptions options = ParseOnvifOptions(arguments, true);
    if (options.words.size() != 1) {
        throw UsageError(options.words.isEmpty()
                             ? QStringLiteral("missing COMMAND")
                             : QStringLiteral("unexpected argument \"%1\"").arg(options.words[1]));
    }
    const QString command = options.words.first();
    if (!FrameCommandNames().contains(command) && command != kHome) {
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }
    OnvifRun run(options, err);
    OnvifSession& session = run.Session();
    if (command == kHome) {
        return Report(run.Wait([&](const OnvifResultHandler& done) { session.GoHome(done); }), err);
    }
    CollectedCommands collected;
    SendFrameCommand(command, options.frame, collected);
    for (const CameraCommand& each : collected.commands) {
        const ExchangeResult result =
            run.Wait([&](const OnvifResultHandler& done) { session.Send(each, done); });
        if (!result.IsDone()) {
            return Report(result, err);
        }
    }
    if (options.hold_seconds && session.Holding()) {
        // Held: the session renews the move until the stop.
        Pause(Milliseconds(*options.hold_seconds));
        return Report(
            run.Wait([&](const OnvifResultHandler& done) { session.Send(Drive{}, done); }), err);
    }
    return 0;
}

int RunOnvifQuery(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const OnvifOptions options = ParseOnvifOptions(arguments, false);
    if (!options.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(options.words.first()));
    }
    OnvifRun run(options, err);
    OnvifPosition position;
    const ExchangeResult result = run.Wait([&](const OnvifResultHandler& done) {
        run.Session().AskPosition(
            [&, done](const ExchangeResult& asked, const OnvifPosition& told) {
                position = told;
                done(asked);
            });
    });
    if (result.IsDone()) {
        out << PositionText(position) << Qt::endl;
    }
    return Report(result, err);
}

int RunDiscover(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const SplitArguments split = SplitCommandLine(arguments, {kTimeout});
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    double seconds = kDefaultDiscoverSeconds;
    for (const auto& [name, value] : split.options) {
        seconds = ParseSeconds(name, value);
    }
    DiscoveryProbe probe;
    QObject::connect(&probe, &DiscoveryProbe::Found,
                     [&out](const ws_discovery::ProbeMatch& camera) {
                         QStringList addresses;
                         for (const QUrl& url : camera.xaddrs) {
                             addresses << url.toString();
                         }
                         out << addresses.join(QLatin1Char(' '));
                         if (!camera.name.isEmpty()) {
                             out << " name \"" << camera.name << '"';
                         }
                         if (!camera.hardware.isEmpty()) {
                             out << " hardware \"" << camera.hardware << '"';
                         }
                         out << " endpoint " << camera.endpoint << Qt::endl;
                     });
    QEventLoop loop;
    QObject::connect(&probe, &DiscoveryProbe::Finished, &loop, &QEventLoop::quit);
    if (!probe.Start(Milliseconds(seconds))) {
        err << "talvero-cli: discover: " << probe.Problems().join(QStringLiteral("; ")) << Qt::endl;
        return 1;
    }
    loop.exec();
    if (probe.Cameras().empty()) {
        err << "talvero-cli: no ONVIF camera answered within " << seconds << " s" << Qt::endl;
        return 1;
    }
    return 0;
}
