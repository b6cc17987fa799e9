// The configuration's Site page over a real settings file: what it refuses, what it writes (the
// "Site" group, and the password in a file of its own only the user can read), and where its
// button sits in the configuration dialog.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "config/config_dialog.h"
#include "config/config_ids.h"
#include "config/site_page.h"
#include "desk_settings.h"
#include "support/keypad_desk.h"

namespace {

class NoWindow final : public WindowPositionSource {
public:
    std::optional<QPoint> MainWindowPosition() const override { return std::nullopt; }
};

struct Page {
    Page() {
        Settings defaults;
        store.WriteDefaultSettings(defaults);
    }
    void Fill(bool enabled, const QString& broker, const QString& site, const QString& desk,
              const QString& user, const QString& password, const QString& ca_file) {
        SitePage& page = Open();
        page.Enabled()->setChecked(enabled);
        page.Broker()->setText(broker);
        page.Site()->setText(site);
        page.Desk()->setText(desk);
        page.User()->setText(user);
        page.Password()->setText(password);
        page.CaFile()->setText(ca_file);
    }
    SitePage& Open() {
        page = std::make_unique<SitePage>(store);
        return *page;
    }
    QString Stored(const QString& key) const {
        const QSettings raw(dir.filePath("Talvero.conf"), QSettings::IniFormat);
        return raw.value(QStringLiteral("Site/") + key).toString();
    }
    QString PasswordPath() const { return DeskPasswordPath(dir.path()); }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    std::unique_ptr<SitePage> page;
};

}  // namespace

class TestSitePage : public QObject {
    Q_OBJECT

private slots:
    // A desk switched on must describe one; nothing is written while it does not.
    void refuses_a_desk_it_cannot_run_data() {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ca_file");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no scheme") << "10.0.0.2:1883"
                                   << "d2"
                                   << ""
                                   << ""
                                   << ""
                                   << "Site Broker: \"10.0.0.2:1883\" is not mqtt://HOST:PORT or "
                                      "mqtts://HOST:PORT";
        QTest::newRow("password in the URL")
            << "mqtt://alpha:secret@10.0.0.2"
            << "d2"
            << ""
            << ""
            << ""
            << "Site Broker: \"mqtt://alpha:secret@10.0.0.2\": give the broker as mqtt://HOST:PORT "
               "alone";
        QTest::newRow("tls without authority")
            << "mqtts://broker"
            << "d2"
            << ""
            << ""
            << ""
            << "Site CaFile: mqtts needs the broker's certificate authority";
        QTest::newRow("a desk that is not its user")
            << "mqtt://broker"
            << "d2"
            << "alpha"
            << "pw"
            << ""
            << "Site Desk: with a broker user the desk is the user's name";
        QTest::newRow("a topic level in the name")
            << "mqtt://broker"
            << "d/2"
            << ""
            << ""
            << ""
            << "Site Desk: \"d/2\" may not hold \"/\", \"+\", \"#\" or control characters";
        QTest::newRow("a user without a password")
            << "mqtt://broker"
            << ""
            << "alpha"
            << ""
            << ""
            << "Site password: the broker user alpha needs one";
    }
    void refuses_a_desk_it_cannot_run() {
        QFETCH(QString, broker);
        QFETCH(QString, desk);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, ca_file);
        QFETCH(QString, problem);
        Page p;
        p.Fill(true, broker, "hall", desk, user, password, ca_file);
        p.page->Save();
        QCOMPARE(p.page->Problem(), problem);
        QCOMPARE(p.Stored("Broker"), QString());
        QVERIFY(!QFile::exists(p.PasswordPath()));
        // Switched off, the same fields are kept for another day.
        p.page->Enabled()->setChecked(false);
        p.page->Save();
        QCOMPARE(p.page->Problem(), QString());
        QCOMPARE(p.Stored("Broker"), broker);
    }

    void saves_the_group_and_keeps_the_password_apart() {
        Page p;
        p.Fill(true, "mqtt://127.0.0.1:1883", "hall", "", "alpha", "alpha-secret", "");
        p.page->Save();
        QCOMPARE(p.page->Problem(), QString());
        QCOMPARE(p.page->result(), int(QDialog::Accepted));
        QCOMPARE(p.store.LoadSiteDeskSettings(),
                 (SiteDeskSettings{true, "mqtt://127.0.0.1:1883", "hall", "", "alpha", ""}));
        QFile password(p.PasswordPath());
        QCOMPARE(password.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(password.open(QIODevice::ReadOnly));
        QCOMPARE(password.readAll(), QByteArray("alpha-secret\n"));
        QVERIFY(!QFile(p.dir.filePath("Talvero.conf")).readAll().contains("alpha-secret"));
        // Opened again: the password is not shown, and left empty it stays as it is.
        SitePage& again = p.Open();
        QCOMPARE(again.Broker()->text(), QStringLiteral("mqtt://127.0.0.1:1883"));
        QCOMPARE(again.Password()->text(), QString());
        QCOMPARE(again.Password()->placeholderText(), QStringLiteral("unchanged"));
        again.Save();
        const auto desk =
            DeskOptionsFrom(p.store.LoadSiteDeskSettings(), DeskPasswordPath(p.store.Folder()));
        QVERIFY(std::holds_alternative<DeskOptions>(desk));
        QCOMPARE(std::get<DeskOptions>(desk).password, QStringLiteral("alpha-secret"));
        QCOMPARE(std::get<DeskOptions>(desk).desk, QStringLiteral("alpha"));
    }

    // The button sits in the bottom row's gap, over none of the dialog's own controls.
    void the_dialog_opens_it_from_a_button_of_its_own() {
        KeypadDesk desk;
        const NoWindow window;
        ConfigDialog dialog(desk.station, desk.store, window);
        auto* site = FindControl<QPushButton>(dialog, config_ids::kSite);
        QCOMPARE(site->text(), QStringLiteral("Site…"));
        QVERIFY(dialog.rect().contains(site->geometry()));
        for (QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != site && other->isVisibleTo(&dialog) && !qobject_cast<QGroupBox*>(other)) {
                QVERIFY2(!other->geometry().intersects(site->geometry()),
                         qPrintable(other->objectName()));
            }
        }
    }
};

QTEST_MAIN(TestSitePage)
#include "test_site_page.moc"
