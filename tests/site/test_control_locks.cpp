// Control locks: claims by priority, first come at equal priority, take-overs, the ways control
// is freed (idle time, camera change, a desk gone, its holder, an administrator), exclusive
// holders, and what a refused claim leaves.
#include <QTest>

#include "control_locks.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The desks of every case, as a site's [Desks] table would have them.
DeskRights RightsOf(const QString& desk) {
    const std::map<QString, DeskRights> desks{
        {"alpha", {2, false, false}}, {"bravo", {2, false, false}}, {"chief", {1, false, false}},
        {"lone", {3, true, false}},   {"admin", {5, false, true}},
    };
    const auto found = desks.find(desk);
    return found != desks.end() ? found->second : DeskRights{};  // "guest": no row, 9
}

QString Describe(const LockEvent& event) {
    QString text = QStringLiteral("%1 %2").arg(LockChangeName(event.change)).arg(event.camera);
    if (!event.holder.isEmpty()) {
        text += QStringLiteral(" to ") + event.holder;
    }
    if (!event.previous.isEmpty()) {
        text += QStringLiteral(" from ") + event.previous;
    }
    return text;
}

QString Describe(const LockResult& result) {
    QStringList parts{result.granted ? QStringLiteral("ok")
                                     : QStringLiteral("refused by ") + result.holder};
    for (const LockEvent& event : result.events) {
        parts << Describe(event);
    }
    return parts.join(QStringLiteral(", "));
}

// Runs one step, "SECONDS OP [CAMERA] [DESK]": claim, free, gone (a desk's will), idle (the
// idle timer), all (the site lets go); gives what came of it.
QString Run(ControlLocks& locks, const QString& step) {
    const QStringList words = step.split(QLatin1Char(' '));
    const milliseconds now = seconds(words[0].toInt());
    const QString& op = words[1];
    const auto events = [](const std::vector<LockEvent>& list) {
        QStringList parts;
        for (const LockEvent& event : list) {
            parts << Describe(event);
        }
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    };
    if (op == QLatin1String("claim") || op == QLatin1String("free")) {
        const int camera = words[2].toInt();
        const QString& desk = words[3];
        return Describe(op == QLatin1String("claim")
                            ? locks.Claim(camera, desk, RightsOf(desk), now)
                            : locks.Free(camera, desk, RightsOf(desk), now));
    }
    if (op == QLatin1String("gone")) {
        return events(locks.DeskGone(words[2]));
    }
    if (op == QLatin1String("idle")) {
        return events(locks.FreeIdle(now));
    }
    return events(locks.FreeAll());
}

}  // namespace

