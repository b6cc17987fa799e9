// Position polling on a slow serial line: the keypad (its real window, presses synthesized by
// QTest as in bench_keypad, no X server) drives a Pelco-D camera on a 2400 bit/s line, and times
// a press of "Left" to the press's frame read off the line, with polling off and then on.
//
// The line is a pseudo-terminal pair: the keypad's serial link opens its slave, and the bench
// reads the master on a thread of its own, noting when each whole frame arrives, and carries
// every byte on to the talvero-camera program (a process of its own on a pseudo-terminal of its
// own, Pelco-D, address 1), and the camera's answers back. A pty does not hold bytes for their
// time at 2400 bit/s; the keypad's writer still holds the line for its settle pause after every
// frame, as it does on a real line, and that is what a press may wait for behind a query.
//
// Presses come at random moments (polling off, then on) and, with polling on, right after a
// query reached the line: the worst case, the query holding the line as the press comes.
// Loopback only: nothing but the pty pairs. Run it under xvfb-run (or any display).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "bench_stats.h"
#include "bench_support.h"
#include "camera_process.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "links/serial_write.h"
#include "settings/settings_store.h"
#include "station.h"
#include "widgets/icon_button.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaudRate = 2400;
constexpr int kRandomPresses = 60;
constexpr int kPressesAfterQuery = 40;

// Carries bytes between the keypad's line and the camera's, noting the frames the keypad wrote.
class LineBetween final {
public:
    LineBetween(int keypad_master, int camera_line)
        : m_keypad(keypad_master), m_camera(camera_line), m_thread([this] { Carry(); }) {}
    ~LineBetween() {
        m_running = false;
        m_thread.join();
    }
    LineBetween(const LineBetween&) = delete;
    LineBetween& operator=(const LineBetween&) = delete;

    // Left presses, stops and queries the keypad wrote, and when the last Left arrived.
    std::atomic<int> lefts{0};
    std::atomic<int> stops{0};
    std::atomic<int> queries{0};
    std::atomic<int> answer_bytes{0};
    std::atomic<Clock::rep> last_left{0};
    std::atomic<Clock::rep> last_stop{0};

private:
    void Carry() {
        std::vector<std::uint8_t> pending;
        while (m_running) {
            pollfd fds[2] = {{m_keypad, POLLIN, 0}, {m_camera, POLLIN, 0}};
            if (::poll(fds, 2, 5) <= 0) {
                continue;
            }
            std::uint8_t buffer[256];
            if ((fds[0].revents & POLLIN) != 0) {
                const ssize_t got = ::read(m_keypad, buffer, sizeof buffer);
                if (got > 0) {
                    const auto now = Clock::now();
                    pending.insert(pending.end(), buffer, buffer + got);
                    Note(pending, now);
                    static_cast<void>(::write(m_camera, buffer, std::size_t(got)));
                }
            }
            if ((fds[1].revents & POLLIN) != 0) {
                const ssize_t got = ::read(m_camera, buffer, sizeof buffer);
                if (got > 0) {
                    answer_bytes += int(got);
                    static_cast<void>(::write(m_keypad, buffer, std::size_t(got)));
                }
            }
        }
    }
    // Takes the whole Pelco-D frames off the front of the bytes read.
    void Note(std::vector<std::uint8_t>& bytes, Clock::time_point now) {
        while (bytes.size() >= 7) {
            const std::uint8_t sum =
                std::uint8_t(bytes[1] + bytes[2] + bytes[3] + bytes[4] + bytes[5]);
            if (bytes[0] != 0xFF || sum != bytes[6]) {
                bytes.erase(bytes.begin());
                continue;
            }
            const std::uint8_t command = bytes[3];
            if (command == 0x04) {
                last_left = now.time_since_epoch().count();
                ++lefts;
            } else if (command == 0x51 || command == 0x53 || command == 0x55) {
                ++queries;
            } else if (bytes[2] == 0 && command == 0 && bytes[4] == 0 && bytes[5] == 0) {
                last_stop = now.time_since_epoch().count();
                ++stops;
            }
            bytes.erase(bytes.begin(), bytes.begin() + 7);
        }
    }

