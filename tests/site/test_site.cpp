// The site end to end, every part a real process: a mosquitto broker with users and the access
// rules of docs/site.md, talvero-site, a virtual camera line (talvero-camera --headless) and
// desks (talvero-cli desk), with mosquitto_sub recording everything. Each case ends with a check
// over the whole record that no camera ever had two holders, that no desk was told "done" for a
// camera another held and that no desk that left cleanly was taken for gone, and with every
// camera still once the site has ended.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <set>

#include "support/loopback_udp.h"
#include "support/mosquitto_broker.h"

namespace {

constexpr int kWaitMs = 8000;
constexpr qint64 kLeaseMs = 1000;
const QString kSite = QStringLiteral("hall");
const QString kSiteUser = QStringLiteral("site-hall");

// The access rules as docs/site.md gives them for an operator to copy.
QString AclSample() {
    QFile docs(QStringLiteral(DOCS_SITE));
    if (!docs.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(docs.readAll());
    const qsizetype marker = text.indexOf(QStringLiteral("<!-- acl-sample"));
    const qsizetype open = text.indexOf(QStringLiteral("```\n"), marker);
    const qsizetype close = text.indexOf(QStringLiteral("\n```"), open + 4);
    return marker < 0 || open < 0 || close < 0 ? QString() : text.mid(open + 4, close - open - 4);
}

QJsonObject JsonOf(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

struct Line {
    qint64 ms = 0;
    QString text;
};

// A program the test runs, its standard output kept line by line with the time each came.
class Program {
public:
    explicit Program(const QElapsedTimer& clock) : m_clock(clock) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Read(); });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Start(const QString& program, const QStringList& arguments) {
        m_process.start(program, arguments);
        return m_process.waitForStarted(kWaitMs);
    }
    bool WaitFor(const std::function<bool(const Line&)>& wanted, int ms = kWaitMs) {
        return QTest::qWaitFor(
            [&] {
                Read();
                return std::any_of(lines.begin(), lines.end(), wanted);
            },
            ms);
    }
    bool WaitForText(const QString& text, int ms = kWaitMs) {
        return WaitFor([&](const Line& line) { return line.text.contains(text); }, ms);
    }
    // The exit code once it ended by itself; -1 when it did not in time.
    int Finish() {
        if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; },
                             kWaitMs)) {
            return -1;
        }
        Read();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void Signal(int signal_number) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal_number);
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    QString Output() const {
        QStringList texts;
        for (const Line& line : lines) {
            texts << line.text;
        }
        return texts.join(QLatin1Char('\n'));
    }
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    QList<Line> lines;

private:
    void Read() {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            lines.append({m_clock.elapsed(), QString::fromUtf8(m_pending.left(end))});
            m_pending.remove(0, end + 1);
        }
    }

    const QElapsedTimer& m_clock;
    QProcess m_process;
    QByteArray m_pending;
};

// What the record shows, checked over all of it: each lock change names as previous holder the
// desk that held the camera, each "done" for a control action went to the camera's holder,
// each state agrees, and only desks the test killed are ever gone.
QStringList RecordProblems(const QList<Line>& record, const std::set<QString>& killed) {
    QStringList problems;
    std::map<int, QString> holders;
    std::map<QString, QJsonObject> intents;  // by "desk session seq"
    const QString base = QStringLiteral("talvero/%1/").arg(kSite);
    for (const Line& line : record) {
        const qsizetype space = line.text.indexOf(QLatin1Char(' '));
        const QString topic = line.text.left(space);
        const QJsonObject message = JsonOf(line.text.mid(space + 1));
        if (topic == base + QStringLiteral("status")) {
            // A site that starts, ends or dies holds nothing.
            holders.clear();
        } else if (topic == base + QStringLiteral("lock")) {
            const int camera = message.value("camera").toInt();
            const QString previous = message.value("previous").toString();
            if (previous != holders[camera]) {
                problems << QStringLiteral("camera %1 passed from %2 while %3 held it: %4")
                                .arg(camera)
                                .arg(previous, holders[camera], line.text);
            }
            if (message.value("change") == QLatin1String("desk-gone") &&
                !killed.contains(previous)) {
                problems << QStringLiteral("%1 left cleanly but was taken for gone").arg(previous);
            }
            holders[camera] = message.value("holder").toString();
        } else if (topic == base + QStringLiteral("state")) {
            for (const QJsonValue entry : message.value("cameras").toArray()) {
                const int camera = entry.toObject().value("camera").toInt();
                if (entry.toObject().value("holder").toString() != holders[camera]) {
                    problems << QStringLiteral("the state gives camera %1 to %2, the locks to %3")
                                    .arg(camera)
                                    .arg(entry.toObject().value("holder").toString(),
                                         holders[camera]);
                }
            }
        } else if (topic.startsWith(base + QStringLiteral("desk/"))) {
            const QString desk = topic.section(QLatin1Char('/'), 3, 3);
            const QString key = QStringLiteral("%1 %2 %3")
                                    .arg(desk, message.value("session").toString(),
                                         QString::number(message.value("seq").toDouble()));
            if (topic.endsWith(QStringLiteral("/intent"))) {
                intents[key] = message;
            } else if (topic.endsWith(QStringLiteral("/reply")) &&
                       message.value("result") == QLatin1String("done")) {
                const QJsonObject intent = intents[key];
                const QString kind = intent.value("intent").toString();
                const int camera = intent.value("camera").toInt();
                if (camera != 0 && kind != QLatin1String("free") && holders[camera] != desk) {
                    problems << QStringLiteral("%1 was told done for %2 on camera %3, held by %4")
                                    .arg(desk, kind)
                                    .arg(camera)
                                    .arg(holders[camera]);
                }
            }
        }
    }
    return problems;
}

