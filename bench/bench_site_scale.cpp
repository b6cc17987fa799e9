// The parts of the site's scale run (scripts/site-scale-run.sh), each run in a network namespace
// of its own by the script:
//   desks    N desks of one process, each doing random intents for a while (presses held and
//            renewed then released, takes, frees, presets) and logging when each press the site
//            took was sent
//   direct   a keypad's station that owns its line to one camera, pressing and releasing, and
//            logging when each press was sent
//   watch    every Pelco-D frame to a UDP port in this namespace, stamped by the kernel as it
//            arrives
//   analyse  the logs together: intent to wire latency through the broker and the site beside
//            the direct one, and no camera ever with two holders in the lock record
// Times are the system clock's, shared by every namespace of the machine.
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include "bench_stats.h"
#include "bench_support.h"
#include "desk_link.h"
#include "stamped_receive.h"
#include "timing/pause.h"

namespace {

using Clock = std::chrono::system_clock;

// System time rather than a steady clock, because these values are subtracted from the stamps the
// kernel puts on frames in RunWatch, and those count from the same epoch.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// One desk's random work: one thing at a time, each after a random pause.
class RandomDesk final : public QObject {
public:
    // The log is held by reference and must outlive the desk. The seed fixes the order of the
    // random draws, though which action gets which draw still depends on when replies come.
    RandomDesk(DeskOptions options, int cameras, unsigned seed, QTextStream& log)
        : m_link(std::move(options)), m_cameras(cameras), m_random(seed), m_log(log) {
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, &RandomDesk::Act);
        // A third of the lease, so that one late renewal still leaves time for another before the
        // lease runs out.
        m_renew.setInterval(kDefaultLease / 3);
        connect(&m_renew, &QTimer::timeout, this, [this] { m_link.Renew(m_press); });
        // Ready starts the chain of Act and Later. If a pause is already running it is left alone,
        // so a repeated Ready does not put the next action off.
        connect(&m_link, &DeskLink::Ready, this, [this] {
            if (!m_next.isActive()) {
                Later();
            }
        });
        // Only the renewing ends here. m_pressed stays set and the timer that ends the hold still
        // fires, so the release is sent and the chain goes on from there.
        connect(&m_link, &DeskLink::Notice, this, [this](const SiteNotice& notice) {
            if (notice.kind == QLatin1String("taken") && notice.camera == m_press.camera) {
                m_renew.stop();
            }
        });
    }
    void Start() { m_link.Start(); }
    // m_pressed tells whether a hold is still open: after a "taken" notice the renewals have
    // stopped while the release is yet to be sent. The link stays up, so that this release can
    // still go out.
    void Stop() {
        m_next.stop();
        m_renew.stop();
        if (m_renew.isActive() || m_pressed) {
            Release();
        }
    }
    DeskLink& Link() { return m_link; }

private:
    // Every path through Act comes back here once: from the reply for a refused press, a take, a
    // free or a preset, and after the release for a press that was taken. Without a reply the desk
    // does nothing more.
    void Later() { m_next.start(std::uniform_int_distribution<int>(300, 1500)(m_random)); }
    int AnyCamera() { return std::uniform_int_distribution<int>(1, m_cameras)(m_random); }
    // One roll from 0 to 99 picks the action: 0 to 69 a press, 70 to 84 a take, 85 to 94 a free
    // and 95 to 99 a preset, so 70, 15, 10 and 5 in a hundred.
    void Act() {
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
        Intent intent;
        intent.camera = AnyCamera();
        if (roll < 70) {
            intent.kind = Intent::Kind::Press;
            // The same roll gives the direction: of 0 to 69, the 35 even values pan one way and
            // the 35 odd ones the other. A pan is also what RunWatch logs as motion.
            intent.drive.pan = Speed(roll % 2 == 0 ? 1 : -1, 2);
            // Taken before Send, so that the latency covers the whole way through the broker and
            // the site. The line is logged only with the reply, since the outcome is not known
            // sooner.
            const std::int64_t sent = NowNs();
            // The intent and its time are captured by value, because the reply comes after Act has
            // returned.
            m_link.Send(intent, [this, intent, sent](const IntentResult& result) {
                const bool done = result.outcome == IntentResult::Outcome::Done;
                // CountPresses splits this line at spaces and wants exactly five words, so a
                // desk's name must not contain a space.
                m_log << "press " << m_link.Options().desk << ' ' << *intent.camera << ' ' << sent
                      << ' ' << (done ? "done" : "refused") << '\n';
                if (!done) {
                    Later();
                    return;
                }
                // Set only for a press that was done, so a refused one is neither renewed nor
                // released. Renew and Release both work from this copy.
                m_press = intent;
                m_pressed = true;
                m_renew.start();
                // The hold of 200 to 2500 ms runs from the reply, not from the send. The next
                // pause starts only after the release, which keeps a desk from pressing two
                // cameras at once.
                QTimer::singleShot(std::uniform_int_distribution<int>(200, 2500)(m_random), this,
                                   [this] {
                                       Release();
                                       Later();
                                   });
            });
            return;
        }
        if (roll < 85) {
            intent.kind = Intent::Kind::Take;
        } else if (roll < 95) {
            intent.kind = Intent::Kind::Free;
        } else {
            intent.kind = Intent::Kind::Command;
            // Only rolls 95 to 99 get here, so the presets recalled are 8, 1, 2, 3 and 4: 95 % 8
            // is 7, which gives 8, and 96 % 8 is 0, which gives 1.
            intent.command = PresetCommand{PresetCommand::Action::Recall, 1 + roll % 8};
        }
        m_link.Send(intent, [this](const IntentResult&) { Later(); });
    }
    // Releases the camera in m_press, so that must still be the press being ended. The result is
    // ignored: the callers go on without waiting for it.
    void Release() {
        m_renew.stop();
        m_pressed = false;
        Intent release;
        release.kind = Intent::Kind::Release;
        release.camera = m_press.camera;
        m_link.Send(release, [](const IntentResult&) {});
    }

