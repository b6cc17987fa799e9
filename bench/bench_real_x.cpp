// The talvero program itself under a real X server (Xvfb), worked with XTest as an operator's
// mouse and keyboard arrive: each figure runs from the moment the bench hands the fake input to
// the X server (CLOCK_REALTIME, just before the request is flushed) to the kernel's time stamp
// of the datagram (SO_TIMESTAMPNS, the same clock). Parts, all by default:
//   --press    press and release on the keypad's "Left" key to its motion and its stop frame,
//              beside a bare Qt widget (bench_bare_widget) that sends the same two datagrams,
//              in interleaved blocks, several rounds;
//   --camera   the keyboard: Ctrl+Right (or Ctrl+Left) and at once Left, to the motion frame of
//              the new camera, beside Ctrl tapped and Left, and Left alone, interleaved;
//   --startup  fresh starts: from exec to the keypad mapped, to its face painted on the server,
//              to its receive socket bound (its links open), and to the datagram of a press on
//              "Left" made as soon as the bench sees that socket; beside fresh starts of Qt's
//              hello world (bench_hello_world), from exec to its face on the server, in turn;
//   --idle     an idle keypad (gamepad on, no pad): its wake-ups over 30 s, and what woke it.
// Loopback only: it refuses to run where any network interface but lo exists (run it through
// scripts/in-private-network.sh), and every endpoint it configures is 127.0.0.1.
//   bench_real_x [--press] [--camera] [--startup] [--idle] [--rounds N] [--presses N]
//                [--starts N] [--idle-seconds N] [--gap-ms LOW HIGH]
// --gap-ms: the pause before and after each press or release, drawn between LOW and HIGH
// (15 to 35 ms by default).
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loopback_port.h"
#include "port_watch.h"
#include "stamped_receive.h"

// Xlib last: its macros (None, Bool, KeyPress ...) would clash with anything included after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Nanos = std::int64_t;

// The keypad's template (keypad_window.cpp): 123 by 164 units; "Left" at 32,108, 28 by 22.
constexpr int kTemplateWidth = 123;
constexpr int kTemplateHeight = 164;
constexpr int kLeftCentreX = 32 + 14;
constexpr int kLeftCentreY = 108 + 11;
// Inside the "PTZ" group's frame, above every control: a click there only activates the window.
constexpr int kNeutralX = 100;
constexpr int kNeutralY = 40;
// The rows below the keys (the lower edge of the three bottom keys and of the speed group),
// where neither the pointer at "Left" nor the focus changes a pixel: compared with the settled
// keypad to see when its face is on the server.
constexpr int kStripTop = 140;
constexpr int kStripBottom = 150;

constexpr const char* kKeypadTitle = "Talvero";
constexpr const char* kBareTitle = "Bare widget";
constexpr const char* kHelloTitle = "Hello world";
constexpr int kReceiveTimeoutMs = 2000;
// The whole run may take no longer than this; then every program it started is killed.
constexpr unsigned kWatchdogSeconds = 900;

