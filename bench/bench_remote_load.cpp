// The remote control under sustained load, in the shipped Application: its keypad window, its
// traffic log on the wire tap, its remote control turned on on 127.0.0.1 as the demo does it, the
// keypad's mark for a remote client following the server. Client threads with plain POSIX sockets
// (half on kept-alive HTTP connections, half on WebSockets, which also take every event the
// server pushes) alternate press and release, each on a camera of its own, paced so that together
// they send 1,000 commands a second for a minute. Each command makes one frame, to a loopback
// listener that a thread of its own reads. Reported: the commands sent, the replies by status,
// the datagrams that arrived, each command's time from its send to its datagram, the process's
// resident memory every second, and the keypad's own press (QTest's mouse press on "Left", as
// bench_keypad times it) to its datagram at a second listener, the same number of presses before
// the load and during it.
// The server counts plain HTTP commands by the client's address, so each HTTP client connects from
// an address of its own in 127.0.0.0/8; each WebSocket is counted apart. Every client stays under
// the 100 commands a second it may send.
// Loopback only: every endpoint is in 127.0.0.0/8. Run it under xvfb-run (or any display).
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "loopback_port.h"
#include "remote_client.h"
#include "settings/camera_row.h"
#include "settings/settings_store.h"
#include "widgets/icon_button.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int seconds = 60;
    int rate = 1000;  // commands a second, all clients together
    int clients = 12;
    int websockets = 6;  // of the clients; the rest use HTTP
    int presses = 300;   // the keypad's, before the load and again during it
};

// The keypad drives its own camera; client k drives camera kFirstLoadCamera + k.
constexpr int kKeypadCamera = 1;
constexpr int kFirstLoadCamera = 2;
// A client's commands are never closer than this, so that one catching up after a stall stays
// under the server's 100 a second.
constexpr std::chrono::microseconds kLeastGap{10500};

// One client's commands and what came of them. The times are filled before the run, so that
// nothing of the bench's own grows while the memory is watched.
struct LoadClient {
    int camera = 0;
    bool websocket = false;
    std::vector<Clock::time_point> sent;     // written by the client's thread
    std::vector<Clock::time_point> replied;  // written by the client's thread
    std::vector<Clock::time_point> arrived;  // written by the listener's thread
    int sent_count = 0;
    int arrived_count = 0;
    int out_of_turn = 0;  // a stop where a motion was due, or the other way round
    int ok = 0;
    std::map<int, int> other_statuses;  // status (0: the connection closed) to count
};

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Client k's address for plain HTTP: 127.0.1.(k + 1).
in_addr_t HttpSource(int client) {
    return (127U << 24) | (1U << 8) | in_addr_t(client + 1);
}

// One client: press and release in turn on its camera from its own slot in the schedule until
// the load's end, each reply read before the next command. Every command makes one frame, so the
// n-th datagram for the camera is the n-th command's.
void Drive(LoadClient& client, int index, const Options& options, std::uint16_t port,
           const std::string& token, Clock::time_point start, Clock::time_point end) {
    std::string buffer;
    const int fd =
        client.websocket ? OpenWebSocket(port, token, buffer) : Connect(port, HttpSource(index));
    const std::string camera = std::to_string(client.camera);
    const std::string press_body =
        R"({"camera": )" + camera + R"(, "motion": "right", "hold_ms": 10000})";
    const std::string release_body = R"({"camera": )" + camera + "}";
    const std::string press =
        client.websocket
            ? MaskedTextFrame(R"({"id": 1, "command": "press", )" + press_body.substr(1))
            : Request("press", press_body, token);
    const std::string release =
        client.websocket
            ? MaskedTextFrame(R"({"id": 2, "command": "release", )" + release_body.substr(1))
            : Request("release", release_body, token);
    const Clock::duration interval =
        std::chrono::nanoseconds(1000000000LL * options.clients / options.rate);
    const Clock::duration offset = interval * index / options.clients;
    Clock::time_point last = start - kLeastGap;
    for (int n = 0; fd >= 0 && n < int(client.sent.size()); ++n) {
        const Clock::time_point scheduled = start + offset + interval * n;
        // The last command is a release, so that no motion is left held.
        if (scheduled >= end && n % 2 == 0) {
            break;
        }
        std::this_thread::sleep_until(std::max(scheduled, last + kLeastGap));
        const std::string& command = n % 2 == 0 ? press : release;
        last = Clock::now();
        ::send(fd, command.data(), command.size(), MSG_NOSIGNAL);
        client.sent[std::size_t(n)] = last;
        ++client.sent_count;
        int status = 0;
        const bool read = client.websocket ? ReadWebSocketReply(fd, buffer, status)
                                           : ReadReply(fd, buffer, status);
        client.replied[std::size_t(n)] = Clock::now();
        if (read && status == 200) {
            ++client.ok;
        } else {
            ++client.other_statuses[read ? status : 0];
            if (!read) {
                break;
            }
        }
    }
    if (fd < 0) {
        ++client.other_statuses[0];
    } else {
        ::close(fd);
    }
}

