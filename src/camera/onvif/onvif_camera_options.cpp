/*
 * Turns the command line of the ONVIF mode into an OnvifCameraOptions, or throws UsageError.
 * ParseOnvifCameraOptions joins the two-word clock-off quirk, has the command line split, reads
 * the options one by one, and only then checks the ones that depend on each other. Quirk words are
 * looked up in a table of setters that also supplies the names for the error text. AsksForOnvif
 * stands apart: it scans the raw arguments and needs none of that parsing.
 */
#include "onvif/onvif_camera_options.h"

#include <functional>
#include <map>

#include "command_line.h"

namespace {

const QString kProtocol = QStringLiteral("--protocol");
const QString kHttpListen = QStringLiteral("--http-listen");
const QString kUser = QStringLiteral("--user");
const QString kPassword = QStringLiteral("--password");
const QString kQuirk = QStringLiteral("--quirk");
const QString kReport = QStringLiteral("--report");
const QString kHeadless = QStringLiteral("--headless");
const QString kClockOff = QStringLiteral("clock-off");
// Ten years of 365 days, 315,360,000 seconds. This and its negative, the lower bound, both fit an
// int.
constexpr int kMostClockOff = 10 * 365 * 24 * 3600;

using QuirkSetter = std::function<void(OnvifQuirks&)>;

// The table is built on the first call and shared afterwards. A setter only turns its flag on, so
// naming a quirk twice changes nothing and no argument turns one off again. A quirk added here is
// accepted and named in the error text at once, but the list in OnvifCameraUsage is written by
// hand and must be changed too.
const std::map<QString, QuirkSetter>& Flags() {
    static const std::map<QString, QuirkSetter> flags{
        {QStringLiteral("ignores-timeout"), [](OnvifQuirks& q) { q.ignores_timeout = true; }},
        {QStringLiteral("rejects-timeout"), [](OnvifQuirks& q) { q.rejects_timeout = true; }},
        {QStringLiteral("whole-seconds-only"), [](OnvifQuirks& q) { q.whole_seconds_only = true; }},
        {QStringLiteral("no-stop"), [](OnvifQuirks& q) { q.no_stop = true; }},
        {QStringLiteral("no-combined-move"), [](OnvifQuirks& q) { q.no_combined_move = true; }},
        {QStringLiteral("digest-only"), [](OnvifQuirks& q) { q.digest_only = true; }},
        {QStringLiteral("wsse-only"), [](OnvifQuirks& q) { q.wsse_only = true; }},
        {QStringLiteral("local-time-as-utc"), [](OnvifQuirks& q) { q.local_time_as_utc = true; }},
        {QStringLiteral("wrong-xaddr"), [](OnvifQuirks& q) { q.wrong_xaddr = true; }},
        {QStringLiteral("slow-status"), [](OnvifQuirks& q) { q.slow_status = true; }},
        {QStringLiteral("presets-need-restart"),
         [](OnvifQuirks& q) { q.presets_need_restart = true; }},
    };
    return flags;
}

// "--quirk clock-off SECONDS" takes the word after it: joined as "clock-off=SECONDS" before the
// split, which keeps no order between words and options.
QStringList JoinClockOff(const QStringList& arguments) {
    QStringList joined;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        joined << arguments[i];
        // From --quirk clock-off -90 the first word is already copied, clock-off=-90 follows it,
        // and i skips the two words used, so the -90 never stands alone where it could pass for an
        // option. With nothing after clock-off the words stay as they are, and ApplyQuirk refuses
        // the bare name because Flags does not hold it.
        if (arguments[i] == kQuirk && i + 2 < arguments.size() && arguments[i + 1] == kClockOff) {
            joined << kClockOff + QLatin1Char('=') + arguments[i + 2];
            i += 2;
        }
    }
    return joined;
}