Nanos Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanos(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepMs(double milliseconds) {
    const auto nanos = static_cast<long>(milliseconds * 1e6);
    timespec pause{nanos / 1'000'000'000, nanos % 1'000'000'000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// --- the programs the bench starts, killed by the watchdog if the run overstays -----------------

constexpr int kMaxChildren = 64;
pid_t g_children[kMaxChildren] = {};

void OnWatchdog(int) {
    constexpr char kText[] = "bench_real_x: over the time limit; stopping\n";
    for (const pid_t child : g_children) {
        if (child > 0) {
            ::kill(child, SIGKILL);
        }
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(3);
}

void Remember(pid_t child) {
    for (pid_t& slot : g_children) {
        if (slot == 0) {
            slot = child;
            return;
        }
    }
}

void Forget(pid_t child) {
    for (pid_t& slot : g_children) {
        if (slot == child) {
            slot = 0;
        }
    }
}

std::string ProgramBeside(const char* name) {
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? std::size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts a program with XDG_CONFIG_HOME (and the runtime folder) in dir, its output in
// dir/NAME.log. exec_time, when given, receives the moment just before execve, from the child.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& dir, Nanos* exec_time = nullptr) {
    auto* shared = static_cast<Nanos*>(
        ::mmap(nullptr, sizeof(Nanos), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    const std::string log = dir + "/" + program.substr(program.rfind('/') + 1) + ".log";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        *shared = Now();
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Remember(child);
    // The child writes its time just before it execs; a child that never gets there leaves 0.
    if (exec_time != nullptr) {
        for (int i = 0; i < 1000 && *shared == 0; ++i) {
            SleepMs(0.1);
        }
        *exec_time = *shared;
    }
    ::munmap(shared, sizeof(Nanos));
    return child;
}

void StopProgram(pid_t child) {
    ::kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) == child) {
            Forget(child);
            return;
        }
        SleepMs(10);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    Forget(child);
}

// The interfaces of this process's own network namespace (sysfs may show another's).
bool OnlyLoopback() {
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr) {
        return false;
    }
    bool only_lo = true;
    for (const struct if_nameindex* entry = interfaces; entry->if_index != 0; ++entry) {
        only_lo = only_lo && std::strcmp(entry->if_name, "lo") == 0;
    }
    ::if_freenameindex(interfaces);
    return only_lo;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/bench-real-x-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("a temporary folder");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Every stored value, as scripts/loopback-settings.sh writes them (so that no value is reset at
// the start and no box opens): all eight endpoints 127.0.0.1, the network link alone, the keypad
// at 40,40 and fully opaque, the gamepad on.
void WriteSettings(const std::string& dir, int port) {
    ::mkdir((dir + "/Ostrevan").c_str(), 0700);
    std::ofstream file(dir + "/Ostrevan/Talvero.conf");
    file << "[Settings]\nIPMask=255.255.255.0\nIPPort=" << port << "\n";
    for (const char* n : {"", "2", "3", "4", "5", "6", "7", "8"}) {
        file << "IPAddress" << n << "=127.0.0.1\n";
    }
    file << "StringNum=1-64\n";
    for (const char* n : {"2", "3", "4", "5", "6", "7", "8"}) {
        file << "StringNum" << n << "=\n";
    }
    file << "BaudRate=2400\nProtocol=0\nComPort=1\nFlagCom=0\nFlagLan=1\nHue=255\nLeft=40\n"
            "Top=40\n\n[Gamepad]\nEnabled=1\n";
}

// --- what arrives on loopback, with the kernel's time stamps ------------------------------------

using Datagram = StampedDatagram;

bool IsMotionLeft(const Datagram& d, int camera) {
    return d.size == 7 && d.bytes[1] == camera && d.bytes[2] == 0x00 && d.bytes[3] == 0x04;
}

bool IsStop(const Datagram& d, int camera) {
    return d.size == 7 && d.bytes[1] == camera && d.bytes[2] == 0 && d.bytes[3] == 0 &&
           d.bytes[4] == 0 && d.bytes[5] == 0;
}

bool WaitReadable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeout_ms) == 1;
}

// A UDP socket on 127.0.0.1 that time-stamps what it receives.
class StampedReceiver {
public:
    StampedReceiver() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            std::perror("receiver");
            std::exit(1);
        }
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~StampedReceiver() { ::close(m_fd); }
    StampedReceiver(const StampedReceiver&) = delete;
    StampedReceiver& operator=(const StampedReceiver&) = delete;

    int Port() const { return m_port; }

    std::optional<Datagram> Receive(int timeout_ms) {
        if (!WaitReadable(m_fd, timeout_ms)) {
            return std::nullopt;
        }
        Datagram d;
        sockaddr_in from{};
        const StampedRead read =
            ReceiveStamped(m_fd, d.bytes.data(), d.bytes.size(), &from, sizeof from);
        if (read.size < 0 || !read.stamp) {
            return std::nullopt;
        }
        d.size = std::size_t(read.size);
        d.stamp = *read.stamp;
        d.from_port = ntohs(from.sin_port);
        return d;
    }

    // Whatever arrived late or stray is dropped before a trial.
    int Drain() {
        int dropped = 0;
        while (Receive(0)) {
            ++dropped;
        }
        return dropped;
    }

private:
    int m_fd;
    int m_port = 0;
};

// --- the X server -------------------------------------------------------------------------------

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // A point given in the keypad template's units, on the screen.
    std::pair<int, int> At(int units_x, int units_y) const {
        return {x + width * units_x / kTemplateWidth, y + height * units_y / kTemplateHeight};
    }
};

// Windows come and go while the bench looks at them (a box closing, a program ending): a request
// about one that is gone fails, and the caller sees nothing found.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

class XSession {
public:
    XSession() : m_display(XOpenDisplay(nullptr)) {
        XSetErrorHandler(IgnoreXError);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (m_display == nullptr ||
            !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            std::fprintf(stderr,
                         "bench_real_x: needs an X server with XTest (run under xvfb-run)\n");
            std::exit(1);
        }
        // The bench's requests go through even while another client has the server grabbed.
        XTestGrabControl(m_display, True);
    }
    ~XSession() { XCloseDisplay(m_display); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* Get() const { return m_display; }
    Window Root() const { return DefaultRootWindow(m_display); }

    std::string NameOf(Window window) const {
        char* name = nullptr;
        std::string text;
        if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
            text = name;
            XFree(name);
        }
        return text;
    }

    // A mapped top-level window of that caption, or 0.
    Window FindViewable(const std::string& name) const {
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, Root(), &root_return, &parent, &children, &count) == 0) {
            return 0;
        }
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && NameOf(children[i]) == name) {
                found = children[i];
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    Window WaitForWindow(const std::string& name, int timeout_ms) const {
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            if (const Window window = FindViewable(name)) {
                return window;
            }
            SleepMs(10);
        }
        return 0;
    }

    Rect Geometry(Window window) const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, window, &attributes);
        Window child = 0;
        Rect rect;
        XTranslateCoordinates(m_display, window, Root(), 0, 0, &rect.x, &rect.y, &child);
        rect.width = attributes.width;
        rect.height = attributes.height;
        return rect;
    }

    // As the window manager's close box would: the window's own WM_DELETE_WINDOW.
    void Close(Window window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    void MoveTo(std::pair<int, int> point) const {
        XTestFakeMotionEvent(m_display, -1, point.first, point.second, CurrentTime);
        XSync(m_display, False);
    }

    // The fake input is handed over by the flush; its time is taken just before.
    Nanos Button(bool down) const {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        return Flush();
    }

    Nanos Keys(const std::vector<std::pair<KeySym, bool>>& strokes) const {
        for (const auto& [key, down] : strokes) {
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False,
                              CurrentTime);
        }
        return Flush();
    }

    Nanos Flush() const {
        const Nanos now = Now();
        XFlush(m_display);
        return now;
    }

    // The window's pixels in the rows given in template units, or nothing while it cannot be
    // read.
    std::vector<char> Strip(Window window, const Rect& rect) const {
        const int top = rect.height * kStripTop / kTemplateHeight;
        const int bottom = rect.height * kStripBottom / kTemplateHeight;
        XImage* image = XGetImage(m_display, window, 0, top, unsigned(rect.width),
                                  unsigned(bottom - top), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        std::vector<char> pixels(
            image->data, image->data + std::ptrdiff_t(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return pixels;
    }

    // All of the window's pixels, or nothing while it cannot be read.
    std::vector<char> Pixels(Window window, const Rect& rect) const {
        XImage* image = XGetImage(m_display, window, 0, 0, unsigned(rect.width),
                                  unsigned(rect.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        std::vector<char> pixels(
            image->data, image->data + std::ptrdiff_t(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* m_display;
};

// --- figures ------------------------------------------------------------------------------------

struct Spread {
    double median_us = 0;
    double p90_us = 0;
    double max_us = 0;
    std::size_t count = 0;
};

Spread SpreadOf(std::vector<Nanos> samples) {
    Spread spread;
    if (samples.empty()) {
        return spread;
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        const auto index =
            std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())));
        return double(samples[index]) / 1000.0;
    };
    spread.median_us = at(0.5);
    spread.p90_us = at(0.9);
    spread.max_us = double(samples.back()) / 1000.0;
    spread.count = samples.size();
    return spread;
}

std::string Range(const std::vector<double>& values, const char* format) {
    if (values.empty()) {
        return "-";
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, format, *low, *high);
    return text;
}

struct Options {
    std::set<std::string> parts;
    int rounds = 8;
    int presses = 36;
    int starts = 15;
    int idle_seconds = 30;
};

std::mt19937 g_random(20240611);
double g_gap_low_ms = 15;
double g_gap_high_ms = 35;

// A pause between one trial's steps, drawn anew each time so that nothing the program does on a
// period lines up with the presses.
void Gap() {
    SleepMs(std::uniform_real_distribution<double>(g_gap_low_ms, g_gap_high_ms)(g_random));
}

// One press and release through X; the times to the motion and the stop frame.
struct Trial {
    Nanos press = 0;
    Nanos release = 0;
    int from_port = 0;
    decltype(Datagram::bytes) motion{};
};

std::optional<Trial> Click(const XSession& x, StampedReceiver& receiver) {
    receiver.Drain();
    Trial trial;
    const Nanos pressed = x.Button(true);
    const std::optional<Datagram> motion = receiver.Receive(kReceiveTimeoutMs);
    Gap();
    const Nanos released = x.Button(false);
    const std::optional<Datagram> stop = receiver.Receive(kReceiveTimeoutMs);
    Gap();
    if (!motion || !stop || !IsMotionLeft(*motion, 1) || !IsStop(*stop, 1)) {
        return std::nullopt;
    }
    trial.press = motion->stamp - pressed;
    trial.release = stop->stamp - released;
    trial.from_port = motion->from_port;
    trial.motion = motion->bytes;
    return trial;
}

struct Samples {
    std::vector<Nanos> press;
    std::vector<Nanos> release;
};

void PrintRow(const char* name, const Spread& s) {
    std::printf("  %-46s median %7.1f us  p90 %7.1f us  max %8.1f us  (%zu)\n", name, s.median_us,
                s.p90_us, s.max_us, s.count);
}

void PrintRowMs(const char* name, const Spread& s) {
    std::printf("  %-46s median %6.1f ms  p90 %6.1f ms  max %6.1f ms  (%zu)\n", name,
                s.median_us / 1000, s.p90_us / 1000, s.max_us / 1000, s.count);
}

// Counted clicks in a row on one window. The first good click of a block, which moves the pointer
// to the window and the focus into it, comes before them and is not counted: an operator's clicks
// land on a keypad that is already the active window. (The very first click of all may read the
// stop the keypad sends as its links open in place of its motion frame: it is no good click.)
constexpr int kBlockClicks = 9;

// The keypad beside the bare widget: short blocks of clicks on one, then the other, in turn,
// the first block's window swapped each round.
int RunPress(const XSession& x, StampedReceiver& receiver, const Rect& keypad_rect, Window bare,
             const Options& options) {
    const Rect bare_rect = x.Geometry(bare);
    const std::pair<int, int> targets[2] = {
        keypad_rect.At(kLeftCentreX, kLeftCentreY),
        {bare_rect.x + bare_rect.width / 2, bare_rect.y + bare_rect.height / 2}};
    Samples all[2];
    std::vector<double> press_ratios;
    std::vector<double> release_ratios;
    int failures = 0;
    decltype(Datagram::bytes) first_motion[2] = {};
    bool seen[2] = {false, false};
    std::printf(
        "press and release through X, %d rounds of %d counted clicks on each, in blocks of %d:\n",
        options.rounds, options.presses, kBlockClicks);
    for (int round = 0; round < options.rounds; ++round) {
        Samples this_round[2];
        for (int block = 0; block < 2 * ((options.presses + kBlockClicks - 1) / kBlockClicks);
             ++block) {
            const int target = (block + round) % 2;
            x.MoveTo(targets[target]);
            SleepMs(50);
            int block_port = 0;
            for (int i = 0; i <= kBlockClicks; ++i) {
                const std::optional<Trial> trial = Click(x, receiver);
                if (!trial) {
                    ++failures;
                    continue;
                }
                if (block_port == 0) {
                    block_port = trial->from_port;
                    if (!seen[target]) {
                        first_motion[target] = trial->motion;
                        seen[target] = true;
                    }
                    continue;
                }
                if (trial->from_port != block_port) {
                    ++failures;
                    continue;
                }
                this_round[target].press.push_back(trial->press);
                this_round[target].release.push_back(trial->release);
            }
        }
        const Spread kp = SpreadOf(this_round[0].press);
        const Spread bp = SpreadOf(this_round[1].press);
        const Spread kr = SpreadOf(this_round[0].release);
        const Spread br = SpreadOf(this_round[1].release);
        press_ratios.push_back(kp.median_us / bp.median_us);
        release_ratios.push_back(kr.median_us / br.median_us);
        std::printf(
            "  round %d: press median keypad %.1f us, bare %.1f us (%.2fx); release keypad "
            "%.1f us, bare %.1f us (%.2fx)\n",
            round + 1, kp.median_us, bp.median_us, press_ratios.back(), kr.median_us, br.median_us,
            release_ratios.back());
        for (int t = 0; t < 2; ++t) {
            all[t].press.insert(all[t].press.end(), this_round[t].press.begin(),
                                this_round[t].press.end());
            all[t].release.insert(all[t].release.end(), this_round[t].release.begin(),
                                  this_round[t].release.end());
        }
    }
    const Spread kp = SpreadOf(all[0].press);
    const Spread bp = SpreadOf(all[1].press);
    const Spread kr = SpreadOf(all[0].release);
    const Spread br = SpreadOf(all[1].release);
    std::printf("all rounds (XTest press or release to the datagram's kernel time stamp):\n");
    PrintRow("keypad \"Left\": press to motion frame", kp);
    PrintRow("bare widget: press to the same frame", bp);
    PrintRow("keypad \"Left\": release to stop frame", kr);
    PrintRow("bare widget: release to the same frame", br);
    std::printf(
        "ratio keypad / bare widget: press median %.2fx, p90 %.2fx; release median %.2fx, p90 "
        "%.2fx; per-round medians: press %s, release %s\n",
        kp.median_us / bp.median_us, kp.p90_us / bp.p90_us, kr.median_us / br.median_us,
        kr.p90_us / br.p90_us, Range(press_ratios, "%.2f..%.2fx").c_str(),
        Range(release_ratios, "%.2f..%.2fx").c_str());
    std::printf("same motion datagram from both: %s; clicks lost or stray: %d\n",
                seen[0] && seen[1] && first_motion[0] == first_motion[1] ? "yes" : "NO", failures);
    return failures == 0 ? 0 : 1;
}

// Three kinds of keystrokes in turn, each ending in Left pressed at once, timed to the motion
// frame: Left alone; Ctrl pressed and let go, then Left; Ctrl+Right (or Ctrl+Left, back to
// camera 1), then Left, whose frame is for the new camera. The second differs from the third only
// by the arrow's press and release, which make the camera change; a Ctrl press costs the keypad
// a round trip to the X server either way (the opacity keys look at Shift). The camera is never
// moving when it changes, so no stop comes between.
int RunCamera(const XSession& x, StampedReceiver& receiver, const Rect& keypad_rect,
              const Options& options) {
    // The keys work while the keypad is the active window: a click on its frame makes it so.
    x.MoveTo(keypad_rect.At(kNeutralX, kNeutralY));
    x.Button(true);
    x.Button(false);
    SleepMs(200);
    receiver.Drain();
    enum Kind { kAlone, kCtrl, kChange, kKinds };
    std::vector<Nanos> to_motion[kKinds];
    std::vector<Nanos> alone_release;
    std::vector<double> change_costs;
    int camera = 1;
    int failures = 0;
    for (int round = 0; round < options.rounds; ++round) {
        std::vector<Nanos> this_round[kKinds];
        for (int i = 0; i < kKinds * options.presses; ++i) {
            const int kind = (i + round) % kKinds;
            const int step = camera == 1 ? 1 : -1;
            const int expected = camera + (kind == kChange ? step : 0);
            const KeySym arrow = step > 0 ? XK_Right : XK_Left;
            receiver.Drain();
            Nanos sent = 0;
            if (kind == kChange) {
                sent = x.Keys({{XK_Control_L, true},
                               {arrow, true},
                               {arrow, false},
                               {XK_Control_L, false},
                               {XK_Left, true}});
            } else if (kind == kCtrl) {
                sent = x.Keys({{XK_Control_L, true}, {XK_Control_L, false}, {XK_Left, true}});
            } else {
                sent = x.Keys({{XK_Left, true}});
            }
            const std::optional<Datagram> motion = receiver.Receive(kReceiveTimeoutMs);
            Gap();
            const Nanos released = x.Keys({{XK_Left, false}});
            const std::optional<Datagram> stop = receiver.Receive(kReceiveTimeoutMs);
            Gap();
            if (!motion || !IsMotionLeft(*motion, expected) || !stop || !IsStop(*stop, expected)) {
                ++failures;
                // Where the keypad is now, as far as its frames tell.
                if (stop && stop->size == 7) {
                    camera = stop->bytes[1];
                }
                continue;
            }
            camera = expected;
            this_round[kind].push_back(motion->stamp - sent);
            if (kind == kAlone) {
                alone_release.push_back(stop->stamp - released);
            }
        }
        change_costs.push_back(SpreadOf(this_round[kChange]).median_us -
                               SpreadOf(this_round[kCtrl]).median_us);
        for (int kind = 0; kind < kKinds; ++kind) {
            to_motion[kind].insert(to_motion[kind].end(), this_round[kind].begin(),
                                   this_round[kind].end());
        }
    }
    const Spread alone = SpreadOf(to_motion[kAlone]);
    const Spread ctrl = SpreadOf(to_motion[kCtrl]);
    const Spread change = SpreadOf(to_motion[kChange]);
    std::printf("keyboard through X, %d rounds of %d of each kind, interleaved:\n", options.rounds,
                options.presses);
    PrintRow("Left: press to motion frame", alone);
    PrintRow("Left: release to stop frame", SpreadOf(alone_release));
    PrintRow("Ctrl tapped, Left: to motion frame", ctrl);
    PrintRow("Ctrl+Right/Left, Left: to new camera's frame", change);
    std::printf(
        "the camera change (the arrow with Ctrl held) adds over the Ctrl tap: median %+.1f us, "
        "p90 %+.1f us (per-round medians %s); the whole Ctrl+arrow over Left alone: median "
        "%+.1f us, p90 %+.1f us; keys lost or stray: %d\n",
        change.median_us - ctrl.median_us, change.p90_us - ctrl.p90_us,
        Range(change_costs, "%+.1f..%+.1f us").c_str(), change.median_us - alone.median_us,
        change.p90_us - alone.p90_us, failures);
    return failures == 0 ? 0 : 1;
}

// One session of the program: the keypad beside the bare widget, for --press and --camera.
int RunSession(const XSession& x, const std::string& talvero, const Options& options) {
    TempDir dir;
    StampedReceiver receiver;
    WriteSettings(dir.Path(), receiver.Port());
    const pid_t keypad_pid = StartProgram(talvero, {}, dir.Path());
    const Window keypad = x.WaitForWindow(kKeypadTitle, 10000);
    if (keypad == 0) {
        std::fprintf(stderr, "the keypad did not appear (see its log)\n");
        StopProgram(keypad_pid);
        return 1;
    }
    // The receiver holds the keypad's port, so the keypad says "Settings connect error (4)"
    // once at the start, as beside any listener on its port, and then sends as usual; the box
    // is closed as the operator would close it.
    if (const Window box = x.WaitForWindow("Error", 5000)) {
        x.Close(box);
    } else {
        std::fprintf(stderr, "no \"Settings connect error (4)\" box came\n");
    }
    const Rect keypad_rect = x.Geometry(keypad);
    const pid_t bare_pid = StartProgram(
        ProgramBeside("bench_bare_widget"),
        {std::to_string(receiver.Port()), std::to_string(keypad_rect.x + keypad_rect.width + 40),
         std::to_string(keypad_rect.y + keypad_rect.height / 2)},
        dir.Path());
    const Window bare = x.WaitForWindow(kBareTitle, 10000);
    int status = 1;
    if (bare == 0) {
        std::fprintf(stderr, "the bare widget did not appear\n");
    } else {
        // The keypad's fade-in and its links done, the gamepad started.
        SleepMs(1000);
        status = 0;
        if (options.parts.count("press") != 0) {
            status |= RunPress(x, receiver, keypad_rect, bare, options);
        }
        if (options.parts.count("camera") != 0) {
            status |= RunCamera(x, receiver, keypad_rect, options);
        }
    }
    StopProgram(bare_pid);
    StopProgram(keypad_pid);
    return status;
}

// --- start-up -----------------------------------------------------------------------------------

struct StartTimes {
    Nanos mapped = 0;
    Nanos painted = 0;
    Nanos bound = 0;
    Nanos frame = 0;
    Nanos press_to_frame = 0;
};

// Whether a UDP socket of this network namespace is bound to the port (on any address).
bool PortIsBound(int port) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        fields >> slot >> local;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) {
            return true;
        }
    }
    return false;
}

// Takes the X events waiting: the first window titled `title` to be mapped (not Qt's client
// leader) goes into window, with its geometry and when it was mapped.
void WatchMapping(const XSession& x, const char* title, Window& window, Rect& rect, Nanos& mapped) {
    while (XPending(x.Get()) > 0) {
        XEvent event;
        XNextEvent(x.Get(), &event);
        if (event.type == MapNotify && window == 0 && x.NameOf(event.xmap.window) == title) {
            const Nanos now = Now();
            rect = x.Geometry(event.xmap.window);
            if (rect.width > 1) {
                mapped = now;
                window = event.xmap.window;
            }
        }
    }
}

// One fresh start, on the settings in dir (at port). The keypad holds its own port, as in use;
// the bench polls the namespace's UDP table to see the moment the keypad's receive socket is
// bound (it is bound right after the send socket, once the first paint is done), presses "Left"
// then, and a packet socket on lo sees the datagram. reference: the settled face's strip, empty
// to record it.
std::optional<StartTimes> StartOnce(const XSession& x, const std::string& talvero,
                                    const std::string& dir, int port,
                                    std::vector<char>& reference) {
    PortWatch tap(port);
    XSelectInput(x.Get(), x.Root(), SubstructureNotifyMask);
    XSync(x.Get(), True);
    Nanos exec_time = 0;
    const pid_t child = StartProgram(talvero, {}, dir, &exec_time);
    StartTimes times;
    Window keypad = 0;
    Rect rect;
    Nanos pressed = 0;
    const bool recording = reference.empty();
    const Nanos deadline = Now() + Nanos(8) * 1'000'000'000;
    while (Now() < deadline && (times.painted == 0 || times.frame == 0)) {
        WatchMapping(x, kKeypadTitle, keypad, rect, times.mapped);
        if (keypad != 0 && times.painted == 0 && !recording && x.Strip(keypad, rect) == reference) {
            times.painted = Now();
        }
        if (keypad != 0 && times.bound == 0 && PortIsBound(port)) {
            times.bound = Now();
            x.MoveTo(rect.At(kLeftCentreX, kLeftCentreY));
            pressed = x.Button(true);
        }
        if (const std::optional<Datagram> d = tap.NextDatagram(false); d && times.frame == 0) {
            if (IsMotionLeft(*d, 1)) {
                times.frame = d->stamp;
            }
        }
        if (recording && times.frame != 0) {
            // Settled: the fade-in over, the key let go and drawn again.
            x.Button(false);
            SleepMs(1500);
            reference = x.Strip(keypad, rect);
            times.painted = Now();
        }
        pollfd waits[2] = {{ConnectionNumber(x.Get()), POLLIN, 0}, {tap.Fd(), POLLIN, 0}};
        // A millisecond between looks: the bench takes about a tenth of a core meanwhile.
        ::poll(waits, 2, 1);
    }
    XSelectInput(x.Get(), x.Root(), NoEventMask);
    x.Button(false);
    SleepMs(100);
    StopProgram(child);
    XSync(x.Get(), True);
    if (times.mapped == 0 || times.painted == 0 || times.bound == 0 || times.frame == 0 ||
        exec_time == 0) {
        std::fprintf(stderr,
                     "a start did not finish: mapped %d, painted %d, port bound %d, frame %d\n",
                     times.mapped != 0, times.painted != 0, times.bound != 0, times.frame != 0);
        return std::nullopt;
    }
    times.press_to_frame = times.frame - pressed;
    times.mapped -= exec_time;
    times.painted -= exec_time;
    times.bound -= exec_time;
    times.frame -= exec_time;
    return times;
}

struct HelloTimes {
    Nanos mapped = 0;
    Nanos painted = 0;
};

// One fresh start of Qt's hello world: from exec to its window mapped and to its face on the
// server (all of its pixels as the settled window has them). reference: empty to record it.
std::optional<HelloTimes> StartHelloOnce(const XSession& x, const std::string& dir,
                                         std::vector<char>& reference) {
    XSelectInput(x.Get(), x.Root(), SubstructureNotifyMask);
    XSync(x.Get(), True);
    Nanos exec_time = 0;
    const pid_t child = StartProgram(ProgramBeside("bench_hello_world"), {}, dir, &exec_time);
    HelloTimes times;
    Window hello = 0;
    Rect rect;
    const bool recording = reference.empty();
    const Nanos deadline = Now() + Nanos(8) * 1'000'000'000;
    while (Now() < deadline && times.painted == 0) {
        WatchMapping(x, kHelloTitle, hello, rect, times.mapped);
        if (hello != 0 && recording) {
            SleepMs(1500);
            reference = x.Pixels(hello, rect);
            times.painted = Now();
        } else if (hello != 0 && x.Pixels(hello, rect) == reference) {
            times.painted = Now();
        }
        pollfd wait{ConnectionNumber(x.Get()), POLLIN, 0};
        ::poll(&wait, 1, 1);
    }
    XSelectInput(x.Get(), x.Root(), NoEventMask);
    StopProgram(child);
    XSync(x.Get(), True);
    if (times.mapped == 0 || times.painted == 0 || exec_time == 0) {
        std::fprintf(stderr, "a hello world start did not finish: mapped %d, painted %d\n",
                     times.mapped != 0, times.painted != 0);
        return std::nullopt;
    }
    times.mapped -= exec_time;
    times.painted -= exec_time;
    return times;
}

double MedianRatio(const std::vector<Nanos>& over, const std::vector<Nanos>& under) {
    const double floor = SpreadOf(under).median_us;
    return floor > 0 ? SpreadOf(over).median_us / floor : 0;
}

// Keypad and hello world start in turn, the first of each pair swapped every start. The keypad
// runs on one settings folder throughout, as an operator's does from day to day: its first start,
// not counted, completes the file (the gamepad's defaults), so that no start writes the
// settings.
int RunStartup(const XSession& x, const std::string& talvero, const Options& options) {
    TempDir dir;
    const int port = int(FreeLoopbackPort());
    WriteSettings(dir.Path(), port);
    std::vector<char> reference;
    std::vector<char> hello_reference;
    // The first starts record the settled faces; they are not counted.
    if (!StartOnce(x, talvero, dir.Path(), port, reference) || reference.empty() ||
        !StartHelloOnce(x, dir.Path(), hello_reference) || hello_reference.empty()) {
        std::fprintf(stderr, "the first starts failed\n");
        return 1;
    }
    std::vector<Nanos> mapped;
    std::vector<Nanos> painted;
    std::vector<Nanos> bound;
    std::vector<Nanos> frame;
    std::vector<Nanos> press_to_frame;
    std::vector<Nanos> hello_mapped;
    std::vector<Nanos> hello_painted;
    int failures = 0;
    for (int run = 0; run < options.starts; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0) {
                const std::optional<StartTimes> times =
                    StartOnce(x, talvero, dir.Path(), port, reference);
                if (!times) {
                    ++failures;
                    continue;
                }
                mapped.push_back(times->mapped);
                painted.push_back(times->painted);
                bound.push_back(times->bound);
                frame.push_back(times->frame);
                press_to_frame.push_back(times->press_to_frame);
            } else {
                const std::optional<HelloTimes> times =
                    StartHelloOnce(x, dir.Path(), hello_reference);
                if (!times) {
                    ++failures;
                    continue;
                }
                hello_mapped.push_back(times->mapped);
                hello_painted.push_back(times->painted);
            }
            SleepMs(200);
        }
    }
    std::printf("start-up, %d fresh processes of each, from exec:\n", options.starts);
    PrintRowMs("keypad window mapped (seen by the bench)", SpreadOf(mapped));
    PrintRowMs("keypad face painted (its pixels on the server)", SpreadOf(painted));
    PrintRowMs("receive socket bound (links open)", SpreadOf(bound));
    PrintRowMs("motion frame of a press made then", SpreadOf(frame));
    PrintRowMs("  of which: that press to its frame", SpreadOf(press_to_frame));
    PrintRowMs("hello world window mapped", SpreadOf(hello_mapped));
    PrintRowMs("hello world face painted", SpreadOf(hello_painted));
    std::printf(
        "  keypad over hello world, medians: mapped %.2f, painted %.2f, first frame "
        "possible (socket bound) over painted %.2f\n",
        MedianRatio(mapped, hello_mapped), MedianRatio(painted, hello_painted),
        MedianRatio(bound, hello_painted));
    std::printf("starts that did not finish: %d\n", failures);
    return failures == 0 ? 0 : 1;
}

