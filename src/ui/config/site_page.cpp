/*
 * Fills a form from the store's desk settings and, on Save, checks what it holds and writes it
 * back. The widgets are the only state in between: the constructor loads the stored record once,
 * and Save reads every field into a fresh one. Save runs in a fixed order of checks, password
 * file, settings, close; a failure at any step shows its reason in the label and leaves the page
 * open. The password is no part of that record and its stored text is not loaded into the form.
 */
#include "config/site_page.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk_settings.h"
#include "operator_messages.h"
#include "widgets/dialog_units.h"

SitePage::SitePage(SettingsStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    setWindowTitle(QStringLiteral("Site"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogUnits::DialogFont());
    const SiteDeskSettings stored = m_store.LoadSiteDeskSettings();
    m_enabled = new QCheckBox(QStringLiteral("Drive the cameras through a site"), this);
    m_enabled->setChecked(stored.enabled);
    const auto field = [this](const QString& text, const QString& hint) {
        auto* edit = new QLineEdit(text, this);
        edit->setPlaceholderText(hint);
        return edit;
    };
    m_broker = field(stored.broker, QStringLiteral("mqtt://HOST:1883 or mqtts://HOST:8883"));
    m_site = field(stored.site, QStringLiteral("the site's name, such as hall"));
    m_desk = field(stored.desk, QStringLiteral("this desk's name at the site"));
    m_user = field(stored.user, QStringLiteral("left empty on a broker without users"));
    // Only the file's existence is asked, so the field starts empty and its hint alone tells the
    // operator that a password is stored.
    const bool password_kept = QFileInfo::exists(DeskPasswordPath(m_store.Folder()));
    m_password = field({}, password_kept ? QStringLiteral("unchanged") : QString());
    m_password->setEchoMode(QLineEdit::Password);
    m_ca_file = field(stored.ca_file, QStringLiteral("for mqtts: the broker's authority"));
    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    m_problem->setWordWrap(true);
    // Being hidden also means "no refusal": Problem() reads this state.
    m_problem->hide();

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("Broker"), m_broker);
    form->addRow(QStringLiteral("Site"), m_site);
    form->addRow(QStringLiteral("Desk"), m_desk);
    form->addRow(QStringLiteral("User"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("CA file"), m_ca_file);
    auto* when = new QLabel(
        QStringLiteral("A desk sends every command to the site, which decides by the desks' "
                       "priorities who controls each camera. Takes effect at the next start."),
        this);
    when->setWordWrap(true);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &SitePage::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(when);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

// The label keeps its old text after it is hidden, so the text alone cannot tell. isHidden looks
// at the label's own state, so the answer also holds while the page itself is not on screen.
QString SitePage::Problem() const {
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void SitePage::Save() {
    SiteDeskSettings settings;
    settings.enabled = m_enabled->isChecked();
    settings.broker = m_broker->text().trimmed();
    settings.site = m_site->text().trimmed();
    settings.desk = m_desk->text().trimmed();
    settings.user = m_user->text().trimmed();
    settings.ca_file = m_ca_file->text().trimmed();
    const QString password_path = DeskPasswordPath(m_store.Folder());
    // Taken exactly as typed, unlike the trimmed fields: a space at either end may belong to the
    // password.
    const QString typed = m_password->text();
    const auto refuse = [this](const QString& problem) {
        m_problem->setText(problem);
        m_problem->show();
    };
    // A desk switched off keeps what was typed for the next time, whatever it is.
    if (settings.enabled) {
        if (const std::optional<QString> problem = DeskSettingsProblem(settings)) {
            refuse(*problem);
            return;
        }
        // The password may come from this field or from an earlier Save's file. A user with an
        // empty field and no file is refused here; with the file present, Save goes on. An empty
        // user skips the check.
        if (!settings.user.isEmpty() && typed.isEmpty() && !QFileInfo::exists(password_path)) {
            refuse(
                QStringLiteral("Site password: the broker user %1 needs one").arg(settings.user));
            return;
        }
    }
    // The password is written before the settings, so when its file fails the stored settings are
    // untouched. When the settings fail after it, the new password is already in its file.
    // WriteSecretFile returns an empty string for success.
    if (!typed.isEmpty()) {
        if (const QString failure = WriteSecretFile(password_path, typed); !failure.isEmpty()) {
            refuse(MessageText(Message::SettingsNotWritten, failure));
            return;
        }
    }
    if (const StoreFailure failure = m_store.SaveSiteDeskSettings(settings)) {
        refuse(MessageText(Message::SettingsNotWritten, *failure));
        return;
    }
    m_problem->hide();
    accept();
}