    int m_keypad;
    int m_camera;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

struct PressSamples {
    std::vector<std::chrono::nanoseconds> to_line;
    std::vector<std::chrono::nanoseconds> stop_to_line;
    int lost = 0;
};

// A press of Left timed to its frame on the line, and the release to its stop.
void Press(IconButton* left, LineBetween& line, PressSamples& samples) {
    const int lefts = line.lefts;
    const int stops = line.stops;
    const auto before = Clock::now();
    QTest::mousePress(left, Qt::LeftButton);
    const bool written = SpinUntil([&] { return line.lefts > lefts; });
    const Clock::time_point at{Clock::duration{line.last_left.load()}};
    const auto released = Clock::now();
    QTest::mouseRelease(left, Qt::LeftButton);
    const bool stopped = SpinUntil([&] { return line.stops > stops; });
    if (!written || !stopped) {
        ++samples.lost;
        return;
    }
    samples.to_line.push_back(at - before);
    samples.stop_to_line.push_back(Clock::time_point{Clock::duration{line.last_stop.load()}} -
                                   released);
}

PressSamples RandomPresses(IconButton* left, LineBetween& line, std::mt19937& random) {
    std::uniform_int_distribution<int> gap_ms(50, 300);
    PressSamples samples;
    for (int i = 0; i < kRandomPresses; ++i) {
        QTest::qWait(gap_ms(random));
        Press(left, line, samples);
    }
    return samples;
}

// Each press as soon as a query has reached the line.
PressSamples PressesAfterQueries(IconButton* left, LineBetween& line) {
    PressSamples samples;
    for (int i = 0; i < kPressesAfterQuery; ++i) {
        const int queries = line.queries;
        if (!SpinUntil([&] { return line.queries > queries; })) {
            ++samples.lost;
            continue;
        }
        Press(left, line, samples);
    }
    return samples;
}

void PrintLine(const char* name, const PressSamples& samples) {
    const LatencySummary press = Summarise(samples.to_line);
    const LatencySummary stop = Summarise(samples.stop_to_line);
    std::printf(
        "  %-34s press median %6.2f ms, max %6.2f ms; release median %6.2f ms, max "
        "%6.2f ms (%zu, lost %d)\n",
        name, press.median_us / 1000, press.max_us / 1000, stop.median_us / 1000,
        stop.max_us / 1000, samples.to_line.size(), samples.lost);
}

// The camera's end of its pseudo-terminal, once the camera has made it.
int OpenCameraLine(const QString& link) {
    for (int i = 0; i < 500 && !QFileInfo::exists(link); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int fd = ::open(link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        MakeRaw(fd);
    }
    return fd;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString camera_link = dir.filePath("camera-pty");
    CameraProcess camera(TALVERO_CAMERA_PROGRAM, {"--pty", camera_link.toStdString(), "--protocol",
                                                  "d", "--addresses", "1"});
    const int camera_line = camera.Started() ? OpenCameraLine(camera_link) : -1;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (camera_line < 0 || master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "the camera's line or the keypad's did not open\n");
        return 1;
    }
    MakeRaw(master);
    LineBetween line(master, camera_line);

    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    Settings settings = DefaultSettings();
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.ComDevice = QString::fromLocal8Bit(::ptsname(master));
    settings.BaudRate = kBaudRate;
    station.UseSettings(settings);
    KeypadWindow keypad(station, store);
    keypad.show();
    if (!QTest::qWaitForWindowExposed(&keypad)) {
        std::fprintf(stderr, "the keypad was not shown\n");
        return 1;
    }
    station.OpenLinks();
    if (!station.SerialIsOpen()) {
        std::fprintf(stderr, "the serial link did not open\n");
        return 1;
    }
    station.SelectDevice(1);
    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    std::mt19937 random(2400);

    const PressSamples off = RandomPresses(left, line, random);
    const int queries_off = line.queries;
    // As the application does: answers paced, and the keypad's camera polled once commanded.
    station.PaceCameraAnswers();
    const auto on_start = Clock::now();
    const PressSamples on = RandomPresses(left, line, random);
    const PressSamples after_query = PressesAfterQueries(left, line);
    const double on_seconds = std::chrono::duration<double>(Clock::now() - on_start).count();

    std::printf(
        "press on Left to its frame, release to its stop, on a %d bit/s line (one frame "
        "holds it %.1f ms):\n",
        kBaudRate, double(FrameTimeOnLine(kBaudRate, 7).count()) / 1000);
    PrintLine("polling off, random moments", off);
    PrintLine("polling on, random moments", on);
    PrintLine("polling on, right after a query", after_query);
    std::printf(
        "  queries with polling off: %d; with polling on: %.1f a second, camera answered with "
        "%d bytes in all\n",
        queries_off, double(line.queries - queries_off) / on_seconds, line.answer_bytes.load());
    return 0;
}