// --- idle ---------------------------------------------------------------------------------------

std::vector<int> ThreadsOf(pid_t pid) {
    std::vector<int> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* tasks = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.') {
                threads.push_back(std::atoi(entry->d_name));
            }
        }
        ::closedir(tasks);
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

long StatusField(pid_t pid, int tid, const std::string& field) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return -1;
}

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return output;
}

// What a wake-up's kernel call chain says woke the thread.
std::string ReasonOf(const std::vector<std::string>& chain) {
    const auto has = [&chain](const char* name) {
        return std::any_of(chain.begin(), chain.end(), [name](const std::string& frame) {
            return frame.find(name) != std::string::npos;
        });
    };
    if (has("hrtimer_wakeup")) {
        return "its own time-out expired (hrtimer_wakeup)";
    }
    if (has("unix_")) {
        return "data on a local socket";
    }
    if (has("udp") || has("sock_def_readable")) {
        return "data on a network socket";
    }
    if (has("eventfd")) {
        return "an eventfd written";
    }
    if (has("futex")) {
        return "a futex (another thread)";
    }
    if (has("signal")) {
        return "a signal";
    }
    for (const std::string& frame : chain) {
        if (frame.find("wake") == std::string::npos && frame.find("ttwu") == std::string::npos) {
            return frame;
        }
    }
    return "?";
}

