// The site end to end, every part a real process: a mosquitto broker with users and the access
// rules of docs/site.md, talvero-site, a virtual camera line (talvero-camera --headless) and
// desks (talvero-cli desk), with mosquitto_sub recording everything. Each case ends with a check
// over the whole record that no camera ever had two holders, that no desk was told "done" for a
// camera another held and that no desk that left cleanly was taken for gone, and with every
// camera still once the site has ended.
#include "support/site_rig.h"

class TestSite : public QObject {
    Q_OBJECT

private slots:
    void equal_priority_first_keeps_it() {
        SiteRig rig;
        QVERIFY(rig.Start());
        Program& alpha = rig.Desk("alpha", {"hold", "1", "right"});
        QVERIFY(rig.FrameFrom(1, "pan right"));
        const qsizetype moving = rig.Heard(1);
        const auto [code, told] = rig.Run("bravo", {"press", "1", "left"});
        QCOMPARE(code, 1);
        QCOMPARE(told, QStringLiteral("Camera 1 is controlled by alpha"));
        QVERIFY(alpha.Running());
        QCOMPARE(rig.Heard(1), moving);
        alpha.Signal(SIGTERM);
        QCOMPARE(alpha.Finish(), 0);
        QVERIFY(rig.FrameFrom(1, "stop", moving));
        rig.Finish();
    }

    void higher_priority_takes_over_after_the_stop() {
        SiteRig rig;
        QVERIFY(rig.Start());
        Program& alpha = rig.Desk("alpha", {"hold", "1", "right"});
        QVERIFY(rig.FrameFrom(1, "pan right"));
        const qsizetype moving = rig.Heard(1);
        QCOMPARE(rig.Run("chief", {"press", "1", "up", "--hold-ms", "400"}).first, 0);
        QCOMPARE(alpha.Finish(), 1);
        QVERIFY(alpha.Output().contains("Camera 1 was taken over by chief"));
        QVERIFY(rig.FrameFrom(1, "tilt up", moving));
        // The held motion's stop, then the new motion: never both at once.
        QStringList after;
        for (const Line& frame : rig.Frames(1).mid(moving)) {
            after << frame.text;
        }
        QVERIFY2(after.size() >= 2 && after[0].contains("stop") && after[1].contains("tilt up"),
                 qPrintable(after.join(" | ")));
        // The lease of the new holder ends its motion.
        QVERIFY(rig.FrameFrom(1, "stop", moving + 2));
        rig.Finish();
    }

    void idle_time_and_camera_change_free_control() {
        SiteRig rig(QStringLiteral("1"));
        QVERIFY(rig.Start());
        QCOMPARE(rig.Run("alpha", {"take", "1"}).first, 0);
        QCOMPARE(rig.Run("bravo", {"take", "1"}),
                 (std::pair<int, QString>{1, "Camera 1 is controlled by alpha"}));
        QVERIFY(rig.RecordShows(R"("change":"idle","holder":null,"previous":"alpha")"));
        QCOMPARE(rig.Run("bravo", {"take", "1"}).first, 0);
        QCOMPARE(rig.Run("bravo", {"take", "2"}).first, 0);
        QVERIFY(rig.RecordShows(R"({"camera":1,"change":"camera-change")"));
        QCOMPARE(rig.Run("alpha", {"press", "1", "left", "--hold-ms", "200"}).first, 0);
        rig.Finish();
    }

    // The broker publishes a desk's will the moment its connection breaks; a desk frozen keeps
    // its connection, and its lease runs out instead. Either way the camera stops within the
    // lease plus 200 ms.
    void desk_killed_or_frozen_mid_move_data() {
        QTest::addColumn<int>("signal_number");
        QTest::newRow("killed") << int(SIGKILL);
        QTest::newRow("frozen") << int(SIGSTOP);
    }
    void desk_killed_or_frozen_mid_move() {
        QFETCH(int, signal_number);
        SiteRig rig;
        QVERIFY(rig.Start());
        Program& alpha = rig.Desk("alpha", {"hold", "1", "left"});
        QVERIFY(rig.FrameFrom(1, "pan left"));
        // Held past a lease: only renewals keep it moving now.
        QTest::qWait(static_cast<int>(kLeaseMs));
        const qsizetype moving = rig.Heard(1);
        const qint64 signalled = rig.Now();
        alpha.Signal(signal_number);
        const std::optional<Line> stopped = rig.FrameFrom(1, "stop", moving);
        QVERIFY(stopped);
        qInfo("camera 1 stopped %lld ms after its desk was %s (lease %lld ms)",
              stopped->ms - signalled, signal_number == SIGKILL ? "killed" : "frozen", kLeaseMs);
        QVERIFY(stopped->ms - signalled <= kLeaseMs + 200);
        if (signal_number == SIGKILL) {
            rig.Killed("alpha");
        } else {
            alpha.Signal(SIGCONT);
            alpha.Signal(SIGTERM);
            alpha.Finish();
        }
        rig.Finish();
    }