// Takes every datagram at the load's listener and notes its arrival against its camera's client,
// until told to stop.
void Listen(int fd, std::vector<LoadClient>& clients, const std::atomic<bool>& stop, int& datagrams,
            int& strays) {
    timeval short_wait{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &short_wait, sizeof short_wait);
    std::uint8_t datagram[64];
    for (;;) {
        const ssize_t got = ::recv(fd, datagram, sizeof datagram, 0);
        const Clock::time_point now = Clock::now();
        if (got < 0) {
            if (stop) {
                return;
            }
            continue;
        }
        ++datagrams;
        const std::size_t index = std::size_t(datagram[1] - kFirstLoadCamera);
        if (got != 7 || datagram[0] != kSyncByte || index >= clients.size()) {
            ++strays;
            continue;
        }
        LoadClient& client = clients[index];
        const bool stop_frame = datagram[2] == 0 && datagram[3] == 0;
        if (stop_frame != (client.arrived_count % 2 == 1)) {
            ++client.out_of_turn;
        }
        if (client.arrived_count < int(client.arrived.size())) {
            client.arrived[std::size_t(client.arrived_count)] = now;
        }
        ++client.arrived_count;
    }
}

// The resident memory at each whole second of the load, from its start to its end.
void WatchMemory(std::vector<long>& samples, Clock::time_point start) {
    for (std::size_t second = 0; second < samples.size(); ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        samples[second] = ResidentKilobytes();
    }
}

void PrintLatency(const char* what, const std::vector<std::chrono::nanoseconds>& samples) {
    const LatencySummary s = Summarise(samples);
    std::printf("  %-34s %6zu: median %7.1f us, p99 %8.1f us, max %8.1f us\n", what, samples.size(),
                s.median_us, s.p99_us, s.max_us);
}

// The bench's course on the window's loop: the keypad's presses alone, then the load with the
// presses spread over it, then the keypad closed.
class LoadRun final : public QObject {
public:
    LoadRun(const Options& options, int load_listener, int keypad_listener, std::uint16_t port,
            std::string token)
        : m_options(options),
          m_load_listener(load_listener),
          m_keypad_listener(keypad_listener),
          m_port(port),
          m_token(std::move(token)),
          m_clients(std::size_t(options.clients)),
          m_memory(std::size_t(options.seconds) + 1) {
        const std::size_t per_client = std::size_t(options.seconds) * std::size_t(options.rate) /
                                           std::size_t(options.clients) +
                                       2;
        for (int k = 0; k < options.clients; ++k) {
            LoadClient& client = m_clients[std::size_t(k)];
            client.camera = kFirstLoadCamera + k;
            client.websocket = k < options.websockets;
            client.sent.assign(per_client, Clock::time_point{});
            client.replied.assign(per_client, Clock::time_point{});
            client.arrived.assign(per_client, Clock::time_point{});
        }
        m_quiet.reserve(std::size_t(options.presses));
        m_loaded.reserve(std::size_t(options.presses));
    }

