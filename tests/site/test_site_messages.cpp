// What desks and the site say to each other, and what a site's settings may say: intents carry
// every camera command there and back, a malformed intent is refused naming its fault, and the
// [Site] and [Desks] groups are read or refused with the reason.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "intent.h"
#include "site_settings.h"

Q_DECLARE_METATYPE(CameraCommand)

namespace {

QString Problem(const ParsedIntent& parsed) {
    const QString* problem = std::get_if<QString>(&parsed.intent);
    return problem != nullptr ? *problem : QString();
}

QString Problem(const std::variant<SiteSettings, QString>& read) {
    const QString* problem = std::get_if<QString>(&read);
    return problem != nullptr ? *problem : QString();
}

}  // namespace

class TestSiteMessages : public QObject {
    Q_OBJECT

private slots:
    void every_command_goes_there_and_back_data() {
        QTest::addColumn<CameraCommand>("command");
        QTest::newRow("press left at half speed")
            << CameraCommand(Drive{Speed(-50, 100), {}, {}, {}, {}});
        QTest::newRow("press zoom tele and focus near")
            << CameraCommand(Drive{{}, {}, Speed(1, 1), Speed(-3, 100), {}});
        QTest::newRow("stop") << CameraCommand(Drive{});
        QTest::newRow("preset store 12")
            << CameraCommand(PresetCommand{PresetCommand::Action::Store, 12});
        QTest::newRow("preset clear 255")
            << CameraCommand(PresetCommand{PresetCommand::Action::Clear, 255});
        QTest::newRow("aux off 3") << CameraCommand(AuxCommand{false, 3});
        QTest::newRow("menu") << CameraCommand(MenuCommand{});
        QTest::newRow("pan pattern at 2")
            << CameraCommand(PatternCommand{PatternCommand::Kind::Pan, 2});
        QTest::newRow("pattern stop") << CameraCommand(PatternStopCommand{});
        QTest::newRow("right limit") << CameraCommand(LimitCommand{LimitCommand::Side::Right});
        QTest::newRow("reset") << CameraCommand(ResetCommand{});
    }
    void every_command_goes_there_and_back() {
        QFETCH(CameraCommand, command);
        const Intent sent = IntentFor(200, command, std::chrono::milliseconds(750));
        const ParsedIntent parsed = ParseIntent(IntentJson(sent, {"s1", 41}));
        QVERIFY2(Problem(parsed).isEmpty(), qPrintable(Problem(parsed)));
        QCOMPARE(parsed.stamp, (IntentStamp{"s1", 41}));
        const Intent& read = std::get<Intent>(parsed.intent);
        QCOMPARE(read.kind, sent.kind);
        QCOMPARE(read.camera, std::optional<int>(200));
        if (sent.kind == Intent::Kind::Press) {
            QVERIFY(read.drive == sent.drive);
            QCOMPARE(read.hold, std::chrono::milliseconds(750));
        } else if (sent.kind == Intent::Kind::Command) {
            QVERIFY(read.command == command);
        }
    }

