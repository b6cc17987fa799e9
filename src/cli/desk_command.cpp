/*
 * Carries out one desk command against a site through a broker and reports the outcome as an exit
 * code. RunDesk settles the options and the identity, parses the command and turns it into an
 * Intent before DeskRun opens a connection, so bad arguments never reach the broker. DeskRun then
 * works from signals on its own event loop: the first Ready sends the intent or prints the state,
 * and the result either ends the loop or, for hold, starts the renewals. Every ending goes through
 * End, after which Run says goodbye to the broker.
 */
#include "desk_command.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <cmath>

#include "command/motion.h"
#include "command_line.h"
#include "desk_link.h"
#include "exit_signals.h"
#include "site_settings.h"
#include "site_texts.h"
#include "site_topics.h"

const char* const kDeskUsage =
    "  talvero-cli desk --broker URL --site S (--desk D | --user U --password-file F)\n"
    "                   [--ca-file F] [--speed S] [--timeout SECONDS] COMMAND\n"
    "      A desk of site S: COMMAND is an intent to the site, which decides by the\n"
    "      desks' priorities whether D may control the camera. URL is mqtt://HOST:PORT\n"
    "      or mqtts://HOST:PORT (with --ca-file). With --user the desk is its user\n"
    "      name; the password is read from F (readable by the user alone).\n"
    "        press CAMERA MOTION [--hold-ms MS]   move for MS (default 1000, up to 10000)\n"
    "        hold CAMERA MOTION [--hold-ms MS]    move, renewed until killed (SIGTERM,\n"
    "                                             SIGINT: released)\n"
    "        release CAMERA | stop [CAMERA] | take CAMERA | free CAMERA\n"
    "        preset CAMERA N                      go to preset N\n"
    "        state                                print the site's state (JSON)\n"
    "      MOTION: left, right, up, down, left-up, right-up, left-down, right-down,\n"
    "      zoom-tele, zoom-wide, focus-far, focus-near. Speed 1-100 (default 50).\n"
    "      Exit 1 when the site refused (the reason is printed), did not answer, or\n"
    "      could not be reached (default time-out 5 s).\n";