// The time-outs the main thread's event loop asked poll for over a few seconds: how long it
// meant to sleep, that is, until which of its timers.
std::string PollTimeouts(pid_t pid, const std::string& dir) {
    const std::string trace = dir + "/poll.trace";
    RunCommand("timeout 8 strace -q -e trace=poll,ppoll -p " + std::to_string(pid) + " -o " +
               trace + " 2>&1");
    std::ifstream file(trace);
    std::string line;
    std::map<long, int> timeouts;
    while (std::getline(file, line)) {
        // poll([{fd=5, events=POLLIN}, ...], 3, 998) = 0 (Timeout)
        const std::size_t close = line.rfind(')');
        const std::size_t equals = line.rfind(" = ");
        if (line.rfind("poll(", 0) != 0 || close == std::string::npos ||
            equals == std::string::npos) {
            continue;
        }
        const std::size_t comma = line.rfind(", ", equals);
        if (comma == std::string::npos) {
            continue;
        }
        // A time-out of 0 is a look without sleeping, made after each wake-up.
        const long timeout = std::atol(line.c_str() + comma + 2);
        if (timeout != 0) {
            ++timeouts[timeout < 0 ? -1 : (timeout + 50) / 100 * 100];
        }
    }
    std::string text;
    for (const auto& [timeout, count] : timeouts) {
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " +
                (timeout < 0 ? std::string("no time-out") : "~" + std::to_string(timeout) + " ms");
    }
    return text.empty() ? "no sleep seen" : text;
}

