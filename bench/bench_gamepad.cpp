// A gamepad's stick, through SDL's virtual pad and the gamepad source polling at its real rate,
// to the datagram on a loopback listener: the time from a change of the stick (made at a random
// moment against the poll timer) to the frame's arrival, median and p99 beside the poll
// interval; and the processor time the polling costs while nothing changes.
// Loopback only: every endpoint is 127.0.0.1.
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <QCoreApplication>
#include <QTimer>

#include "bench_stats.h"
#include "bench_support.h"
#include "gamepad_source.h"
#include "station.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while.
void RunFor(std::chrono::milliseconds duration) {
    QTimer::singleShot(duration, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The station sending every camera's frames to the loopback listener.
void ConfigureStation(Station& station, quint16 port) {
    station.settings = DefaultSettings();
    station.settings.IPPort = port;
    station.settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    station.settings.FlagCom = 0;
    station.settings.FlagLan = 1;
    station.ApplySavedSettings();
    station.OpenLinks(LinkUse::SendOnly);
}

// SDL's virtual game controller, its triggers at rest; nullptr when SDL cannot make one.
SDL_Joystick* AttachVirtualPad(int& index) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "bench pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (pad == nullptr) {
        return nullptr;
    }
    for (const SDL_GameControllerAxis trigger :
         {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
        SDL_JoystickSetVirtualAxis(pad, trigger, -32768);
    }
    return pad;
}

constexpr int kChanges = 1000;

// Each change turns the stick from full left to full right or back, at a random moment against
// the poll timer: a new frame each time. Gives the time from each change to its datagram.
std::vector<std::chrono::nanoseconds> StickLatencies(SDL_Joystick* pad, int listener) {
    std::vector<Clock::time_point> changed_at;
    std::vector<Clock::time_point> arrived_at;
    std::mutex arrivals;
    std::thread receiver([&] {
        std::uint8_t datagram[64];
        for (int i = 0; i < kChanges; ++i) {
            if (::recv(listener, datagram, sizeof datagram, 0) <= 0) {
                break;
            }
            const std::lock_guard<std::mutex> lock(arrivals);
            arrived_at.push_back(Clock::now());
        }
    });
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wait_us(15000, 35000);
    int made = 0;
    std::function<void()> change = [&] {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX,
                                   made % 2 == 0 ? Sint16{32767} : Sint16{-32767});
        changed_at.push_back(Clock::now());
        if (++made < kChanges) {
            QTimer::singleShot(std::chrono::microseconds(wait_us(random)).count() / 1000,
                               Qt::PreciseTimer, change);
        } else {
            QTimer::singleShot(200, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    };
    QTimer::singleShot(0, change);
    QCoreApplication::exec();
    receiver.join();

    std::vector<std::chrono::nanoseconds> latencies;
    const std::lock_guard<std::mutex> lock(arrivals);
    for (std::size_t i = 0; i < arrived_at.size() && i < changed_at.size(); ++i) {
        latencies.push_back(arrived_at[i] - changed_at[i]);
    }
    return latencies;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("SDL_VIDEODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    quint16 port = 0;
    const int listener = LoopbackListener(port);
    ConfigureStation(station, port);

    const GamepadSettings settings = DefaultGamepadSettings();
    GamepadSource source(station, settings);
    if (!source.Open()) {
        std::fprintf(stderr, "SDL: %s\n", qPrintable(source.Error()));
        return 1;
    }
    int index = -1;
    SDL_Joystick* pad = AttachVirtualPad(index);
    if (pad == nullptr) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        return 1;
    }
    source.Start();
    RunFor(std::chrono::milliseconds(100));

    // Idle: the pad attached and at rest, the timer polling.
    const double idle_start = ProcessorSeconds();
    const int idle_seconds = 5;
    RunFor(std::chrono::seconds(idle_seconds));
    const double idle_cpu = ProcessorSeconds() - idle_start;
    const double ticks = idle_seconds * 1000.0 / GamepadSource::kPollInterval.count();

    const std::vector<std::chrono::nanoseconds> latencies = StickLatencies(pad, listener);
    const LatencySummary summary = Summarise(latencies);
    std::printf("poll interval: %lld ms\n",
                static_cast<long long>(GamepadSource::kPollInterval.count()));
    std::printf(
        "stick change to datagram, %zu of %d changes: median %.2f ms, p99 %.2f ms, "
        "max %.2f ms\n",
        latencies.size(), kChanges, summary.median_us / 1000, summary.p99_us / 1000,
        summary.max_us / 1000);
    std::printf("polling at rest: %.1f%% of a core, %.3f ms a tick\n",
                100.0 * idle_cpu / idle_seconds, 1000.0 * idle_cpu / ticks);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    return latencies.size() == static_cast<std::size_t>(kChanges) ? 0 : 1;
}
