#pragma once

// A site of real processes for end-to-end tests: a mosquitto broker with users and the access
// rules of docs/site.md, talvero-site owning a line of four virtual Pelco-D cameras
// (talvero-camera --headless) on loopback UDP, desks as talvero-cli processes, and mosquitto_sub
// recording everything, with the check over the whole record that no camera ever had two
// holders. The test defines SITE_PROGRAM, CLI_PROGRAM, CAMERA_PROGRAM and DOCS_SITE.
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

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>

#include "support/loopback_udp.h"
#include "support/mosquitto_broker.h"

inline constexpr int kWaitMs = 8000;
inline constexpr qint64 kLeaseMs = 1000;
inline const QString kSite = QStringLiteral("hall");
inline const QString kSiteUser = QStringLiteral("site-hall");

// The access rules as docs/site.md gives them for an operator to copy.
inline QString AclSample() {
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

inline QJsonObject JsonOf(const QString& text) {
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
inline QStringList RecordProblems(const QList<Line>& record, const std::set<QString>& killed) {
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
                 << QStringLiteral("IdleRelease=%1").arg(idle_release)
                 << QStringLiteral("State=%1").arg(m_dir.filePath("state")) << "[Desks]"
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
    // Whether the site's record of the cameras that move lists these, in time: it is written a
    // moment after each motion, and a site killed before that cannot know of it.
    bool SiteRecords(std::initializer_list<int> cameras) {
        return QTest::qWaitFor(
            [&] {
                QFile record(QDir(m_dir.filePath("state")).filePath("moving.json"));
                if (!record.open(QIODevice::ReadOnly)) {
                    return false;
                }
                const QByteArray text = record.readAll();
                return std::all_of(cameras.begin(), cameras.end(), [&text](int camera) {
                    return text.contains("\"camera\":" + QByteArray::number(camera) + ',');
                });
            },
            kWaitMs);
    }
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