void ApplyQuirk(OnvifQuirks& quirks, const QString& value) {
    // This quirk carries a number, so it is handled ahead of the table. For clock-off=-90 the
    // first ten characters are dropped and -90 is parsed; a later clock-off replaces an earlier
    // one.
    if (value.startsWith(kClockOff + QLatin1Char('='))) {
        quirks.clock_off_seconds =
            ParseBoundedInteger(QStringLiteral("--quirk clock-off"),
                                value.mid(kClockOff.size() + 1), -kMostClockOff, kMostClockOff);
        return;
    }
    const auto flag = Flags().find(value);
    if (flag == Flags().end()) {
        // The map keeps its keys sorted, so the names come out in alphabetical order, with
        // clock-off added last because it has no entry there.
        QStringList names;
        for (const auto& [name, setter] : Flags()) {
            names << name;
        }
        names << kClockOff + QStringLiteral(" SECONDS");
        throw UsageError(QStringLiteral("--quirk takes one of %1, not \"%2\"")
                             .arg(names.join(QStringLiteral(", ")), value));
    }
    flag->second(quirks);
}

}  // namespace

bool AsksForOnvif(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Both spellings count, --protocol=onvif and the two separate words. A --protocol at the
        // very end has no value to look at and is passed over, not reported.
        if (arguments[i] == kProtocol + QStringLiteral("=onvif") ||
            (arguments[i] == kProtocol && i + 1 < arguments.size() &&
             arguments[i + 1] == QLatin1String("onvif"))) {
            return true;
        }
    }
    return false;
}

QString OnvifCameraUsage() {
    return QStringLiteral(
        "       talvero-camera --protocol onvif --http-listen [ADDR:]PORT\n"
        "                      [--user U --password P] [--quirk Q]... [--headless [--report MS]]\n"
        "A virtual ONVIF PTZ camera: the device, media, PTZ and imaging services over HTTP at\n"
        "/onvif/device_service (and the addresses it names), WS-Discovery answers on UDP 3702,\n"
        "WS-Security or HTTP Digest when --user is given. --quirk (repeatable) copies a real\n"
        "camera's fault: ignores-timeout, rejects-timeout, whole-seconds-only, no-stop,\n"
        "no-combined-move, digest-only, wsse-only, clock-off SECONDS, local-time-as-utc,\n"
        "wrong-xaddr, slow-status, presets-need-restart.\n");
}

OnvifCameraOptions ParseOnvifCameraOptions(const QStringList& arguments) {
    // --protocol is listed so that its value is not taken for a stray word; the loop below has no
    // branch for it, as it leaves nothing to store. --headless is in the second list because it
    // takes no value.
    const SplitArguments split =
        SplitCommandLine(JoinClockOff(arguments),
                         {kProtocol, kHttpListen, kUser, kPassword, kQuirk, kReport}, {kHeadless});
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    OnvifCameraOptions options;
    bool listening = false;
    bool report_given = false;
    for (const auto& [name, value] : split.options) {
        if (name == kHttpListen) {
            const ListenAddress listen = ParseListenAddress(name, value);
            options.address = listen.address;
            options.port = listen.port;
            listening = true;
        } else if (name == kUser) {
            options.credentials.user = value;
        } else if (name == kPassword) {
            options.credentials.password = value;
        } else if (name == kQuirk) {
            ApplyQuirk(options.quirks, value);
        } else if (name == kHeadless) {
            options.headless = true;
        } else if (name == kReport) {
            // From 10 ms up to one hour.
            options.report_ms = ParseBoundedInteger(name, value, 10, 3600000);
            report_given = true;
        }
    }
    if (!listening) {
        throw UsageError(QStringLiteral("--protocol onvif needs --http-listen [ADDR:]PORT"));
    }
    // True when exactly one of the two is empty. Leaving out both is accepted and keeps the
    // credentials empty; a user given as an empty string counts as left out.
    if (options.credentials.user.isEmpty() != options.credentials.password.isEmpty()) {
        throw UsageError(QStringLiteral("--user and --password go together"));
    }
    // Checked after the loop, so the order of the two quirks does not matter. OnvifCameraServer
    // turns one way of authenticating off for each of them, and both together would turn off both.
    if (options.quirks.digest_only && options.quirks.wsse_only) {
        throw UsageError(QStringLiteral("digest-only and wsse-only leave no way in"));
    }
    // report_ms starts at 500, so its value cannot tell whether --report was given; report_given
    // can.
    if (report_given && !options.headless) {
        throw UsageError(QStringLiteral("--report goes with --headless"));
    }
    return options;
}