namespace {

constexpr int kDefaultSpeed = 50;
constexpr int kHighestPreset = 255;
// Limits the wait for the connection to become ready, not the length of a hold.
constexpr std::chrono::milliseconds kDefaultTimeout{5000};
// A held press is renewed three times a lease, so that one lost renewal costs nothing.
constexpr int kRenewalsPerLease = 3;
// The longest the program lingers for a clean disconnect before it exits anyway.
constexpr std::chrono::milliseconds kGoodbyeWait{1500};

struct DeskCommand {
    QString name;
    // Empty for \"state\" and for \"stop\" without a camera; the other commands always fill it.
    std::optional<int> camera;
    // Read only for press and hold, as the preset below is only for \"preset\"; otherwise the
    // defaults stand unused.
    Motion motion = Motion::Right;
    int preset = 1;
};

Motion ParseMotion(const QString& text) {
    // Tries each enum value against its name, which needs the values to run without gaps from 0 to
    // FocusNear. A motion added after FocusNear would not be found until this bound is moved.
    for (int value = 0; value <= static_cast<int>(Motion::FocusNear); ++value) {
        const auto motion = static_cast<Motion>(value);
        if (text == QLatin1String(MotionName(motion))) {
            return motion;
        }
    }
    throw UsageError(QStringLiteral("\"%1\" is not a motion").arg(text));
}

// Checks the number of arguments for each command before reading them, and gives back a command
// whose camera and preset are within range. Too many words are an error, never ignored.
DeskCommand ParseCommand(const QStringList& words) {
    if (words.isEmpty()) {
        throw UsageError(QStringLiteral("missing COMMAND"));
    }
    DeskCommand command;
    command.name = words.first();
    const QStringList rest = words.mid(1);
    const auto camera = [&rest](int index) {
        // value() gives an empty string for a missing word where operator[] would be out of
        // bounds, so the parser gets to report it.
        return ParseBoundedInteger(QStringLiteral("CAMERA"), rest.value(index), 1,
                                   kHighestSiteCamera);
    };
    // Has to run before rest[1] is read below, since that access is not checked.
    const auto expect = [&rest, &command](qsizetype count) {
        if (rest.size() != count) {
            throw UsageError(
                QStringLiteral("%1 takes %2 argument(s)").arg(command.name).arg(count));
        }
    };
    if (command.name == QLatin1String("press") || command.name == QLatin1String("hold")) {
        expect(2);
        command.camera = camera(0);
        command.motion = ParseMotion(rest[1]);
    } else if (command.name == QLatin1String("release") || command.name == QLatin1String("take") ||
               command.name == QLatin1String("free")) {
        expect(1);
        command.camera = camera(0);
    } else if (command.name == QLatin1String("stop")) {
        // The camera is optional here. With two or more words the count cannot be 1, so expect(1)
        // throws and words the error.
        if (rest.size() > 1) {
            expect(1);
        }
        if (!rest.isEmpty()) {
            command.camera = camera(0);
        }
    } else if (command.name == QLatin1String("preset")) {
        expect(2);
        command.camera = camera(0);
        command.preset = ParseBoundedInteger(QStringLiteral("N"), rest[1], 1, kHighestPreset);
    } else if (command.name == QLatin1String("state")) {
        expect(0);
    } else {
        throw UsageError(QStringLiteral("unknown desk command \"%1\"").arg(command.name));
    }
    return command;
}

// One run of a desk command on its own event loop.
class DeskRun final : public QObject {
public:
    // Connects what holds for every command: the time-out, the notices and the changes in
    // reachability. What depends on the command is connected in Run.
    DeskRun(DeskOptions options, QTextStream& out, std::chrono::milliseconds timeout)
        : m_link(std::move(options)), m_out(out) {
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(timeout);
        // Fires only when Ready has not come in time, since Run stops the timer there. The link's
        // last error is shown when it has one, otherwise \"no answer\".
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            Say(QStringLiteral("Broker %1 not reachable: %2")
                    .arg(BrokerUrlText(m_link.Options().broker), m_link.LastError().isEmpty()
                                                                     ? QStringLiteral("no answer")
                                                                     : m_link.LastError()));
            End(1);
        });
        connect(&m_link, &DeskLink::Notice, this,
                [this](const SiteNotice& notice) { Say(notice.text); });
        connect(&m_link, &DeskLink::SiteReachable, this, [this](bool reachable) {
            // Before the first Ready the site's status is not printed; after it, each change
            // reported is.
            if (m_ready) {
                Say(reachable ? site_text::SiteReachable(m_link.Options().site)
                              : site_text::SiteNotReachable(m_link.Options().site));
            }
        });
    }

    // Connects the handlers, starts the link and blocks until End is called, then returns the code
    // given there. The command and the intent are captured by value because the handlers run
    // later, from the event loop.
    int Run(const DeskCommand& command, const Intent& intent) {
        connect(&m_link, &DeskLink::Ready, this, [this, command, intent] {
            if (m_ready) {
                // Connected again after a loss: a held press goes on being renewed.
                return;
            }
            m_ready = true;
            // From here on the time-out no longer applies, so a hold can last longer than
            // --timeout.
            m_timeout.stop();
            if (command.name == QLatin1String("state")) {
                PrintState();
                return;
            }
            // A refusal prints its reason and ends with 1. Once accepted, a press is finished at
            // once, since the intent itself carries how long to move, while a hold stays in the
            // loop.
            m_link.Send(intent, [this, command, intent](const IntentResult& result) {
                if (result.outcome != IntentResult::Outcome::Done) {
                    Say(result.reason);
                    End(1);
                } else if (command.name == QLatin1String("hold")) {
                    Hold(command, intent);
                } else {
                    End(0);
                }
            });
        });
        // Keeps only the latest state, which PrintState reads.
        connect(&m_link, &DeskLink::StateArrived, this,
                [this](const QJsonObject& state) { m_state = state; });
        // Started after all handlers are connected, so that no early signal is missed.
        m_timeout.start();
        m_link.Start();
        const int code = m_loop.exec();
        if (m_link.IsConnected()) {
            // The goodbye, so that the broker publishes no will for this desk.
            QEventLoop goodbye;
            // Waits on a second loop because m_loop has already ended. Whichever comes first, the
            // Disconnected signal or the timer, ends the wait.
            connect(&m_link, &DeskLink::Disconnected, &goodbye, &QEventLoop::quit);
            QTimer::singleShot(kGoodbyeWait, &goodbye, &QEventLoop::quit);
            m_link.Stop();
            goodbye.exec();
        }
        return code;
    }