    DeskLink m_link;
    int m_cameras;
    std::mt19937 m_random;
    QTextStream& m_log;
    QTimer m_next;
    QTimer m_renew;
    // The last press taken. It keeps its value after the release, so m_pressed and not this tells
    // whether a hold is open.
    Intent m_press;
    // True from the reply that took the press until Release.
    bool m_pressed = false;
};

// Returns 1 if the log cannot be opened and 2 if the broker's URL does not parse. All desks run on
// this thread's event loop, which is why they can share one log stream without a lock.
int RunDesks(const QCommandLineParser& args) {
    QFile file(args.value("log"));
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    QTextStream log(&file);
    const auto broker = ParseBrokerUrl(args.value("broker"));
    if (!std::holds_alternative<BrokerUrl>(broker)) {
        return 2;
    }
    std::vector<std::unique_ptr<RandomDesk>> desks;
    const int count = args.value("desks").toInt();
    for (int i = 0; i < count; ++i) {
        DeskOptions options;
        options.broker = std::get<BrokerUrl>(broker);
        options.site = args.value("site");
        // The prefix sets the desks of one process apart from those of another: with prefix "a"
        // and three desks the names are a0, a1 and a2.
        options.desk = args.value("prefix") + QString::number(i);
        // Each process has a block of 100 seeds: seed 3 gives its desks 300, 301 and so on. Past
        // 100 desks the block would run into that of seed 4.
        desks.push_back(std::make_unique<RandomDesk>(options, args.value("cameras").toInt(),
                                                     args.value("seed").toUInt() * 100 + i, log));
        desks.back()->Start();
    }
    // The three timers are nested so that each step follows the one before: with 60 seconds the
    // work stops at 60, the links at 62 and the loop at 63. Capturing by reference holds because
    // exec() below keeps this function's locals alive until then.
    QTimer::singleShot(std::chrono::seconds(args.value("seconds").toInt()), [&] {
        for (auto& desk : desks) {
            desk->Stop();
        }
        // The releases go out before the goodbyes.
        QTimer::singleShot(2000, [&] {
            for (auto& desk : desks) {
                desk->Link().Stop();
            }
            QTimer::singleShot(1000, &QCoreApplication::quit);
        });
    });
    return QCoreApplication::exec();
}

