// An ONVIF camera on the keypad, in process, its presses synthesized as bench_visca's are:
// QTest's mouse press on "Left" is handed to the real keypad window's key, with no X server in
// between. The camera is talvero-camera --protocol onvif in a process of its own, listening on
// 127.0.0.1 with a login, reached through its camera row (`onvif http://127.0.0.1:PORT user
// operator poll off`), its password in a credentials file; the keypad paces its commands as the
// shipped program does.
//
// It times, in one run, interleaved round by round:
//  - the press to the ContinuousMove request's body arriving at the camera's port, and the
//    release to the Stop's body arriving there (a packet socket on lo sees each TCP segment
//    arrive, stamped by the kernel on the system clock the press is timed from);
//  - the floor: a bare QNetworkAccessManager POST, from the same thread, of the same bodies (as
//    the keypad's wire tap kept them, the token masked) to the same address, seen the same way.
// Then the keypad's thread while a key is held and the move renewed every 500 ms, against the
// same time with nothing held: the longest a 1 ms timer on the window's thread was late.
// Loopback only. Needs a packet socket (run it as root in the private network namespace) and a
// display (xvfb-run).
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "bench_stats.h"
#include "bench_support.h"
#include "camera_process.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "keypad_shown.h"
#include "loopback_port.h"
#include "request_watch.h"
#include "settings/credentials_file.h"
#include "settings/settings_store.h"
#include "station.h"
#include "widgets/icon_button.h"

namespace {

using WallClock = std::chrono::system_clock;

constexpr int kOnvifCamera = 9;
constexpr int kRounds = 300;
constexpr int kGiveUp = 10;
constexpr std::chrono::seconds kHeld{5};
const char* const kUser = "operator";
const char* const kPassword = "bench";

// What the keypad's wire tap tells of the exchanges with the camera.
struct Exchanges {
    explicit Exchanges(Station& station) {
        station.WatchWire([this](const WireEvent& event) {
            if (!event.exchange) {
                return;
            }
            ++count;
            if (event.exchange->request.startsWith(QLatin1String("ContinuousMove"))) {
                move_body = event.exchange->request_xml;
                ++moves;
            } else if (event.exchange->request == QLatin1String("Stop")) {
                stop_body = event.exchange->request_xml;
                ++stops;
            }
        });
    }
    int count = 0;
    int moves = 0;
    int stops = 0;
    QByteArray move_body;
    QByteArray stop_body;
};

struct Samples {
    std::vector<std::chrono::nanoseconds> press;
    std::vector<std::chrono::nanoseconds> press_call;
    std::vector<std::chrono::nanoseconds> release;
    std::vector<std::chrono::nanoseconds> bare_move;
    std::vector<std::chrono::nanoseconds> bare_stop;
    int lost = 0;
};

// The watch's needles: the operations' elements, as the envelope names them.
constexpr std::size_t kMove = 0;
constexpr std::size_t kStop = 1;

// Spins the window's loop until a new segment with the needle arrived at the camera; its arrival.
std::optional<WallClock::time_point> Arrival(const RequestWatch& camera, std::size_t needle,
                                             int seen_before) {
    if (!SpinUntil([&] { return camera.Count(needle) > seen_before; })) {
        return std::nullopt;
    }
    return camera.Last(needle);
}

// A press and its release on the ONVIF camera, each timed to its request at the camera; the
// next goes once the camera answered both and the ledger has the camera still.
void Press(Station& station, IconButton* left, const RequestWatch& camera, Exchanges& exchanges,
           Samples& samples) {
    const int moves = exchanges.moves;
    const int stops = exchanges.stops;
    const int moves_seen = camera.Count(kMove);
    const auto pressed = WallClock::now();
    QTest::mousePress(left, Qt::LeftButton);
    samples.press_call.push_back(WallClock::now() - pressed);
    const auto move_at = Arrival(camera, kMove, moves_seen);
    const bool answered = SpinUntil([&] { return exchanges.moves > moves; });
    const int stops_seen = camera.Count(kStop);
    const auto released = WallClock::now();
    QTest::mouseRelease(left, Qt::LeftButton);
    const auto stop_at = Arrival(camera, kStop, stops_seen);
    const bool still = SpinUntil(
        [&] { return exchanges.stops > stops && !station.Ledger().IsMoving(kOnvifCamera); });
    if (!move_at || !stop_at || !answered || !still) {
        ++samples.lost;
        return;
    }
    samples.press.push_back(*move_at - pressed);
    samples.release.push_back(*stop_at - released);
}

// The floor: the same body posted by a bare network access manager, timed the same way, its
// answer waited for.
bool BarePost(QNetworkAccessManager& network, const QUrl& url, const QByteArray& body,
              std::size_t needle, const RequestWatch& camera,
              std::vector<std::chrono::nanoseconds>& samples) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const int seen = camera.Count(needle);
    const auto posted = WallClock::now();
    QNetworkReply* reply = network.post(request, body);
    const auto at = Arrival(camera, needle, seen);
    const bool finished = SpinUntil([reply] { return reply->isFinished(); });
    reply->deleteLater();
    if (!at || !finished) {
        return false;
    }
    samples.push_back(*at - posted);
    return true;
}

