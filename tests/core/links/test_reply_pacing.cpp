// One message in flight to each camera that answers: what goes at once, what waits, what an
// answer releases, what a silence does. The pacing is driven through its hooks, with a clock of
// the test's own (timers run when the test says), so no test waits for real time.
#include <QTest>

#include "links/reply_pacing.h"
#include "protocol/frame_description.h"

namespace {

WireFrame Frame(std::uint8_t tag) {
    // A plain VISCA message whose third byte tells the frames apart.
    const std::uint8_t bytes[] = {0x81, 0x01, tag, 0xFF};
    return *WireFrame::FromBytes(Protocol::Visca, bytes);
}

struct Bench {
    Bench() {
        route.link = LinkKind::Network;
        route.endpoint = 0x0100007F;
        route.port = 52381;
        route.format.protocol = Protocol::ViscaOverIp;
        route.wire_address = 1;
    }
    ReplyPacing pacing{{
        [this](const Route&, const WireFrame& frame) -> std::optional<ReplyPacing::Sent> {
            log << QStringLiteral("send %1 #%2").arg(frame[2]).arg(next_number);
            return ReplyPacing::Sent{frame, next_number++};
        },
        [this](const Route&, const WireFrame& frame) {
            log << QStringLiteral("again %1").arg(frame[2]);
            return true;
        },
        [this](std::chrono::milliseconds, std::function<void()> work) {
            timers.push_back(std::move(work));
        },
        [this](const Route&) { log << QStringLiteral("numbering restarts"); },
        [this](const Route&, bool answering) {
            log << (answering ? QStringLiteral("answers") : QStringLiteral("silent"));
        },
    }};
    void Offer(std::uint8_t tag, ReplyPacing::Kind kind = ReplyPacing::Kind::Other) {
        QVERIFY(pacing.Offer(route, Frame(tag), kind));
    }
    void Answer(HeardReply::Kind kind, std::optional<std::uint32_t> sequence) {
        pacing.Heard(route, {kind, 1, sequence});
    }
    // Runs the timers set so far, as if their time had come.
    void TimePasses() {
        std::vector<std::function<void()>> due;
        due.swap(timers);
        for (const auto& work : due) {
            work();
        }
    }
    Route route;
    std::uint32_t next_number = 1;
    QStringList log;
    std::vector<std::function<void()>> timers;
};

using Kind = ReplyPacing::Kind;
using Heard = HeardReply::Kind;

}  // namespace

class TestReplyPacing : public QObject {
    Q_OBJECT

private slots:
    void the_next_message_waits_for_the_answer() {
        Bench bench;
        bench.Offer(1);
        bench.Offer(2);
        bench.Offer(3);
        QCOMPARE(bench.log, QStringList{"send 1 #1"});
        bench.Answer(Heard::Accepted, 7);  // another message's number: not the answer
        QCOMPARE(bench.log.size(), 1);
        bench.Answer(Heard::Accepted, 1);
        bench.Answer(Heard::Done, 1);  // the completion after the ACK releases nothing more
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "send 2 #2"}));
        bench.Answer(Heard::Refused, 2);  // an error is an answer too
        QCOMPARE(bench.log.last(), QStringLiteral("send 3 #3"));
    }

    // A stop goes at once, and the motions queued before it are dropped; what else was queued
    // keeps its order. A newer motion takes the place of the queued one.
    void a_stop_never_waits_and_motions_do_not_pile_up() {
        Bench bench;
        bench.Offer(1, Kind::Motion);
        bench.Offer(2, Kind::Motion);
        bench.Offer(3, Kind::Other);
        bench.Offer(4, Kind::Motion);  // takes the place of 2
        bench.Offer(9, Kind::Stop);
        bench.Offer(5, Kind::Other);
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "send 9 #2"}));
        bench.Answer(Heard::Accepted, 2);
        bench.Answer(Heard::Accepted, 3);
        bench.Answer(Heard::Accepted, 4);
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "send 9 #2", "send 3 #3", "send 5 #4"}));
    }

    // No answer: the message goes once more as it went; still none: the camera is said to be
    // silent, once, and the next message goes, so that a stop still reaches it. An answer later
    // says it is back.
    void a_silent_camera_hears_the_message_again_then_is_told_of() {
        Bench bench;
        bench.Offer(1);
        bench.Offer(2);
        bench.TimePasses();
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "again 1"}));
        bench.TimePasses();
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "again 1", "silent", "send 2 #2"}));
        bench.Offer(3);
        bench.TimePasses();
        bench.TimePasses();
        QCOMPARE(bench.log.count(QStringLiteral("silent")), 1);
        bench.Answer(Heard::Accepted, 2);
        QVERIFY(bench.log.contains(QStringLiteral("answers")));
    }

    // Without numbers the first ACK or error after a message is its answer; a completion may be
    // the message before's.
    void unnumbered_answers_release_on_the_ack() {
        Bench bench;
        bench.Offer(1);
        bench.Offer(2);
        bench.Answer(Heard::Done, std::nullopt);
        QCOMPARE(bench.log.size(), 1);
        bench.Answer(Heard::Accepted, std::nullopt);
        QCOMPARE(bench.log.last(), QStringLiteral("send 2 #2"));
    }

    void a_numbering_error_starts_the_numbering_again() {
        Bench bench;
        bench.Offer(1);
        bench.Answer(Heard::NumberingWrong, 0);
        QCOMPARE(bench.log, (QStringList{"send 1 #1", "numbering restarts", "send 1 #2"}));
    }

    // New settings drop what waits: a timer still pending finds nothing to do.
    void forgetting_drops_what_waits() {
        Bench bench;
        bench.Offer(1);
        bench.Offer(2);
        bench.pacing.Forget();
        bench.TimePasses();
        QCOMPARE(bench.log, QStringList{"send 1 #1"});
    }
};

QTEST_GUILESS_MAIN(TestReplyPacing)
#include "test_reply_pacing.moc"
