// How the keypad asks its camera where it points: when, how often, and when it stops asking. The
// links and the clock are the test's: each query sent is recorded, the line is busy when the test
// says, and time passes when the test runs the work due.
#include <QTest>

#include "position/position_text.h"
#include "position/position_watch.h"

namespace {

using std::chrono::milliseconds;

WireFrame Query(std::uint8_t axis) {
    return WireFrame(CommandFrame{0xFF, 1, 0, axis, 0, 0, static_cast<std::uint8_t>(1 + axis)});
}

struct Line {
    Line()
        : watch({[this](const Route&, const WireFrame& frame) {
                     sent.push_back(frame[3]);
                     return true;
                 },
                 [this](const Route&) { return busy; },
                 [this](milliseconds wait, std::function<void()> work) {
                     due.emplace_back(wait, std::move(work));
                 },
                 [this] { ++changes; }}) {}

    // Runs the work due after the wait given (a period or an answer's time), as the clock would.
    void Pass(milliseconds wait) {
        std::vector<std::pair<milliseconds, std::function<void()>>> now;
        std::vector<std::pair<milliseconds, std::function<void()>>> later;
        for (auto& entry : due) {
            (entry.first == wait ? now : later).push_back(std::move(entry));
        }
        due = std::move(later);
        for (auto& entry : now) {
            entry.second();
        }
    }
    void Answer(const CameraPosition& position, int wire_address = 1) {
        watch.Heard(route, {wire_address, position});
    }

    Route route{TransportKind::Serial, {}, {}, 1};
    std::vector<int> sent;
    bool busy = false;
    int changes = 0;
    std::vector<std::pair<milliseconds, std::function<void()>>> due;
    PositionWatch watch;
};

constexpr milliseconds kPeriod = PositionWatch::kPeriod;
constexpr milliseconds kAnswerTime = PositionWatch::kAnswerTime;

}  // namespace

class TestPositionWatch : public QObject {
    Q_OBJECT

private slots:
    // Nothing is asked until the operator commands the camera; then one query at a time, the
    // next once the one before is answered, a round each period.
    void queries_go_one_at_a_time_once_the_camera_was_commanded() {
        Line line;
        line.watch.Watch(1, line.route, {Query(0x51), Query(0x53), Query(0x55)}, true);
        line.Pass(kPeriod);
        QCOMPARE(line.sent, std::vector<int>{});
        line.watch.Commanded(2);  // another camera
        QCOMPARE(line.sent, std::vector<int>{});
        line.watch.Commanded(1);
        QCOMPARE(line.sent, std::vector<int>{0x51});
        line.Answer({12.5, {}, {}});
        QCOMPARE(line.sent, (std::vector<int>{0x51, 0x53}));
        line.Answer({{}, -4.0, {}});
        line.Answer({{}, {}, 0.25});
        QCOMPARE(line.sent, (std::vector<int>{0x51, 0x53, 0x55}));
        QCOMPARE(PositionLine(line.watch.Current()), QStringLiteral("P 12.5°  T -4.0°  Z 25%"));
        line.Pass(kPeriod);
        QCOMPARE(line.sent, (std::vector<int>{0x51, 0x53, 0x55, 0x51}));
    }

    // A camera that never answers its first query is not asked again until it is picked anew;
    // one that answered before and misses one is asked again next period.
    void a_camera_that_never_answered_is_left_alone() {
        Line line;
        line.watch.Watch(1, line.route, {Query(0x51)}, true);
        line.watch.Commanded(1);
        line.Pass(kAnswerTime);
        line.Pass(kPeriod);
        line.Pass(kPeriod);
        QCOMPARE(line.sent, std::vector<int>{0x51});
        QVERIFY(!line.watch.Answered());
        QCOMPARE(PositionLine(line.watch.Current()), QString());

        line.watch.Watch(1, line.route, {Query(0x51)}, true);  // picked anew
        line.watch.Commanded(1);
        line.Answer({1.0, {}, {}});
        line.Pass(kPeriod);
        line.Pass(kAnswerTime);  // missed
        line.Pass(kPeriod);
        QCOMPARE(line.sent, (std::vector<int>{0x51, 0x51, 0x51, 0x51}));
    }

    // A query never stands in the way of an operator's frame, and answers from another camera
    // or a site that wants silence ask nothing.
    void queries_yield_and_only_the_watched_camera_counts() {
        Line line;
        line.watch.Watch(1, line.route, {Query(0x51)}, true);
        line.busy = true;
        line.watch.Commanded(1);
        line.Pass(kPeriod);
        QCOMPARE(line.sent, std::vector<int>{});
        line.busy = false;
        line.Pass(PositionWatch::kYieldTime);  // a moment after the line is free
        QCOMPARE(line.sent, std::vector<int>{0x51});
        line.Answer({5.0, {}, {}}, 2);
        QVERIFY(!line.watch.Current().position.pan.has_value());

        Line silent;
        silent.watch.Watch(1, silent.route, {Query(0x51)}, false);
        silent.watch.Commanded(1);
        silent.Pass(kPeriod);
        QCOMPARE(silent.sent, std::vector<int>{});
    }

    // The preset the camera was sent to is shown until anything moves it; a camera picked anew
    // starts with nothing known.
    void the_preset_stands_until_a_motion() {
        Line line;
        line.watch.Watch(1, line.route, {}, true);
        line.watch.WentToPreset(1, 3);
        QCOMPARE(PositionLine(line.watch.Current()), QStringLiteral("preset 3"));
        line.watch.Moved(2);
        QCOMPARE(line.watch.Current().preset, std::optional<int>(3));
        line.watch.Moved(1);
        QVERIFY(!line.watch.Current().preset.has_value());
        line.watch.WentToPreset(1, 4);
        line.watch.Watch(2, line.route, {}, true);
        QCOMPARE(PositionLine(line.watch.Current()), QString());
        QVERIFY(line.changes >= 4);
    }
};

QTEST_GUILESS_MAIN(TestPositionWatch)
#include "test_position_watch.moc"