    void malformed_intents_are_refused_by_name_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not JSON") << QByteArray("press 1 left") << "not a JSON object";
        QTest::newRow("no stamp") << QByteArray(R"({"intent":"take","camera":1})")
                                  << "session (text) and seq";
        const QByteArray stamp = R"("session":"s","seq":1,)";
        QTest::newRow("unknown intent") << "{" + stamp + R"("intent":"spin","camera":1})"
                                        << "\"spin\" is not an intent";
        QTest::newRow("camera 0") << "{" + stamp + R"("intent":"take","camera":0})"
                                  << "camera must be a whole number 1 to 255";
        QTest::newRow("camera missing") << "{" + stamp + R"("intent":"take"})"
                                        << "camera must be a whole number";
        QTest::newRow("a press that moves nothing")
            << "{" + stamp + R"("intent":"press","camera":1,"drive":{}})"
            << "a press moves at least one axis";
        QTest::newRow("speed past the top")
            << "{" + stamp + R"("intent":"press","camera":1,"drive":{"pan":101}})"
            << "drive: pan must be a whole number -100 to 100";
        QTest::newRow("an axis no camera has")
            << "{" + stamp + R"("intent":"press","camera":1,"drive":{"roll":5}})"
            << "drive: unknown field \"roll\"";
        QTest::newRow("a lease past 10 s")
            << "{" + stamp + R"("intent":"press","camera":1,"drive":{"pan":5},"hold_ms":10001})"
            << "hold_ms must be a whole number 1 to 10000";
        // Priority comes from the site's table, never from what a desk claims.
        QTest::newRow("a desk claiming a priority")
            << "{" + stamp + R"("intent":"take","camera":1,"priority":1})"
            << "unknown field \"priority\"";
        QTest::newRow("preset without a number")
            << "{" + stamp + R"("intent":"preset","camera":1,"action":"recall"})"
            << "number must be a whole number 1 to 255";
    }
    void malformed_intents_are_refused_by_name() {
        QFETCH(QByteArray, message);
        QFETCH(QString, problem);
        QVERIFY2(Problem(ParseIntent(message)).contains(problem),
                 qPrintable(Problem(ParseIntent(message))));
    }

    void site_groups_are_read_or_refused_data() {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("problem");
        const QString site = "[Site]\nBroker=mqtt://127.0.0.1:1884\nName=hall\n";
        QTest::newRow("the least a site needs") << site << QString();
        QTest::newRow("no broker") << "[Site]\nName=hall\n"
                                   << "[Site] Broker is missing";
        QTest::newRow("a broker of another kind")
            << "[Site]\nBroker=http://127.0.0.1:1884\nName=hall\n"
            << "is not mqtt://";
        QTest::newRow("a password in the broker's URL")
            << "[Site]\nBroker=mqtt://site:secret@127.0.0.1\nName=hall\n"
            << "give the broker as mqtt://HOST:PORT alone";
        QTest::newRow("mqtts without its CA file")
            << "[Site]\nBroker=mqtts://127.0.0.1\nName=hall\n"
            << "[Site] CaFile";
        QTest::newRow("a name that is no topic level")
            << "[Site]\nBroker=mqtt://127.0.0.1\nName=hall/a\n"
            << "[Site] Name";
        QTest::newRow("a user without its password file") << site + "User=site-hall\n"
                                                          << "Talvero-site-password";
        QTest::newRow("idle time of 0") << site + "IdleRelease=0\n"
                                        << "[Site] IdleRelease";
        QTest::newRow("cameras past 255") << site + "Cameras=1-300\n"
                                          << "[Site] Cameras";
        QTest::newRow("a priority of 10") << site + "[Desks]\nalpha=10\n"
                                          << "[Desks] alpha: \"10\" is not a priority 1 to 9";
        QTest::newRow("a flag twice") << site + "[Desks]\nchief=1 exclusive exclusive\n"
                                      << "only exclusive and admin, once each";
    }
    void site_groups_are_read_or_refused() {
        QFETCH(QString, groups);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QFile file(dir.filePath("site.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(groups.toUtf8());
        file.close();
        const auto read = ReadSiteSettings(file.fileName());
        if (problem.isEmpty()) {
            QVERIFY2(std::holds_alternative<SiteSettings>(read), qPrintable(Problem(read)));
            return;
        }
        QVERIFY2(!problem.isEmpty() && Problem(read).contains(problem), qPrintable(Problem(read)));
    }

    // A whole [Site] and [Desks], as docs/site.md shows them; the password beside the file,
    // left readable by others, is closed to them.
    void a_whole_site_is_read() {
        QTemporaryDir dir;
        QFile file(dir.filePath("site.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "[Site]\nBroker=mqtt://127.0.0.1\nName=hall\nUser=site-hall\nIdleRelease=2.5\n"
            "Cameras=1-3,7\n[Desks]\nalpha=2\nchief=1 exclusive admin\n");
        file.close();
        QFile password(SitePasswordPath(file.fileName()));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("s3cret\n");
        password.close();
        QVERIFY(password.setPermissions(password.permissions() | QFileDevice::ReadOther));
        const auto read = ReadSiteSettings(file.fileName());
        QVERIFY2(std::holds_alternative<SiteSettings>(read), qPrintable(Problem(read)));
        const SiteSettings& site = std::get<SiteSettings>(read);
        QCOMPARE(site.broker, (BrokerUrl{"127.0.0.1", 1883, false}));
        QCOMPARE(site.password, QStringLiteral("s3cret"));
        QVERIFY(!(password.permissions() & QFileDevice::ReadOther));
        QCOMPARE(site.idle_release, std::chrono::milliseconds(2500));
        QCOMPARE(site.cameras, (std::set<int>{1, 2, 3, 7}));
        QCOMPARE(site.desks.RightsOf("alpha"), (DeskRights{2, false, false}));
        QCOMPARE(site.desks.RightsOf("chief"), (DeskRights{1, true, true}));
        QCOMPARE(site.desks.RightsOf("anyone else"), (DeskRights{9, false, false}));
    }
};

QTEST_GUILESS_MAIN(TestSiteMessages)
#include "test_site_messages.moc"