// Waits until something listens on the TCP port on 127.0.0.1: the camera is up.
bool Listening(std::uint16_t port) {
    for (int i = 0; i < 500; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(50)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The longest a 1 ms timer on the window's thread fired late over the time.
double LongestLateMs(std::chrono::seconds time) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    last = clock.nsecsElapsed();
    QTest::qWait(int(std::chrono::milliseconds(time).count()));
    return double(longest) / 1e6 - 1.0;
}

void PrintLine(const char* name, const std::vector<std::chrono::nanoseconds>& samples,
               int lost = 0) {
    const LatencySummary s = Summarise(samples);
    std::printf(
        "  %-44s median %7.1f us, p90 %7.1f us, p99 %7.1f us, max %7.1f us (%zu, lost %d)\n", name,
        s.median_us, s.p90_us, s.p99_us, s.max_us, samples.size(), lost);
}

// The first press connects (the clock, the services, the profile, the ranges, the presets),
// on the window's thread: not timed, and not waited on by the watch.
bool ConnectWithFirstPress(Station& station, IconButton* left, Exchanges& exchanges) {
    QTest::mousePress(left, Qt::LeftButton);
    SpinUntil([&] { return exchanges.moves > 0; });
    QTest::mouseRelease(left, Qt::LeftButton);
    SpinUntil([&] { return exchanges.stops > 0 && !station.Ledger().IsMoving(kOnvifCamera); });
    if (exchanges.move_body.isEmpty() || exchanges.stop_body.isEmpty()) {
        std::fprintf(stderr, "the camera did not take the first press (%d exchanges)\n",
                     exchanges.count);
        return false;
    }
    return true;
}

// The timed rounds, the keypad's press and release and the bare POSTs in turn; 0, or 1 when the
// camera's answers did not come back.
int TimedRounds(Station& station, IconButton* left, const RequestWatch& watch, Exchanges& exchanges,
                std::uint16_t port) {
    Samples samples;
    QNetworkAccessManager bare;
    const QUrl ptz(QStringLiteral("http://127.0.0.1:%1/onvif/ptz_service").arg(port));
    std::vector<std::chrono::nanoseconds> warm;
    BarePost(bare, ptz, exchanges.stop_body, kStop, watch, warm);
    for (int round = 0; round < kRounds && samples.lost < kGiveUp; ++round) {
        Press(station, left, watch, exchanges, samples);
        if (!BarePost(bare, ptz, exchanges.move_body, kMove, watch, samples.bare_move) ||
            !BarePost(bare, ptz, exchanges.stop_body, kStop, watch, samples.bare_stop)) {
            ++samples.lost;
        }
    }
    if (samples.lost >= kGiveUp) {
        std::fprintf(stderr, "the camera's answers did not come back\n");
        return 1;
    }

    std::printf("synthesized Qt press on Left (QTest, no X server), ONVIF over HTTP, %d rounds:\n",
                kRounds);
    PrintLine("press to ContinuousMove at the camera", samples.press, samples.lost);
    PrintLine("release to Stop at the camera", samples.release, samples.lost);
    PrintLine("the press's own handling (mousePress returns)", samples.press_call);
    PrintLine("bare QNAM POST of the move's body", samples.bare_move);
    PrintLine("bare QNAM POST of the stop's body", samples.bare_stop);
    std::printf("  medians over the bare POST: press %.2f, release %.2f\n",
                Summarise(samples.press).median_us / Summarise(samples.bare_move).median_us,
                Summarise(samples.release).median_us / Summarise(samples.bare_stop).median_us);

    return 0;
}

// Renewals while held: the window's thread is never held up by them.
void RenewalsWhileHeld(Station& station, IconButton* left, Exchanges& exchanges) {
    const double idle_late = LongestLateMs(kHeld);
    const int moves = exchanges.moves;
    QTest::mousePress(left, Qt::LeftButton);
    const double held_late = LongestLateMs(kHeld);
    const int renewals = exchanges.moves - moves - 1;
    QTest::mouseRelease(left, Qt::LeftButton);
    SpinUntil([&] { return !station.Ledger().IsMoving(kOnvifCamera); });
    std::printf(
        "the window's thread, a 1 ms timer's longest lateness over %lld s: nothing held %.2f ms, "
        "a key held (%d renewals) %.2f ms\n",
        static_cast<long long>(kHeld.count()), idle_late, renewals, held_late);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::uint16_t port = FreeLoopbackPort();
    CameraProcess camera(TALVERO_CAMERA_PROGRAM, {"--protocol", "onvif", "--http-listen",
                                                  "127.0.0.1:" + std::to_string(port), "--user",
                                                  kUser, "--password", kPassword});
    if (!camera.Started() || !Listening(port)) {
        std::fprintf(stderr, "the virtual ONVIF camera did not start\n");
        return 1;
    }

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    CredentialsFile credentials(dir.path());
    credentials.Keep(kOnvifCamera, QLatin1String(kPassword));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    Settings settings = DefaultSettings();
    store.WriteDefaultSettings(settings);
    settings.FlagCom = 0;
    settings.FlagLan = 0;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/onvif/device_service").arg(port));
    CameraRow row = *OnvifRowOfUrl(url.toString());
    row.user = QLatin1String(kUser);
    row.poll = false;
    settings.CameraRows[kOnvifCamera] = row;
    station.UseSettings(settings);
    station.UseCredentials(&credentials);
    station.PaceCameraAnswers();
    Exchanges exchanges(station);
    KeypadWindow keypad(station, store);
    if (!ShowUntilLinksOpen(keypad)) {
        return 1;
    }
    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    const RequestWatch watch(port, {"ContinuousMove", "tptz:Stop"});
    station.SelectDevice(kOnvifCamera);

    if (!ConnectWithFirstPress(station, left, exchanges)) {
        return 1;
    }
    const int timed = TimedRounds(station, left, watch, exchanges, port);
    if (timed != 0) {
        return timed;
    }
    RenewalsWhileHeld(station, left, exchanges);
    return 0;
}