// The yardstick for the desks' figures: the same kind of pan press, sent from the station straight
// to the camera with no broker or site between.
int RunDirect(const QCommandLineParser& args) {
    QFile file(args.value("log"));
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    QTextStream log(&file);
    QuietMessages messages;
    EventLoopPause pause;
    Station station(messages, pause);
    Settings settings = DefaultSettings();
    settings.FlagLan = 0;
    settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    const int address = args.value("address").toInt();
    // The camera is row 1 of this station whatever its Pelco-D address is. The log carries the
    // address, since that is what the watcher reads from the frame.
    settings.CameraRows[1] = CameraRow(
        Protocol::PelcoD, TransportKind::Udp,
        {args.value("host"), static_cast<std::uint16_t>(args.value("port").toUInt()), {}}, address);
    station.UseSettings(settings);
    station.OpenLinks(LinkUse::SendOnly);
    QTimer presses;
    presses.setInterval(500);
    QObject::connect(&presses, &QTimer::timeout, [&] {
        Drive right;
        right.pan = Speed(1, 2);
        // Logged before SendTo, so that the station's own work on the frame counts in the latency.
        // DirectLatencies expects these three words.
        log << "direct " << address << ' ' << NowNs() << '\n';
        station.SendTo(1, right);
        // The release comes 200 ms into a 500 ms period, so each press starts from a stopped
        // camera and puts a new motion frame on the wire.
        QTimer::singleShot(200, [&station] { station.SendTo(1, Drive{}); });
    });
    presses.start();
    // The last press may have come just before this, so the loop runs 500 ms more for its release,
    // due within 200 ms, to go out.
    QTimer::singleShot(std::chrono::seconds(args.value("seconds").toInt()), [&] {
        presses.stop();
        QTimer::singleShot(500, &QCoreApplication::quit);
    });
    return QCoreApplication::exec();
}

int RunWatch(const QCommandLineParser& args) {
    QFile file(args.value("log"));
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    QTextStream log(&file);
    // A packet socket sees the IPv4 traffic of the namespace without being its addressee, and
    // needs the right to open raw sockets. With SOCK_DGRAM the link header is stripped, so each
    // packet begins at its IP header.
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
        std::perror("packet socket");
        return 1;
    }
    const quint16 port = static_cast<quint16>(args.value("port").toUInt());
    // The length of the watch is kept on the steady clock, so a change to the system time cannot
    // stretch or cut it. Only the stamps are system time.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(args.value("seconds").toInt());
    while (std::chrono::steady_clock::now() < end) {
        pollfd readable{fd, POLLIN, 0};
        // The wait is bounded so that the end is noticed when no traffic comes: the watch overruns
        // by about 200 ms at most.
        if (::poll(&readable, 1, 200) != 1) {
            continue;
        }
        std::uint8_t packet[256];
        sockaddr_ll from{};
        const StampedRead read = ReceiveStamped(fd, packet, sizeof packet, &from, sizeof from);
        // Each frame is seen once, as it arrives, not again as it leaves a bridge port.
        if (read.size < 28 || !read.stamp || from.sll_pkttype == PACKET_OUTGOING) {
            continue;
        }
        const auto* ip = reinterpret_cast<const iphdr*>(packet);
        // The IP header's length is given in 32-bit words: 5 means 20 bytes. The UDP header adds 8
        // and a Pelco-D frame 7, so the shortest packet that passes here has 35 bytes.
        const std::size_t header = std::size_t(ip->ihl) * 4;
        if (ip->protocol != IPPROTO_UDP || std::size_t(read.size) < header + 8 + 7) {
            continue;
        }
        const auto* udp = reinterpret_cast<const udphdr*>(packet + header);
        const std::uint8_t* frame = packet + header + 8;
        if (ntohs(udp->dest) != port || frame[0] != 0xFF) {
            continue;
        }
        // Pelco-D: command 2's lowest bit marks the extended commands (presets, AUX, ...).
        const bool stop = frame[2] == 0 && frame[3] == 0 && frame[4] == 0 && frame[5] == 0;
        // The mask 0x1E covers the right, left, up and down bits, so zoom alone is not motion. A
        // pan right, 0x02, passes; a preset recall, 0x07, has the lowest bit set and is logged as
        // "other".
        const bool motion = (frame[3] & 0x01) == 0 && (frame[3] & 0x1E) != 0;
        // Five words, as ReadMotions expects: the tag, the destination host, the camera's address,
        // the kind and the stamp. QHostAddress takes the address in host byte order, hence ntohl.
        log << "frame " << QHostAddress(ntohl(ip->daddr)).toString() << ' ' << int(frame[1]) << ' '
            << (stop     ? "stop"
                : motion ? "motion"
                         : "other")
            << ' ' << *read.stamp << '\n';
        // Flushed at each frame, so the file is up to date even if the process is ended from
        // outside.
        log.flush();
    }
    return 0;
}