    void Begin(KeypadWindow* keypad) {
        m_keypad = keypad;
        m_left = FindControl<IconButton>(*keypad, keypad_ids::kLeft);
        PressesFrom(Clock::now(), m_quiet, [this] { StartLoad(); });
    }

    int Report() const;

private:
    // The presses, one in each of as many equal slots of the load's length, at a random moment
    // in the middle half of its slot; then the next step.
    void PressesFrom(Clock::time_point start, std::vector<std::chrono::nanoseconds>& samples,
                     const std::function<void()>& then) {
        const Clock::duration slot =
            Clock::duration(std::chrono::seconds(m_options.seconds)) / m_options.presses;
        std::uniform_real_distribution<double> within(0.25, 0.75);
        for (int i = 0; i < m_options.presses; ++i) {
            const Clock::time_point at =
                start + slot * i +
                std::chrono::duration_cast<Clock::duration>(slot * within(m_random));
            const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(at - Clock::now(), Clock::duration::zero()));
            const bool last = i + 1 == m_options.presses;
            QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, &samples, last, then] {
                Press(samples);
                if (last) {
                    then();
                }
            });
        }
    }

    void Press(std::vector<std::chrono::nanoseconds>& samples) {
        std::uint8_t datagram[64];
        const Clock::time_point before = Clock::now();
        QTest::mousePress(m_left, Qt::LeftButton);
        const ssize_t got = ::recv(m_keypad_listener, datagram, sizeof datagram, 0);
        const Clock::time_point after = Clock::now();
        QTest::mouseRelease(m_left, Qt::LeftButton);
        ::recv(m_keypad_listener, datagram, sizeof datagram, 0);  // the stop
        if (got == 7) {
            samples.push_back(after - before);
        } else {
            ++m_lost_presses;
        }
    }

    void StartLoad() {
        // A moment for the clients to connect before the first command is due.
        m_start = Clock::now() + std::chrono::milliseconds(300);
        const Clock::time_point end = m_start + std::chrono::seconds(m_options.seconds);
        m_thread_cpu = ThreadCpuSeconds();
        m_process_cpu = ProcessCpuSeconds();
        m_listener = std::thread(Listen, m_load_listener, std::ref(m_clients), std::cref(m_stop),
                                 std::ref(m_datagrams), std::ref(m_strays));
        m_memory_watch = std::thread(WatchMemory, std::ref(m_memory), m_start);
        m_running = m_options.clients;
        for (int k = 0; k < m_options.clients; ++k) {
            m_threads.emplace_back([this, k, end] {
                Drive(m_clients[std::size_t(k)], k, m_options, m_port, m_token, m_start, end);
                if (--m_running == 0) {
                    QMetaObject::invokeMethod(
                        this, [this] { Finish(); }, Qt::QueuedConnection);
                }
            });
        }
        PressesFrom(m_start, m_loaded, [this] {
            m_presses_done = true;
            Finish();
        });
    }

    // Once the clients and the presses are both done.
    void Finish() {
        if (m_running > 0 || !m_presses_done || m_finished) {
            return;
        }
        m_finished = true;
        m_load_wall = std::chrono::duration<double>(Clock::now() - m_start).count();
        m_thread_cpu = ThreadCpuSeconds() - m_thread_cpu;
        m_process_cpu = ProcessCpuSeconds() - m_process_cpu;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_stop = true;
        m_listener.join();
        m_memory_watch.join();
        m_keypad->reject();
    }

    void ReportLoad() const;
    void ReportMemory() const;
    void ReportPresses() const;

    Options m_options;
    int m_load_listener;
    int m_keypad_listener;
    std::uint16_t m_port;
    std::string m_token;
    std::vector<LoadClient> m_clients;
    std::vector<long> m_memory;
    std::vector<std::chrono::nanoseconds> m_quiet;
    std::vector<std::chrono::nanoseconds> m_loaded;
    int m_lost_presses = 0;
    KeypadWindow* m_keypad = nullptr;
    IconButton* m_left = nullptr;
    std::mt19937 m_random{20261217};
    Clock::time_point m_start;
    std::vector<std::thread> m_threads;
    std::thread m_listener;
    std::thread m_memory_watch;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_stop{false};
    bool m_presses_done = false;
    bool m_finished = false;
    int m_datagrams = 0;
    int m_strays = 0;
    double m_load_wall = 0;
    double m_thread_cpu = 0;
    double m_process_cpu = 0;
};