// Prints each thread's voluntary context switches since the counts given, and their rates.
void PrintContextSwitches(pid_t child, const std::vector<int>& threads,
                          std::map<int, long>& switches_before, double seconds) {
    long total_switches = 0;
    for (const int tid : threads) {
        const long after = StatusField(child, tid, "voluntary_ctxt_switches");
        if (after < 0) {
            // Qt's pooled threads end after 30 s without work.
            std::printf("  thread %-7d ended during the span\n", tid);
            continue;
        }
        const long delta = after - switches_before[tid];
        total_switches += delta;
        const std::string comm = ReadFirstLine("/proc/" + std::to_string(child) + "/task/" +
                                               std::to_string(tid) + "/comm");
        std::printf("  thread %-7d %-16s voluntary context switches %4ld (%.2f/s)\n", tid,
                    comm.c_str(), delta, double(delta) / seconds);
    }
    std::printf("  threads still there: %ld voluntary context switches, %.2f/s\n", total_switches,
                double(total_switches) / seconds);
}

// One wake-up as perf script gives it: "WAKER TID comm=WAKEE pid=WAKEE_TID ..." and the chain;
// named by the thread woken, the reason and, unless a time-out woke it, the waker.
std::string WakeupCause(const std::string& header, const std::vector<std::string>& chain) {
    const std::size_t wakee_at = header.find("comm=");
    const std::string wakee =
        header.substr(wakee_at + 5, header.find(' ', wakee_at) - wakee_at - 5);
    const std::size_t tid_at = header.find("pid=", wakee_at);
    const std::string wakee_tid = header.substr(tid_at + 4, header.find(' ', tid_at) - tid_at - 4);
    const std::string reason = ReasonOf(chain);
    const std::size_t waker_at = header.find_first_not_of(' ');
    const std::string waker = header.substr(waker_at, header.find(' ', waker_at) - waker_at);
    // A time-out fires in an interrupt, whatever task it interrupted; another wake-up names
    // the thread that woke it.
    const bool in_interrupt = std::any_of(chain.begin(), chain.end(), [](const std::string& frame) {
        return frame.find("interrupt") != std::string::npos;
    });
    return "thread " + wakee_tid + " (" + wakee + "): " + reason +
           (in_interrupt ? "" : ", woken by " + waker);
}