// A broker with users and the documented access rules, a line of four virtual Pelco-D cameras
// on loopback UDP, the site owning them, and the recorder.
class SiteRig {
public:
    explicit SiteRig(const QString& idle_release = QStringLiteral("30"))
        : m_broker({{kSiteUser, "site-secret"},
                    {"monitor", "monitor-secret"},
                    {"alpha", "alpha-secret"},
                    {"bravo", "bravo-secret"},
                    {"chief", "chief-secret"}},
                   AclSample()) {
        m_clock.start();
        m_camera_port = FreeUdpPort();
        QStringList settings{"[Settings]", "IPMask=255.255.255.0",
                             QStringLiteral("IPPort=%1").arg(FreeUdpPort())};
        for (const QString& n : QStringList{"", "2", "3", "4", "5", "6", "7", "8"}) {
            settings << QStringLiteral("IPAddress%1=127.0.0.1").arg(n)
                     << QStringLiteral("StringNum%1=").arg(n);
        }
        settings << "BaudRate=2400"
                 << "Protocol=0"
                 << "ComPort=1"
                 << "FlagCom=0"
                 << "FlagLan=1"
                 << "Hue=255"
                 << "Left=0"
                 << "Top=0"
                 << "[Cameras]";
        for (int camera = 1; camera <= 4; ++camera) {
            settings
                << QStringLiteral("%1=pelco-d udp 127.0.0.1:%2").arg(camera).arg(m_camera_port);
        }
        settings << "[Site]" << QStringLiteral("Broker=%1").arg(m_broker.Url())
                 << QStringLiteral("Name=%1").arg(kSite) << QStringLiteral("User=%1").arg(kSiteUser)
                 << QStringLiteral("IdleRelease=%1").arg(idle_release) << "[Desks]"
                 << "alpha=2"
                 << "bravo=2"
                 << "chief=1";
        Write(m_dir.filePath("hall.conf"), settings.join('\n').toUtf8() + '\n');
        Write(m_dir.filePath("Talvero-site-password"), "site-secret\n");
    }
    ~SiteRig() {
        for (auto& [name, desk] : m_desks) {
            desk.reset();
        }
    }
    SiteRig(const SiteRig&) = delete;
    SiteRig& operator=(const SiteRig&) = delete;

    bool Start() {
        if (AclSample().isEmpty() || !m_broker.Start() ||
            !m_camera.Start(
                QStringLiteral(CAMERA_PROGRAM),
                {"--udp-listen", QStringLiteral("127.0.0.1:%1").arg(m_camera_port), "--protocol",
                 "d", "--headless", "--report", "50", "--addresses", "1-4"}) ||
            !m_recorder.Start(
                "mosquitto_sub",
                {"-h", "127.0.0.1", "-p", QString::number(m_broker.Port()), "-u", "monitor", "-P",
                 "monitor-secret", "-q", "1", "-v", "-t", "talvero/#"})) {
            return false;
        }
        return StartSite();
    }
    bool StartSite() {
        m_site = std::make_unique<Program>(m_clock);
        const qint64 started = Now();
        return m_ready &&
               m_site->Start(QStringLiteral(SITE_PROGRAM),
                             {"--settings", m_dir.filePath("hall.conf")}) &&
               m_recorder.WaitFor([&](const Line& line) {
                   return line.ms >= started &&
                          line.text.startsWith("talvero/hall/status {\"online\":true");
               });
    }