class TestControlLocks : public QObject {
    Q_OBJECT

private slots:
    void rules_of_control_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("outcomes");
        QTest::newRow("a free camera goes to the first control action")
            << QStringList{"0 claim 1 alpha", "1 claim 1 alpha"}
            << QStringList{"ok, claimed 1 to alpha", "ok"};
        QTest::newRow("equal priority: the first keeps it, the second is told who has it")
            << QStringList{"0 claim 1 alpha", "1 claim 1 bravo", "2 claim 1 alpha"}
            << QStringList{"ok, claimed 1 to alpha", "refused by alpha", "ok"};
        QTest::newRow("lower priority and a desk without a row are refused")
            << QStringList{"0 claim 1 chief", "1 claim 1 alpha", "2 claim 1 guest"}
            << QStringList{"ok, claimed 1 to chief", "refused by chief", "refused by chief"};
        QTest::newRow("higher priority takes over, and the one taken over cannot take it back")
            << QStringList{"0 claim 1 alpha", "1 claim 1 chief", "2 claim 1 alpha"}
            << QStringList{"ok, claimed 1 to alpha", "ok, taken 1 to chief from alpha",
                           "refused by chief"};
        QTest::newRow("an exclusive holder is taken over by nobody")
            << QStringList{"0 claim 1 lone", "1 claim 1 chief"}
            << QStringList{"ok, claimed 1 to lone", "refused by lone"};
        QTest::newRow("idle: freed 30 s after the last control action, not before")
            << QStringList{"0 claim 1 alpha", "20 claim 1 alpha", "49 idle", "50 idle",
                           "51 claim 1 bravo"}
            << QStringList{"ok, claimed 1 to alpha", "ok", "none", "idle 1 from alpha",
                           "ok, claimed 1 to bravo"};
        QTest::newRow("a lock past its idle time is free before the timer frees it")
            << QStringList{"0 claim 1 alpha", "30 claim 1 bravo"}
            << QStringList{"ok, claimed 1 to alpha", "ok, idle 1 from alpha, claimed 1 to bravo"};
        QTest::newRow("camera change frees the camera left, after the new claim holds")
            << QStringList{"0 claim 1 alpha", "1 claim 2 alpha", "2 claim 1 bravo"}
            << QStringList{"ok, claimed 1 to alpha",
                           "ok, camera-change 1 from alpha, claimed 2 to alpha",
                           "ok, claimed 1 to bravo"};
        QTest::newRow("a refused claim on another camera keeps the one held")
            << QStringList{"0 claim 2 chief", "1 claim 1 alpha", "2 claim 2 alpha",
                           "3 claim 1 bravo"}
            << QStringList{"ok, claimed 2 to chief", "ok, claimed 1 to alpha", "refused by chief",
                           "refused by alpha"};
        QTest::newRow("a take-over by a desk that held another camera frees that one")
            << QStringList{"0 claim 1 alpha", "1 claim 2 chief", "2 claim 1 chief"}
            << QStringList{"ok, claimed 1 to alpha", "ok, claimed 2 to chief",
                           "ok, camera-change 2 from chief, taken 1 to chief from alpha"};
        QTest::newRow("a desk gone frees its camera only")
            << QStringList{"0 claim 1 alpha", "0 claim 2 bravo", "1 gone alpha", "2 gone alpha",
                           "3 claim 1 bravo"}
            << QStringList{"ok, claimed 1 to alpha", "ok, claimed 2 to bravo",
                           "desk-gone 1 from alpha", "none",
                           "ok, camera-change 2 from bravo, claimed 1 to bravo"};
        QTest::newRow("free: by the holder; refused to another desk; an administrator's release")
            << QStringList{"0 claim 1 alpha", "1 free 1 bravo", "2 free 1 alpha",
                           "3 free 1 alpha",  "4 claim 1 lone", "5 free 1 admin"}
            << QStringList{"ok, claimed 1 to alpha", "refused by alpha",
                           "ok, freed 1 from alpha", "ok",
                           "ok, claimed 1 to lone",  "ok, admin 1 from lone"};
        QTest::newRow("the site lets go of every camera")
            << QStringList{"0 claim 1 alpha", "0 claim 2 bravo", "1 all", "2 claim 2 alpha"}
            << QStringList{"ok, claimed 1 to alpha", "ok, claimed 2 to bravo",
                           "site 1 from alpha, site 2 from bravo", "ok, claimed 2 to alpha"};
    }
    void rules_of_control() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, outcomes);
        ControlLocks locks(seconds(30));
        QStringList seen;
        for (const QString& step : steps) {
            seen << Run(locks, step);
        }
        QCOMPARE(seen, outcomes);
    }

    // The site's timer is set from here: the earliest lock to fall idle, and none when none is
    // held.
    void next_idle_is_the_earliest() {
        ControlLocks locks(seconds(30));
        QCOMPARE(locks.NextIdle(), std::nullopt);
        locks.Claim(1, "alpha", RightsOf("alpha"), seconds(10));
        locks.Claim(2, "bravo", RightsOf("bravo"), seconds(5));
        QCOMPARE(locks.NextIdle(), std::optional<milliseconds>(seconds(35)));
        locks.Claim(2, "bravo", RightsOf("bravo"), seconds(20));
        QCOMPARE(locks.NextIdle(), std::optional<milliseconds>(seconds(40)));
        QCOMPARE(locks.LockOf(2)->since, milliseconds(seconds(5)));
    }
};

QTEST_GUILESS_MAIN(TestControlLocks)
#include "test_control_locks.moc"