// The wake-ups perf recorded, counted by cause.
struct Wakeups {
    int count = 0;
    std::map<std::string, int> causes;
};

// perf script: a line "WAKER TID comm=WAKEE pid=WAKEE_TID ...", then the chain, one frame a
// line, then a blank line.
Wakeups ReadWakeups(const std::string& data) {
    std::istringstream lines(
        RunCommand("timeout 60 perf script -i " + data + " -F tid,comm,trace,ip,sym 2>/dev/null"));
    std::string line;
    Wakeups wakeups;
    std::string header;
    std::vector<std::string> chain;
    const auto finish = [&] {
        if (header.empty()) {
            return;
        }
        ++wakeups.count;
        wakeups.causes[WakeupCause(header, chain)]++;
        header.clear();
        chain.clear();
    };
    while (std::getline(lines, line)) {
        if (line.empty()) {
            finish();
        } else if (line[0] != '\t' && line.find("comm=") != std::string::npos) {
            finish();
            header = line;
        } else {
            std::istringstream frame(line);
            std::string address;
            std::string symbol;
            frame >> address >> symbol;
            chain.push_back(symbol);
        }
    }
    finish();
    return wakeups;
}

int RunIdle(const XSession& x, const std::string& talvero, const Options& options) {
    TempDir dir;
    WriteSettings(dir.Path(), int(FreeLoopbackPort()));
    // The pointer away from the keypad, so that nothing hovers.
    x.MoveTo({1000, 900});
    const pid_t child = StartProgram(talvero, {}, dir.Path());
    if (x.WaitForWindow(kKeypadTitle, 10000) == 0) {
        std::fprintf(stderr, "the keypad did not appear\n");
        StopProgram(child);
        return 1;
    }
    // The fade-in, the links and the gamepad's start are over well within this.
    SleepMs(3000);
    const std::vector<int> threads = ThreadsOf(child);
    std::map<int, long> switches_before;
    for (const int tid : threads) {
        switches_before[tid] = StatusField(child, tid, "voluntary_ctxt_switches");
    }
    // Every wake-up of any of the keypad's threads, whoever woke it, with the kernel's call
    // chain, which tells a time-out of the thread's own from data that came in.
    std::string filter;
    for (const int tid : threads) {
        filter += (filter.empty() ? "" : " || ") + std::string("pid == ") + std::to_string(tid);
    }
    const std::string data = dir.Path() + "/perf.data";
    const Nanos start = Now();
    const std::string record_output =
        RunCommand("timeout " + std::to_string(options.idle_seconds + 30) +
                   " perf record -q -a -g -e sched:sched_wakeup --filter '" + filter + "' -o " +
                   data + " -- sleep " + std::to_string(options.idle_seconds) + " 2>&1");
    const double seconds = double(Now() - start) / 1e9;
    std::printf("idle keypad (gamepad on, no pad), %.1f s:\n", seconds);
    PrintContextSwitches(child, threads, switches_before, seconds);

    const Wakeups wakeups = ReadWakeups(data);
    if (wakeups.count == 0 && record_output.find("rror") != std::string::npos) {
        std::printf("  perf could not record the wake-ups: %s\n", record_output.c_str());
    } else {
        std::printf("  wake-ups (sched:sched_wakeup of the keypad's threads): %d, %.2f/s\n",
                    wakeups.count, double(wakeups.count) / seconds);
        for (const auto& [cause, count] : wakeups.causes) {
            std::printf("    %5d  %s\n", count, cause.c_str());
        }
    }
    std::printf("  the main thread's sleeps over the next 8 s, by poll time-out (strace): %s\n",
                PollTimeouts(child, dir.Path()).c_str());
    StopProgram(child);
    return 0;
}