    // A desk command as a running process.
    Program& Desk(const QString& desk, const QStringList& command) {
        auto program = std::make_unique<Program>(m_clock);
        program->Start(QStringLiteral(CLI_PROGRAM),
                       QStringList{"desk", "--broker", m_broker.Url(), "--site", kSite, "--user",
                                   desk, "--password-file", m_broker.PasswordFile(desk)} +
                           command);
        Program& started = *program;
        m_desks.emplace_back(desk, std::move(program));
        return started;
    }
    // A desk command run to its end: its exit code and what it printed.
    std::pair<int, QString> Run(const QString& desk, const QStringList& command) {
        Program& program = Desk(desk, command);
        const int code = program.Finish();
        return {code, program.Output()};
    }

    // The frames camera N heard, decoded, with the time each was reported.
    QList<Line> Frames(int camera) {
        QList<Line> frames;
        for (const Line& line : m_camera.lines) {
            const QJsonObject report = JsonOf(line.text);
            if (report.contains("decoded") && report.value("address").toInt() == camera) {
                frames.append({line.ms, report.value("decoded").toString()});
            }
        }
        return frames;
    }
    // How many frames camera N has heard so far.
    qsizetype Heard(int camera) { return Frames(camera).size(); }
    // Waits for a frame to camera N that says the text, among those it heard after the first
    // `from`; gives it with the time it was reported.
    std::optional<Line> FrameFrom(int camera, const QString& text, qsizetype from = 0) {
        std::optional<Line> found;
        const bool in_time = QTest::qWaitFor(
            [&] {
                m_camera.WaitFor([](const Line&) { return true; }, 0);
                const QList<Line> frames = Frames(camera);
                for (qsizetype i = from; i < frames.size(); ++i) {
                    if (frames[i].text.contains(text)) {
                        found = frames[i];
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        return in_time ? found : std::nullopt;
    }
    bool RecordShows(const QString& text) { return m_recorder.WaitForText(text); }
    qint64 Now() const { return m_clock.elapsed(); }
    MosquittoBroker& Broker() { return m_broker; }
    Program& SiteProgram() { return *m_site; }
    Program& Recorder() { return m_recorder; }
    void Killed(const QString& desk) { m_killed.insert(desk); }

    // The site ends as an operator ends it, and the record is checked; every camera is then
    // still.
    void Finish() {
        m_site->Signal(SIGTERM);
        QCOMPARE(m_site->Finish(), 0);
        QVERIFY(m_recorder.WaitForText("talvero/hall/status {\"online\":false"));
        const QStringList problems = RecordProblems(m_recorder.lines, m_killed);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        const qint64 ended = Now();
        QVERIFY(m_camera.WaitFor([&](const Line&) {
            std::map<int, QString> moving;
            for (const Line& line : m_camera.lines) {
                const QJsonObject report = JsonOf(line.text);
                if (report.contains("moving")) {
                    moving[report.value("address").toInt()] = report.value("moving").toString();
                }
            }
            return Now() - ended > 150 &&
                   std::all_of(moving.begin(), moving.end(),
                               [](const auto& entry) { return entry.second == "none"; });
        }));
    }

private:
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        m_ready = m_ready && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QElapsedTimer m_clock;
    QTemporaryDir m_dir;
    MosquittoBroker m_broker;
    quint16 m_camera_port = 0;
    bool m_ready = true;
    Program m_camera{m_clock};
    Program m_recorder{m_clock};
    std::unique_ptr<Program> m_site;
    std::vector<std::pair<QString, std::unique_ptr<Program>>> m_desks;
    std::set<QString> m_killed;
};

}  // namespace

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

    // A site killed leaves its camera moving and its will: desks say so at once. The next site
    // stops the camera before it takes any intent.
    void site_killed_and_restarted() {
        SiteRig rig;
        QVERIFY(rig.Start());
        QCOMPARE(rig.Run("alpha", {"press", "1", "left", "--hold-ms", "5000"}).first, 0);
        QVERIFY(rig.FrameFrom(1, "pan left"));
        Program& bravo = rig.Desk("bravo", {"hold", "2", "up"});
        QVERIFY(rig.FrameFrom(2, "tilt up"));
        const qsizetype moving1 = rig.Heard(1);
        const qsizetype moving2 = rig.Heard(2);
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
        // The site's stop at its start, and nothing more.
        for (const Line& frame : rig.Frames(1)) {
            QVERIFY2(frame.text.contains("stop"), qPrintable(frame.text));
        }
        rig.Finish();
    }
};

QTEST_GUILESS_MAIN(TestSite)
#include "test_site.moc"