    // The site stops every moving camera when the broker goes, and comes back with it: a desk
    // takes control afresh and is refused or granted by the locks as before.
    void broker_killed_and_back_mid_move() {
        SiteRig rig;
        QVERIFY(rig.Start());
        Program& alpha = rig.Desk("alpha", {"hold", "1", "left"});
        Program& bravo = rig.Desk("bravo", {"hold", "2", "right"});
        QVERIFY(rig.FrameFrom(1, "pan left"));
        QVERIFY(rig.FrameFrom(2, "pan right"));
        // Each desk renews only once the site said its press was done.
        QVERIFY(rig.RecordShows(
            R"(desk/alpha/intent {"camera":1,"drive":{"pan":-50},"hold_ms":1000,"intent":"press","renewal":true)"));
        QVERIFY(rig.RecordShows(
            R"(desk/bravo/intent {"camera":2,"drive":{"pan":50},"hold_ms":1000,"intent":"press","renewal":true)"));
        const qsizetype moving1 = rig.Heard(1);
        const qsizetype moving2 = rig.Heard(2);
        const qint64 killed = rig.Now();
        rig.Broker().Kill();
        const std::optional<Line> stopped1 = rig.FrameFrom(1, "stop", moving1);
        const std::optional<Line> stopped2 = rig.FrameFrom(2, "stop", moving2);
        QVERIFY(stopped1 && stopped2);
        qInfo("cameras stopped %lld and %lld ms after the broker was killed", stopped1->ms - killed,
              stopped2->ms - killed);
        QVERIFY(rig.Broker().Start());
        QVERIFY(rig.SiteProgram().Running());
        // Both desks come back and renew: each takes its camera again, and no one else's.
        QVERIFY2(rig.FrameFrom(1, "pan left", moving1 + 1), qPrintable(alpha.Output()));
        QVERIFY2(rig.FrameFrom(2, "pan right", moving2 + 1), qPrintable(bravo.Output()));
        QCOMPARE(rig.Run("chief", {"press", "1", "down", "--hold-ms", "300"}).first, 0);
        QCOMPARE(alpha.Finish(), 1);
        bravo.Signal(SIGTERM);
        QCOMPARE(bravo.Finish(), 0);
        rig.Finish();
    }

    // A site killed leaves its cameras moving and its will: desks say so at once. The next site
    // stops, from the record its last run kept, the cameras that moved before it takes any
    // intent, and sends nothing to the ones that did not.
    void site_killed_and_restarted() {
        SiteRig rig;
        QVERIFY(rig.Start());
        QCOMPARE(rig.Run("alpha", {"press", "1", "left", "--hold-ms", "5000"}).first, 0);
        QVERIFY(rig.FrameFrom(1, "pan left"));
        Program& bravo = rig.Desk("bravo", {"hold", "2", "up"});
        QVERIFY(rig.FrameFrom(2, "tilt up"));
        const qsizetype moving1 = rig.Heard(1);
        const qsizetype moving2 = rig.Heard(2);
        QVERIFY(rig.SiteRecords({1, 2}));
        rig.SiteProgram().Signal(SIGKILL);
        QCOMPARE(rig.SiteProgram().Finish(), -1);
        QVERIFY(bravo.WaitForText("Site hall is not reachable"));
        bravo.Signal(SIGKILL);
        rig.Killed("bravo");
        QCOMPARE(rig.Run("alpha", {"take", "3"}),
                 (std::pair<int, QString>{1, "Site hall is not reachable"}));
        QVERIFY(rig.StartSite());
        QVERIFY(rig.FrameFrom(1, "stop", moving1));
        QVERIFY(rig.FrameFrom(2, "stop", moving2));
        QCOMPARE(rig.Heard(3) + rig.Heard(4), 0);
        QCOMPARE(rig.Run("alpha", {"take", "3"}).first, 0);
        rig.Finish();
    }

    // A desk can speak only as itself: what it publishes on the site's topics or as another
    // desk never reaches anyone, and the site never acts on it.
    void desk_cannot_speak_for_the_site_or_others() {
        SiteRig rig;
        QVERIFY(rig.Start());
        const auto publish = [&rig](const QString& topic, const QString& message) {
            return QProcess::execute(
                "mosquitto_pub",
                {"-h", "127.0.0.1", "-p", QString::number(rig.Broker().Port()), "-u", "bravo", "-P",
                 "bravo-secret", "-q", "1", "-t", topic, "-m", message});
        };
        const QString press =
            R"({"session":"x","seq":1,"intent":"press","camera":1,"drive":{"pan":50}})";
        for (const QString& topic :
             QStringList{"talvero/hall/state", "talvero/hall/status", "talvero/hall/lock",
                         "talvero/hall/desk/alpha/intent", "talvero/hall/desk/alpha/reply",
                         "talvero/other/desk/alpha/intent"}) {
            QCOMPARE(publish(topic, QStringLiteral("forged ") + press), 0);
        }
        QCOMPARE(publish("talvero/hall/desk/bravo/intent", "own"), 0);
        QVERIFY(rig.RecordShows("talvero/hall/desk/bravo/intent own"));
        QVERIFY2(!rig.Recorder().Output().contains("forged"), qPrintable(rig.Recorder().Output()));
        // Nothing: the site's start stops only what its last run left moving.
        QVERIFY2(rig.Frames(1).isEmpty(), qPrintable(rig.Frames(1).value(0).text));
        rig.Finish();
    }
};

QTEST_GUILESS_MAIN(TestSite)
#include "test_site.moc"