private:
    void PrintState() {
        // Anything but a definite true counts as not reachable, including a status that is not
        // known yet.
        if (m_link.SiteOnline() != true) {
            Say(site_text::SiteNotReachable(m_link.Options().site));
        }
        if (m_state.isEmpty()) {
            End(1);
            return;
        }
        // A state that has arrived is printed even when the site is not online, but the exit code
        // is then 1, so a script can tell it may be stale.
        m_out << QJsonDocument(m_state).toJson(QJsonDocument::Compact) << '\n';
        End(m_link.SiteOnline() == true ? 0 : 1);
    }

    // Runs after the site has accepted the press, and keeps it alive until the camera is taken, a
    // renewal is refused or an exit signal arrives.
    void Hold(const DeskCommand& command, const Intent& press) {
        // With a hold of 1000 ms this is every 333 ms.
        m_renew.setInterval(press.hold / kRenewalsPerLease);
        connect(&m_renew, &QTimer::timeout, this, [this, press] { m_link.Renew(press); });
        m_renew.start();
        connect(&m_link, &DeskLink::Notice, this, [this, command](const SiteNotice& notice) {
            // Only the loss of the held camera ends the run; notices about others are just
            // printed. The text of this one is already out, as the constructor's handler was
            // connected first.
            if (notice.kind == QLatin1String("taken") && notice.camera == command.camera) {
                End(1);
            }
        });
        connect(&m_link, &DeskLink::RenewalRefused, this, [this](const IntentResult& result) {
            Say(result.reason);
            End(1);
        });
        connect(&m_signals, &ExitSignals::Received, this, [this, command] {
            // Renewals stop before the release is sent, so that none can follow it and press
            // again.
            m_renew.stop();
            Intent release;
            release.kind = Intent::Kind::Release;
            release.camera = command.camera;
            // The loop goes on until the release is answered, so the program does not leave before
            // the site has dealt with it. A refusal is printed, but an exit asked for by signal
            // still ends with 0.
            m_link.Send(release, [this](const IntentResult& result) {
                if (result.outcome != IntentResult::Outcome::Done) {
                    Say(result.reason);
                }
                End(0);
            });
        });
    }

    void Say(const QString& text) {
        m_out << text << '\n';
        // Flushed at once because a hold may run for a long time, and its messages would otherwise
        // sit in the buffer.
        m_out.flush();
    }
    void End(int code) {
        // Stops the renewals too, so that none is sent during the goodbye. The exit works only
        // while the loop is running, since QEventLoop ignores one that comes before exec().
        m_renew.stop();
        m_loop.exit(code);
    }

    DeskLink m_link;
    QTextStream& m_out;
    QEventLoop m_loop;
    QTimer m_timeout;
    QTimer m_renew;
    ExitSignals m_signals;
    QJsonObject m_state;
    // Set at the first Ready and not cleared on a loss, so the intent is sent once per run and not
    // again after a reconnection.
    bool m_ready = false;
};

// Translates the parsed command into what is sent to the site. For \"state\" no branch applies,
// and Run prints the state without sending the intent.
Intent IntentOf(const DeskCommand& command, int speed, std::chrono::milliseconds hold) {
    Intent intent;
    intent.camera = command.camera;
    if (command.name == QLatin1String("press") || command.name == QLatin1String("hold")) {
        // Press and hold send the same intent; they differ only in what DeskRun does after it is
        // accepted.
        intent.kind = Intent::Kind::Press;
        intent.drive = DriveFor(command.motion, KeypadSpeed(speed));
        intent.hold = hold;
    } else if (command.name == QLatin1String("release")) {
        intent.kind = Intent::Kind::Release;
    } else if (command.name == QLatin1String("stop")) {
        intent.kind = Intent::Kind::Stop;
    } else if (command.name == QLatin1String("take")) {
        intent.kind = Intent::Kind::Take;
    } else if (command.name == QLatin1String("free")) {
        intent.kind = Intent::Kind::Free;
    } else if (command.name == QLatin1String("preset")) {
        intent.kind = Intent::Kind::Command;
        intent.command = PresetCommand{PresetCommand::Action::Recall, command.preset};
    }
    return intent;
}

// Each name is used twice, in the list RunDesk lets through and in ApplyDeskOption, and a new
// option has to be added to both.
const QString kBrokerOption = QStringLiteral("--broker");
const QString kSiteOption = QStringLiteral("--site");
const QString kDeskOption = QStringLiteral("--desk");
const QString kUserOption = QStringLiteral("--user");
const QString kPasswordOption = QStringLiteral("--password-file");
const QString kCaOption = QStringLiteral("--ca-file");
const QString kHoldOption = QStringLiteral("--hold-ms");
const QString kSpeedOption = QStringLiteral("--speed");
const QString kTimeoutOption = QStringLiteral("--timeout");

