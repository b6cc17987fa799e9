// Snapshots fetched off the window's thread, against real web servers on loopback: a JPEG is
// written to its file whole; a reply that is no picture, a camera that never answers, one that
// offers or streams 50 MB, and one that refuses the connection each end in a clear reason, with
// the file as it was; a fetch replaces the one still on its way to its file.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "presets/preset_pictures.h"
#include "presets/snapshot_fetcher.h"
#include "support/http_responder.h"

using namespace std::chrono_literals;
using Way = HttpResponder::Way;

namespace {

// A JPEG's start-of-image and end-of-image markers round a few bytes: the fetcher looks at the
// start only.
const QByteArray kPicture("\xFF\xD8\xFF\xE0picture\xFF\xD9", 13);

struct Fetches {
    explicit Fetches(std::chrono::milliseconds longest = SnapshotFetcher::kLongest)
        : fetcher(longest) {}
    QString Path() const {
        return dir.filePath(QStringLiteral("Talvero-presets/camera-1-preset-2.jpg"));
    }
    // The outcome of one fetch: "fetched" or "failed: why".
    QString Outcome(const QString& url) {
        fetcher.Fetch(QUrl(url), Path(), QStringLiteral("1-2"));
        if (!QTest::qWaitFor([&] { return fetched.count() + failed.count() > 0; }, 10000)) {
            return QStringLiteral("no outcome");
        }
        const QString outcome =
            fetched.isEmpty() ? QStringLiteral("failed: ") + failed.takeFirst().at(1).toString()
                              : QStringLiteral("fetched");
        fetched.clear();
        return outcome;
    }
    QByteArray File() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    SnapshotFetcher fetcher;
    QSignalSpy fetched{&fetcher, &SnapshotFetcher::Fetched};
    QSignalSpy failed{&fetcher, &SnapshotFetcher::Failed};
};

}  // namespace

class TestSnapshotFetcher : public QObject {
    Q_OBJECT

private slots:
    void a_picture_is_written_whole_and_bad_replies_keep_it() {
        Fetches f;
        HttpResponder camera(Way::Reply, HttpResponder::Ok("image/jpeg", kPicture));
        QCOMPARE(f.Outcome(camera.Url()), QStringLiteral("fetched"));
        QCOMPARE(f.File(), kPicture);

        HttpResponder missing(Way::Reply, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(f.Outcome(missing.Url()),
                 QStringLiteral("failed: the camera answered HTTP 404 Not Found"));
        HttpResponder page(Way::Reply, HttpResponder::Ok("text/html", "<html>login</html>"));
        QCOMPARE(f.Outcome(page.Url()),
                 QStringLiteral("failed: what came is no JPEG picture (text/html)"));
        QCOMPARE(f.File(), kPicture);
    }

    // The camera's reply is bounded before it is in: 50 MB offered is refused at its header,
    // 50 MB streamed without a length at 8 MiB, long before the 50 went out.
    void fifty_megabytes_are_refused_within_the_bound() {
        Fetches f;
        HttpResponder offered(Way::FiftyMegabytes);
        QCOMPARE(f.Outcome(offered.Url()),
                 QStringLiteral("failed: the camera offers 52428800 bytes, more than a picture's "
                                "8 MiB"));
        HttpResponder streamed(Way::FiftyMegabytesUndeclared);
        QCOMPARE(f.Outcome(streamed.Url()), QStringLiteral("failed: the picture is over 8 MiB"));
        QVERIFY2(streamed.BodyWritten() < HttpResponder::kFiftyMegabytes / 2,
                 qPrintable(QString::number(streamed.BodyWritten())));
        QVERIFY(!QFile::exists(f.Path()));
    }

    // A camera that takes the connection and says nothing is given up at the bound, the
    // window's thread running meanwhile; one that refuses it is told at once.
    void silence_ends_at_the_time_bound_and_a_refusal_at_once() {
        Fetches f(300ms);
        HttpResponder silent(Way::Silence);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QCOMPARE(f.Outcome(silent.Url()), QStringLiteral("failed: no picture within 0.3 s"));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(silent.Requests(), 1);

        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY(f.Outcome(QStringLiteral("http://127.0.0.1:%1/snapshot.jpg").arg(port))
                    .startsWith(QStringLiteral("failed: Connection refused")));
    }

    // Two stores of one preset in quick succession: the second's fetch replaces the first's,
    // which is dropped at once and tells nothing.
    void a_fetch_replaces_the_one_on_its_way() {
        Fetches f(2000ms);
        HttpResponder slow(Way::Silence);
        HttpResponder quick(Way::Reply, HttpResponder::Ok("image/jpeg", kPicture));
        f.fetcher.Fetch(QUrl(slow.Url()), f.Path(), QStringLiteral("1-2"));
        QTRY_COMPARE(slow.Requests(), 1);
        QCOMPARE(f.Outcome(quick.Url()), QStringLiteral("fetched"));
        QCOMPARE(f.File(), kPicture);
        QTest::qWait(100);
        QCOMPARE(f.failed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSnapshotFetcher)
#include "test_snapshot_fetcher.moc"