// A file that cannot be opened reads as an empty one. Skipping empty parts drops the piece after
// the last newline.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first motion frame to the camera at the host and address at or after the time.
std::optional<std::int64_t> FirstMotion(const std::map<QString, std::vector<std::int64_t>>& frames,
                                        const QString& key, std::int64_t after) {
    const auto found = frames.find(key);
    if (found == frames.end()) {
        return std::nullopt;
    }
    // The search relies on the times being in ascending order, which ReadMotions sees to. A frame
    // stamped exactly at the given time counts.
    const auto at = std::lower_bound(found->second.begin(), found->second.end(), after);
    return at == found->second.end() ? std::nullopt : std::optional(*at);
}

using MotionTimes = std::map<QString, std::vector<std::int64_t>>;

// Every motion frame the watchers saw, by "host/address", in time order.
MotionTimes ReadMotions(const QStringList& paths) {
    MotionTimes motions;
    for (const QString& path : paths) {
        for (const QString& line : Lines(path)) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 5 && words[3] == QLatin1String("motion")) {
                motions[words[1] + QLatin1Char('/') + words[2]].push_back(words[4].toLongLong());
            }
        }
    }
    // The logs are read one after another, so with several watchers a camera's times may be out of
    // order until they are sorted here.
    for (auto& [key, times] : motions) {
        std::sort(times.begin(), times.end());
    }
    return motions;
}

// What the desks' presses came to, and the time from each press taken to its motion seen.
struct PressCount {
    std::vector<std::chrono::nanoseconds> latencies;
    // Each press done ends either in latencies or in unseen, so this is always the sum of the two.
    int done = 0;
    int refused = 0;
    int unseen = 0;
};

PressCount CountPresses(const QCommandLineParser& args, const MotionTimes& motions) {
    // Camera N of the site is address a at host h: N = h * per_host + a, hosts from base.
    const int per_host = args.value("per-host").toInt();
    const QHostAddress base(args.value("first-host"));
    const auto key_of = [&](int camera) {
        // With 4 cameras a host, camera 6 is on host 5 / 4 = 1, the second, at address 5 % 4 + 1 =
        // 2. The division needs a per-host value above zero.
        const int host = (camera - 1) / per_host;
        const int address = (camera - 1) % per_host + 1;
        // The host's number is added to the address as an integer, so a long run of hosts carries
        // over into the next octet.
        return QHostAddress(base.toIPv4Address() + quint32(host)).toString() + QLatin1Char('/') +
               QString::number(address);
    };
    PressCount count;
    for (const QString& path : args.values("desks-log")) {
        for (const QString& line : Lines(path)) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() != 5 || words[0] != QLatin1String("press")) {
                continue;
            }
            if (words[4] != QLatin1String("done")) {
                ++count.refused;
                continue;
            }
            ++count.done;
            const std::int64_t sent = words[3].toLongLong();
            const std::optional<std::int64_t> seen =
                FirstMotion(motions, key_of(words[2].toInt()), sent);
            // A motion seen long after belongs to a later press: this one went unseen.
            if (!seen || *seen - sent > 2'000'000'000) {
                ++count.unseen;
                continue;
            }
            count.latencies.emplace_back(*seen - sent);
        }
    }
    return count;
}

// The direct line's counterpart of CountPresses. Presses with no motion at or after them give no
// sample, so the sample count may be below the number of presses logged.
std::vector<std::chrono::nanoseconds> DirectLatencies(const QCommandLineParser& args,
                                                      const MotionTimes& motions) {
    std::vector<std::chrono::nanoseconds> direct;
    const QString direct_key =
        args.value("direct-host") + QLatin1Char('/') + args.value("direct-address");
    for (const QString& line : Lines(args.value("direct-log"))) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 3) {
            if (const auto seen = FirstMotion(motions, direct_key, words[2].toLongLong())) {
                direct.emplace_back(*seen - words[2].toLongLong());
            }
        }
    }
    return direct;
}

// The lock changes recorded, and those whose previous holder was not the desk that held the
// camera: every change must name it.
std::pair<int, QStringList> CheckHolders(const QString& record) {
    std::map<int, QString> holders;
    int changes = 0;
    QStringList problems;
    for (const QString& line : Lines(record)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString topic = line.left(space);
        const QJsonObject message = QJsonDocument::fromJson(line.mid(space + 1).toUtf8()).object();
        // A status message that is not a desk's makes every holder unknown again, so the next lock
        // change of each camera has to name an empty previous holder.
        if (topic.endsWith(QLatin1String("/status")) && !topic.contains(QLatin1String("/desk/"))) {
            holders.clear();
        } else if (topic.endsWith(QLatin1String("/lock"))) {
            ++changes;
            const int camera = message.value("camera").toInt();
            // A camera not seen before gets an empty holder here, which matches a missing or empty
            // "previous". If b took over from a, a next change that still names a as previous is a
            // problem.
            if (message.value("previous").toString() != holders[camera]) {
                problems << line;
            }
            // Stored even after a mismatch, so that one wrong change is listed once and the
            // following ones are checked against the newest holder.
            holders[camera] = message.value("holder").toString();
        }
    }
    return {changes, problems};
}