// Everything the options say, before the desk's name and password are settled.
struct DeskArguments {
    DeskOptions desk;
    // Kept apart because a BrokerUrl by itself does not show whether it was given or is the
    // default.
    bool broker_given = false;
    QString password_file;
    int speed = kDefaultSpeed;
    // For \"press\" the length of the move, for \"hold\" the lease that each renewal extends.
    std::chrono::milliseconds hold = kDefaultLease;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

void ApplyDeskOption(DeskArguments& arguments, const QString& name, const QString& value) {
    DeskOptions& options = arguments.desk;
    if (name == kBrokerOption) {
        // The result holds either the parsed URL or a text saying what is wrong, so the text has
        // to be ruled out before std::get.
        const auto broker = ParseBrokerUrl(value);
        if (const QString* problem = std::get_if<QString>(&broker)) {
            throw UsageError(QStringLiteral("--broker: %1").arg(*problem));
        }
        options.broker = std::get<BrokerUrl>(broker);
        arguments.broker_given = true;
    } else if (name == kSiteOption) {
        options.site = value;
    } else if (name == kDeskOption) {
        options.desk = value;
    } else if (name == kUserOption) {
        options.user = value;
    } else if (name == kPasswordOption) {
        arguments.password_file = value;
    } else if (name == kCaOption) {
        options.ca_file = value;
    } else if (name == kHoldOption) {
        arguments.hold = std::chrono::milliseconds(
            ParseBoundedInteger(name, value, 1, static_cast<int>(kLongestLease.count())));
    } else if (name == kSpeedOption) {
        arguments.speed = ParseBoundedInteger(name, value, 1, 100);
    } else if (name == kTimeoutOption) {
        bool number = false;
        // Fractions are allowed and rounded to whole milliseconds: 2.5 becomes 2500. Zero itself
        // is refused, 3600 is still accepted.
        const double seconds = value.toDouble(&number);
        if (!number || seconds <= 0 || seconds > 3600) {
            throw UsageError(QStringLiteral("%1 takes 0 to 3600 seconds").arg(name));
        }
        arguments.timeout = std::chrono::milliseconds(std::lround(seconds * 1000));
    }
}

// The desk's name, its password and the broker it needs, checked.
void SettleIdentity(DeskArguments& arguments) {
    DeskOptions& options = arguments.desk;
    // Checks the options against each other once all have been read, so their order on the command
    // line does not matter.
    if (!arguments.broker_given) {
        throw UsageError(QStringLiteral("give --broker URL"));
    }
    if (const std::optional<QString> problem = TopicNameProblem(options.site)) {
        throw UsageError(QStringLiteral("--site: %1").arg(*problem));
    }
    if (!options.user.isEmpty()) {
        // The broker's access rules let a user speak only as the desk of its own name.
        if (!options.desk.isEmpty() && options.desk != options.user) {
            throw UsageError(QStringLiteral("with --user the desk is the user name"));
        }
        // Set before the topic check below, so that a user name has to be valid as a desk name
        // too.
        options.desk = options.user;
        if (arguments.password_file.isEmpty()) {
            throw UsageError(QStringLiteral("--user needs --password-file"));
        }
        // Read here, before any connection, so a file that cannot be used ends as a bad argument
        // with exit code 2.
        const SecretRead password = ReadSecretFile(arguments.password_file);
        if (!password.error.isEmpty()) {
            throw UsageError(QStringLiteral("--password-file: %1").arg(password.error));
        }
        options.password = password.secret;
    }
    if (const std::optional<QString> problem = TopicNameProblem(options.desk)) {
        throw UsageError(QStringLiteral("--desk: %1").arg(*problem));
    }
    // Encrypted connections need a certificate authority named by the user; there is no fallback
    // to another one.
    if (options.broker.tls && options.ca_file.isEmpty()) {
        throw UsageError(QStringLiteral("mqtts needs --ca-file"));
    }
}

}  // namespace

// Messages from the run, refusals included, go to the output stream; bad arguments are thrown for
// RunCli to print.
int RunDesk(const QStringList& arguments, QTextStream& out, QTextStream& /*err*/) {
    const SplitArguments split = SplitCommandLine(
        arguments, {kBrokerOption, kSiteOption, kDeskOption, kUserOption, kPasswordOption,
                    kCaOption, kHoldOption, kSpeedOption, kTimeoutOption});
    DeskArguments given;
    for (const auto& [name, value] : split.options) {
        ApplyDeskOption(given, name, value);
    }
    SettleIdentity(given);
    const DeskCommand command = ParseCommand(split.words);
    // Has to be set before the options are moved into DeskRun. Only \"state\" merely looks on;
    // every other command acts on cameras.
    given.desk.drives = command.name != QLatin1String("state");
    // Moves only the desk options out, so the time-out, the speed and the hold can still be read
    // from the rest.
    DeskRun run(std::move(given.desk), out, given.timeout);
    return run.Run(command, IntentOf(command, given.speed, given.hold));
}