void LoadRun::ReportLoad() const {
    int sent = 0;
    int ok = 0;
    int out_of_turn = 0;
    std::map<int, int> others;
    // By way: [0] HTTP, [1] WebSocket.
    std::vector<std::chrono::nanoseconds> to_datagram[2];
    std::vector<std::chrono::nanoseconds> to_reply[2];
    std::vector<std::chrono::nanoseconds> all;
    for (const LoadClient& client : m_clients) {
        sent += client.sent_count;
        ok += client.ok;
        out_of_turn += client.out_of_turn;
        for (const auto& [status, count] : client.other_statuses) {
            others[status] += count;
        }
        for (int n = 0; n < client.sent_count; ++n) {
            const Clock::time_point sent_at = client.sent[std::size_t(n)];
            to_reply[client.websocket].push_back(client.replied[std::size_t(n)] - sent_at);
            if (n < client.arrived_count) {
                to_datagram[client.websocket].push_back(client.arrived[std::size_t(n)] - sent_at);
                all.push_back(to_datagram[client.websocket].back());
            }
        }
    }
    std::printf("load: %d clients (%d HTTP, %d WebSocket), %d commands a second planned for %d s\n",
                m_options.clients, m_options.clients - m_options.websockets, m_options.websockets,
                m_options.rate, m_options.seconds);
    std::printf(
        "  commands sent %d (%.1f a second over the %.1f s to the last reply); replies "
        "200: %d\n",
        sent, double(sent) / m_load_wall, m_load_wall, ok);
    for (const auto& [status, count] : others) {
        std::printf("  replies with status %d (0: no reply, the connection closed): %d\n", status,
                    count);
    }
    std::printf("  datagrams at the listener %d (not a client's camera %d, out of turn %d)\n",
                m_datagrams, m_strays, out_of_turn);
    PrintLatency("command -> datagram, all", all);
    PrintLatency("command -> datagram, HTTP", to_datagram[0]);
    PrintLatency("command -> datagram, WebSocket", to_datagram[1]);
    PrintLatency("command -> reply, HTTP", to_reply[0]);
    PrintLatency("command -> reply, WebSocket", to_reply[1]);
    std::printf(
        "  CPU over the load: the window's thread %.1f%% of one core; the process (the "
        "clients' threads too) %.1f%%\n",
        100 * m_thread_cpu / m_load_wall, 100 * m_process_cpu / m_load_wall);
}

void LoadRun::ReportMemory() const {
    std::printf("  resident memory (KiB) at second:");
    for (std::size_t second = 0; second < m_memory.size(); second += 10) {
        std::printf(" %zu: %ld", second, m_memory[second]);
    }
    if ((m_memory.size() - 1) % 10 != 0) {
        std::printf(" %zu: %ld", m_memory.size() - 1, m_memory.back());
    }
    std::printf("\n");
    if (m_memory.size() > 10) {
        std::printf(
            "  growth from second 10 to the end: %+ld KiB; lowest %ld, highest %ld after "
            "second 10\n",
            m_memory.back() - m_memory[10],
            *std::min_element(m_memory.begin() + 10, m_memory.end()),
            *std::max_element(m_memory.begin() + 10, m_memory.end()));
    }
}