int OptionValue(int argc, char* argv[], const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!OnlyLoopback()) {
        std::fprintf(stderr,
                     "bench_real_x: a network interface other than lo exists; run it through "
                     "scripts/in-private-network.sh\n");
        return 2;
    }
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        for (const char* part : {"press", "camera", "startup", "idle"}) {
            if (argument == std::string("--") + part) {
                options.parts.insert(part);
            }
        }
    }
    if (options.parts.empty()) {
        options.parts = {"press", "camera", "startup", "idle"};
    }
    options.rounds = OptionValue(argc, argv, "--rounds", options.rounds);
    options.presses = OptionValue(argc, argv, "--presses", options.presses);
    options.starts = OptionValue(argc, argv, "--starts", options.starts);
    options.idle_seconds = OptionValue(argc, argv, "--idle-seconds", options.idle_seconds);
    for (int i = 1; i + 2 < argc; ++i) {
        if (std::strcmp(argv[i], "--gap-ms") == 0) {
            g_gap_low_ms = std::atof(argv[i + 1]);
            g_gap_high_ms = std::max(g_gap_low_ms, std::atof(argv[i + 2]));
        }
    }

    ::signal(SIGALRM, OnWatchdog);
    ::alarm(kWatchdogSeconds);
    const XSession x;
    const std::string talvero = TALVERO_PROGRAM;
    int status = 0;
    if (options.parts.count("press") != 0 || options.parts.count("camera") != 0) {
        status |= RunSession(x, talvero, options);
    }
    if (options.parts.count("startup") != 0) {
        status |= RunStartup(x, talvero, options);
    }
    if (options.parts.count("idle") != 0) {
        status |= RunIdle(x, talvero, options);
    }
    return status;
}