// The cameras whose last report, once the run is over, says they move; each is printed.
int CamerasLeftMoving(const QStringList& paths) {
    int left_moving = 0;
    for (const QString& path : paths) {
        // One map for each file, since the same address can occur in several logs. Later reports
        // overwrite earlier ones, which leaves the last for each address.
        std::map<int, QString> moving;
        for (const QString& line : Lines(path)) {
            const QJsonObject report = QJsonDocument::fromJson(line.toUtf8()).object();
            if (report.contains("moving")) {
                moving[report.value("address").toInt()] = report.value("moving").toString();
            }
        }
        for (const auto& [address, motion] : moving) {
            if (motion != QLatin1String("none")) {
                ++left_moving;
                std::printf("  %s: address %d left %s\n", qPrintable(path), address,
                            qPrintable(motion));
            }
        }
    }
    return left_moving;
}

int RunAnalyse(const QCommandLineParser& args) {
    const MotionTimes motions = ReadMotions(args.values("watch-log"));
    const PressCount presses = CountPresses(args, motions);
    const std::vector<std::chrono::nanoseconds> direct = DirectLatencies(args, motions);
    const auto [changes, problems] = CheckHolders(args.value("record"));
    // This prints its findings as it goes, so they come out ahead of the table below.
    const int left_moving = CamerasLeftMoving(args.values("camera-log"));
    const LatencySummary s = Summarise(presses.latencies);
    const LatencySummary d = Summarise(direct);
    std::printf("presses the site took: %d (refused %d, motion not seen %d)\n", presses.done,
                presses.refused, presses.unseen);
    std::printf("intent -> wire (us)       median      p90      p99      max   samples\n");
    std::printf("  desk -> broker -> site %8.0f %8.0f %8.0f %8.0f %8zu\n", s.median_us, s.p90_us,
                s.p99_us, s.max_us, presses.latencies.size());
    std::printf("  direct line            %8.0f %8.0f %8.0f %8.0f %8zu\n", d.median_us, d.p90_us,
                d.p99_us, d.max_us, direct.size());
    std::printf("ratio: median %.1fx, p99 %.1fx\n", s.median_us / d.median_us, s.p99_us / d.p99_us);
    std::printf("lock changes: %d; a camera with two holders: %lld\n", changes,
                static_cast<long long>(problems.size()));
    for (const QString& problem : problems.mid(0, 5)) {
        std::printf("  %s\n", qPrintable(problem));
    }
    std::printf("cameras left moving after the run: %d\n", left_moving);
    // Runs without a single latency through the site or on the direct line fail too, so that
    // having measured nothing does not pass for success.
    return problems.isEmpty() && left_moving == 0 && !presses.latencies.empty() && !direct.empty()
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    for (const char* name : {"broker", "site", "desks", "prefix", "cameras", "seconds", "log",
                             "seed", "host", "port", "address", "per-host", "first-host",
                             "direct-host", "direct-address", "direct-log", "record"}) {
        // All modes share one set of options and each reads its own. One left out reads as an
        // empty string, and as 0 where a number is wanted.
        args.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    }
    // The three log options may be given more than once: the analysis reads them with values(),
    // which returns every file named.
    args.addOption({QStringLiteral("watch-log"), QString(), QStringLiteral("file")});
    args.addOption({QStringLiteral("desks-log"), QString(), QStringLiteral("file")});
    args.addOption({QStringLiteral("camera-log"), QString(), QStringLiteral("file")});
    args.addPositionalArgument(QStringLiteral("mode"),
                               QStringLiteral("desks, direct, watch or analyse"));
    args.process(app);
    // Without a mode this is an empty string, which matches none of the cases and ends in the
    // message and exit code 2.
    const QString mode = args.positionalArguments().value(0);
    if (mode == QLatin1String("desks")) {
        return RunDesks(args);
    }
    if (mode == QLatin1String("direct")) {
        return RunDirect(args);
    }
    if (mode == QLatin1String("watch")) {
        return RunWatch(args);
    }
    if (mode == QLatin1String("analyse")) {
        return RunAnalyse(args);
    }
    std::fprintf(stderr, "give a mode: desks, direct, watch or analyse\n");
    return 2;
}