void LoadRun::ReportPresses() const {
    const LatencySummary quiet = Summarise(m_quiet);
    const LatencySummary loaded = Summarise(m_loaded);
    std::printf(
        "keypad press (QTest on Left) -> datagram, %zu before the load and %zu during it "
        "(lost %d):\n",
        m_quiet.size(), m_loaded.size(), m_lost_presses);
    PrintLatency("before the load", m_quiet);
    PrintLatency("during the load", m_loaded);
    std::printf("  during / before: median %.2f, p99 %.2f\n", loaded.median_us / quiet.median_us,
                loaded.p99_us / quiet.p99_us);
}

int LoadRun::Report() const {
    ReportLoad();
    ReportMemory();
    ReportPresses();
    int sent = 0;
    int ok = 0;
    int arrived = 0;
    for (const LoadClient& client : m_clients) {
        sent += client.sent_count;
        ok += client.ok;
        arrived += client.arrived_count;
    }
    return m_finished && ok == sent && arrived == sent && m_lost_presses == 0 ? 0 : 1;
}

Options ParseOptions(int argc, char* argv[]) {
    Options options;
    const std::pair<const char*, int*> flags[] = {{"--seconds", &options.seconds},
                                                  {"--rate", &options.rate},
                                                  {"--clients", &options.clients},
                                                  {"--websockets", &options.websockets},
                                                  {"--presses", &options.presses}};
    for (int i = 1; i + 1 < argc; ++i) {
        for (const auto& [name, value] : flags) {
            if (std::strcmp(argv[i], name) == 0) {
                *value = std::atoi(argv[i + 1]);
            }
        }
    }
    return options;
}

// A Pelco-D camera over UDP on a row of its own, to the port on 127.0.0.1, never polled, so
// that every frame it takes is a command's.
CameraRow RowTo(std::uint16_t port) {
    CameraRow row(Protocol::PelcoD, TransportKind::Udp,
                  {QHostAddress(QHostAddress::LocalHost).toString(), port, {}});
    row.poll = false;
    return row;
}

}  // namespace

int main(int argc, char* argv[]) {
    const Options options = ParseOptions(argc, argv);
    if (options.seconds < 10 || options.clients < 1 || options.presses < 1 ||
        options.websockets > options.clients ||
        options.rate > options.clients * 1000000 / int(kLeastGap.count())) {
        std::fprintf(stderr,
                     "--seconds at least 10, and at most %lld commands a second per "
                     "client\n",
                     1000000LL / kLeastGap.count());
        return 2;
    }
    QApplication app(argc, argv);
    PrepareQtApplication();
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    Settings defaults;
    store.WriteDefaultSettings(defaults);
    quint16 load_port = 0;
    const int load_listener = LoopbackListener(load_port);
    quint16 keypad_port = 0;
    const int keypad_listener = LoopbackListener(keypad_port);
    Application talvero(store, [&](Settings& settings) {
        // The keypad's own receive port; no camera is sent there.
        settings.IPPort = FreeLoopbackPort();
        settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
        settings.CameraRows[kKeypadCamera] = RowTo(keypad_port);
        for (int k = 0; k < options.clients; ++k) {
            settings.CameraRows[kFirstLoadCamera + k] = RowTo(load_port);
        }
    });
    if (!talvero.Remote().StartOnLoopback()) {
        std::fprintf(stderr, "remote control: %s\n", qPrintable(talvero.Remote().Error()));
        return 1;
    }
    LoadRun run(options, load_listener, keypad_listener, talvero.Remote().Server().Port(),
                talvero.Remote().Token().toStdString());
    QObject::connect(&talvero, &Application::LinksOpened, &run, [&](KeypadWindow* keypad) {
        talvero.GetStation().SelectDevice(kKeypadCamera);
        run.Begin(keypad);
    });
    talvero.Run();
    return run.Report();
}
