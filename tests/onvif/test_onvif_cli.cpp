// talvero-cli's ONVIF commands in process against the virtual ONVIF camera: what send and query
// print and exit with, and the arguments they refuse.
#include <QTest>

#include "cli_run.h"
#include "virtual_onvif_camera.h"

class TestOnvifCli : public QObject {
    Q_OBJECT

private slots:
    void send_and_query_drive_the_camera();
    void bad_arguments_are_refused_data();
    void bad_arguments_are_refused();
};

void TestOnvifCli::send_and_query_drive_the_camera() {
    VirtualOnvifCamera camera;
    const QStringList to{"--onvif",    camera.Url().toString(), "--user", kCredentials.user,
                         "--password", kCredentials.password};
    const CliRun held =
        Run(QStringList{"send"} + to + QStringList{"--hold", "0.3", "--speed", "100", "right"});
    QCOMPARE(held.exit_code, 0);
    QCOMPARE(held.err, QString());
    QCOMPARE(camera.Moving(), QStringLiteral("none"));
    const double pan = camera.Model().Pose().pan;
    QVERIFY(pan > 5.0);

    const CliRun query = Run(QStringList{"query"} + to);
    QCOMPARE(query.exit_code, 0);
    QCOMPARE(query.out, QStringLiteral("pan %1 tilt 0.00 zoom 0.0%\n").arg(pan, 0, 'f', 2));

    const struct {
        QStringList command;
        const char* error;
    } refused[] = {
        {{"--preset", "9", "go-to-preset"}, "talvero-cli: refused: the camera has no preset 9\n"},
        {{"menu"}, "talvero-cli: refused: ONVIF has no menu command\n"},
        {{"--password", "wrong", "home"}, "NotAuthorized"},
    };
    for (const auto& [command, error] : refused) {
        const CliRun run = Run(QStringList{"send"} + to + command);
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.err.contains(QLatin1String(error)), qPrintable(run.err));
    }
}

void TestOnvifCli::bad_arguments_are_refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("not http") << QStringList{"send", "--onvif", "ftp://cam", "right"}
                              << "--onvif takes http[s]://HOST[:PORT][/PATH], not \"ftp://cam\"";
    QTest::newRow("no host") << QStringList{"query", "--onvif", "http://"}
                             << "--onvif takes http[s]://HOST[:PORT][/PATH]";
    QTest::newRow("a pin that is no fingerprint")
        << QStringList{"send", "--onvif", "https://cam", "--pin", "SHA256:12:34", "stop"}
        << "--pin takes SHA256: and 32 bytes in hex";
    QTest::newRow("an unknown command")
        << QStringList{"send", "--onvif", "http://cam", "spin"} << "unknown command \"spin\"";
    QTest::newRow("no command") << QStringList{"send", "--onvif", "http://cam"}
                                << "missing COMMAND";
    QTest::newRow("a hold of nothing")
        << QStringList{"send", "--onvif", "http://cam", "--hold", "0", "left"}
        << "--hold takes seconds from 0.001";
}

void TestOnvifCli::bad_arguments_are_refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CliRun run = Run(arguments);
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("talvero-cli: ") + error), qPrintable(run.err));
}

QTEST_MAIN(TestOnvifCli)
#include "test_onvif_cli.moc"
