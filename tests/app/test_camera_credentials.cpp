// The cameras' passwords kept out of the settings file: Talvero-credentials.conf beside it, the
// user's alone, one key per camera in [Cameras]; and the secret store's keeper falling back to
// that file where no secret store runs (here: no session bus at all).
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "keychain_credentials.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther;

}  // namespace

class TestCameraCredentials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Never the desktop's own secret store of whoever runs the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/talvero-test-bus");
    }

    // Kept passwords are written at once, readable by the user alone, and read back by the next
    // start; an empty one removes the camera's key; a file found open to others is closed.
    void the_file_keeps_them_for_the_user_alone() {
        QTemporaryDir dir;
        CredentialsFile file(dir.path());
        QCOMPARE(file.Keep(12, QStringLiteral("pa ss=;\"x")), std::nullopt);
        QCOMPARE(file.Keep(3, QStringLiteral("other")), std::nullopt);
        QCOMPARE(QFile(file.Path()).permissions() & kOthers, QFileDevice::Permissions{});
        const QSettings raw(file.Path(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Cameras/12")).toString(), QStringLiteral("pa ss=;\"x"));
        QCOMPARE(CredentialsFile(dir.path()).PasswordOf(12), QStringLiteral("pa ss=;\"x"));

        QCOMPARE(file.Keep(12, QString()), std::nullopt);
        QVERIFY(!QSettings(file.Path(), QSettings::IniFormat).contains("Cameras/12"));
        QCOMPARE(CredentialsFile(dir.path()).PasswordOf(3), QStringLiteral("other"));

        QVERIFY(QFile(file.Path()).setPermissions(kOwnerOnly | QFileDevice::ReadOther));
        CredentialsFile reopened(dir.path());
        QCOMPARE(QFile(file.Path()).permissions() & kOthers, QFileDevice::Permissions{});
        QCOMPARE(reopened.PasswordOf(3), QStringLiteral("other"));
    }

    // A file that cannot be written (a folder stands in its place, which not even root can
    // write over): the reason, and nothing kept.
    void a_file_that_cannot_be_written_says_why() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(CredentialsFile::kFileName)));
        CredentialsFile file(dir.path());
        const std::optional<QString> failed = file.Keep(1, QStringLiteral("p"));
        QVERIFY(failed.has_value());
        QVERIFY2(failed->startsWith(file.Path()), qPrintable(*failed));
        QCOMPARE(file.PasswordOf(1), QString());
    }

    // With no secret store to answer, the passwords go to the file, and the station is told
    // once every camera was asked.
    void without_a_secret_store_the_file_keeps_them() {
        QTemporaryDir dir;
        QVERIFY(!CredentialsFile(dir.path()).Keep(5, QStringLiteral("from before")));
        KeychainCredentials credentials(dir.path());
        bool read = false;
        QStringList problems;
        credentials.Start(
            {5, 6}, [&] { read = true; }, [&](const QString& problem) { problems << problem; });
        QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
        QVERIFY(!credentials.StoreRuns());
        QCOMPARE(credentials.Place(), credentials.File().Path());
        QCOMPARE(credentials.PasswordOf(5), QStringLiteral("from before"));
        QCOMPARE(credentials.Keep(6, QStringLiteral("new")), std::nullopt);
        QCOMPARE(CredentialsFile(dir.path()).PasswordOf(6), QStringLiteral("new"));
        QCOMPARE(problems, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestCameraCredentials)
#include "test_camera_credentials.moc"
