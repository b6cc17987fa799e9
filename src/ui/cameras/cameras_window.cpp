#include "cameras/cameras_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cameras/camera_discovery_dialog.h"
#include "cameras/protocol_choices.h"
#include "settings/camera_credentials.h"
#include "settings/settings_store.h"
#include "station.h"
#include "widgets/dialog_units.h"

namespace {

enum Column { kNumber, kName, kProtocol, kLink, kAddress, kPolling, kColumnCount };

// The link entries, by the index of the link list.
constexpr int kSerialLine = 0;
constexpr int kNetwork = 1;

QString LinkText(const CameraRow& row) {
    if (row.transport == TransportKind::Serial) {
        return QStringLiteral("serial line");
    }
    if (row.protocol == Protocol::Onvif) {
        return CameraRowUrl(row);
    }
    return QStringLiteral("%1:%2").arg(row.endpoint.host).arg(row.endpoint.port);
}

QString AddressText(const CameraRow& row) {
    if (row.protocol == Protocol::ViscaOverIp) {
        return QStringLiteral("1");
    }
    if (row.protocol == Protocol::Onvif) {
        return QStringLiteral("—");
    }
    return row.address != 0 ? QString::number(row.address) : QStringLiteral("default");
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

}  // namespace

CamerasWindow::CamerasWindow(Station& station, SettingsStore& store, QWidget* parent)
    : QDialog(parent), m_station(station), m_store(store), m_rows(station.settings.CameraRows) {
    if (const CameraCredentials* credentials = station.Credentials()) {
        for (const auto& [camera, row] : m_rows) {
            if (!row.user.isEmpty()) {
                m_passwords[camera] = credentials->PasswordOf(camera);
            }
        }
    }
    setWindowTitle(QStringLiteral("Cameras"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogUnits::DialogFont());
    BuildControls();
    FillTable(std::nullopt);
    ShowForm(NewRowForm());
    OnSelectionChanged();
}

void CamerasWindow::BuildControls() {
    BuildTable();
    QGroupBox* editor = BuildEditor();
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_find = new QPushButton(QStringLiteral("Find cameras…"), this);
    // Return in a field adds nothing and saves nothing: a Save on Return would drop the row
    // being typed. Only the buttons act.
    for (QPushButton* button : {m_add, m_change, m_remove, m_save, m_cancel, m_find}) {
        button->setAutoDefault(false);
    }
    auto* dialog_buttons = new QHBoxLayout;
    dialog_buttons->addWidget(m_find);
    dialog_buttons->addStretch(1);
    dialog_buttons->addWidget(m_save);
    dialog_buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(editor);
    layout->addLayout(dialog_buttons);

    connect(m_protocol, &QComboBox::currentIndexChanged, this, &CamerasWindow::OnProtocolPicked);
    connect(m_link, &QComboBox::currentIndexChanged, this, &CamerasWindow::OnProtocolPicked);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CamerasWindow::OnSelectionChanged);
    connect(m_add, &QPushButton::clicked, this, [this] { TakeForm(std::nullopt); });
    connect(m_change, &QPushButton::clicked, this, [this] { TakeForm(SelectedCamera()); });
    connect(m_remove, &QPushButton::clicked, this, &CamerasWindow::OnRemove);
    connect(m_save, &QPushButton::clicked, this, &CamerasWindow::OnSave);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_find, &QPushButton::clicked, this, &CamerasWindow::FindCameras);
}

void CamerasWindow::BuildTable() {
    m_table = new QTableWidget(0, kColumnCount, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Camera"), QStringLiteral("Name"),
                                        QStringLiteral("Protocol"), QStringLiteral("Link"),
                                        QStringLiteral("Address"), QStringLiteral("Polling")});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    m_table->setMinimumSize(520, 160);
}

QGroupBox* CamerasWindow::BuildEditor() {
    m_camera = new QLineEdit(this);
    m_camera->setMaxLength(3);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(kLongestCameraName);
    m_name->setPlaceholderText(QStringLiteral("optional, such as Pulpit left"));
    m_protocol = new QComboBox(this);
    for (const ProtocolChoice& choice : ProtocolChoices()) {
        m_protocol->addItem(QLatin1String(choice.label));
    }
    m_link = new QComboBox(this);
    m_link->insertItem(kSerialLine, QStringLiteral("Serial line"));
    m_link->insertItem(kNetwork, QStringLiteral("Network"));
    m_host = new QLineEdit(this);
    m_host->setPlaceholderText(QStringLiteral("10.0.0.12"));
    m_port = new QLineEdit(this);
    m_port->setMaxLength(5);
    m_address = new QLineEdit(this);
    m_address->setMaxLength(3);
    m_poll = new QCheckBox(QStringLiteral("Ask where it points (polling)"), this);
    m_url = new QLineEdit(this);
    m_url->setPlaceholderText(QStringLiteral("http://10.0.0.20"));
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_profile = new QLineEdit(this);
    m_profile->setPlaceholderText(QStringLiteral("the first with PTZ"));
    m_pin = new QLineEdit(this);
    m_pin->setPlaceholderText(QStringLiteral("https only: SHA256:AB:CD:…"));
    m_reason = new QLabel(this);
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("color: #b00000"));
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_change = new QPushButton(QStringLiteral("Change"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    // The short fields are as wide as what they take.
    const int digits_width = fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    m_camera->setMaximumWidth(digits_width);
    m_address->setMaximumWidth(digits_width);

    auto* editor = new QGroupBox(QStringLiteral("Camera row"), this);
    auto* grid = new QGridLayout(editor);
    grid->addWidget(new QLabel(QStringLiteral("Camera"), editor), 0, 0);
    grid->addWidget(m_camera, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Name"), editor), 0, 2);
    grid->addWidget(m_name, 0, 3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Protocol"), editor), 1, 0);
    grid->addWidget(m_protocol, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Link"), editor), 1, 2);
    grid->addWidget(m_link, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Address"), editor), 1, 4);
    grid->addWidget(m_address, 1, 5, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Host"), editor), 2, 0);
    grid->addWidget(m_host, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port"), editor), 2, 2);
    grid->addWidget(m_port, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("URL"), editor), 3, 0);
    grid->addWidget(m_url, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Profile"), editor), 3, 4);
    grid->addWidget(m_profile, 3, 5);
    grid->addWidget(new QLabel(QStringLiteral("User"), editor), 4, 0);
    grid->addWidget(m_user, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), editor), 4, 2);
    grid->addWidget(m_password, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pin"), editor), 4, 4);
    grid->addWidget(m_pin, 4, 5);
    grid->addWidget(m_poll, 5, 1, 1, 5);
    grid->setColumnStretch(3, 1);
    auto* row_buttons = new QHBoxLayout;
    row_buttons->addWidget(m_reason, 1);
    row_buttons->addWidget(m_add);
    row_buttons->addWidget(m_change);
    row_buttons->addWidget(m_remove);
    grid->addLayout(row_buttons, 6, 0, 1, 6);
    return editor;
}

void CamerasWindow::FillTable(std::optional<int> selected) {
    const QSignalBlocker block(m_table);
    m_table->clearSelection();
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    int line = 0;
    for (const auto& [camera, row] : m_rows) {
        const ProtocolChoice& choice = ProtocolChoices()[static_cast<std::size_t>(ChoiceOf(row))];
        m_table->setItem(line, kNumber, Cell(QString::number(camera), Qt::AlignRight));
        m_table->item(line, kNumber)->setData(Qt::UserRole, camera);
        m_table->setItem(line, kName, Cell(row.name));
        m_table->setItem(line, kProtocol, Cell(QLatin1String(choice.label)));
        m_table->setItem(line, kLink, Cell(LinkText(row)));
        m_table->setItem(line, kAddress, Cell(AddressText(row), Qt::AlignRight));
        m_table->setItem(line, kPolling,
                         Cell(row.poll ? QStringLiteral("on") : QStringLiteral("off")));
        if (camera == selected) {
            m_table->selectRow(line);
        }
        ++line;
    }
}

std::optional<int> CamerasWindow::SelectedCamera() const {
    const QList<QTableWidgetItem*> picked = m_table->selectedItems();
    if (picked.isEmpty()) {
        return std::nullopt;
    }
    return m_table->item(picked.front()->row(), kNumber)->data(Qt::UserRole).toInt();
}

void CamerasWindow::ShowForm(const CameraRowForm& form) {
    m_camera->setText(form.camera);
    m_name->setText(form.name);
    {
        // The port shown is the form's, not the one a new pick would offer.
        const QSignalBlocker block_protocol(m_protocol);
        const QSignalBlocker block_link(m_link);
        m_protocol->setCurrentIndex(form.choice);
        m_link->setCurrentIndex(form.on_network ? kNetwork : kSerialLine);
    }
    m_host->setText(form.host);
    m_port->setText(form.port);
    m_address->setText(form.address);
    m_poll->setChecked(form.poll);
    m_url->setText(form.url);
    m_user->setText(form.user);
    m_password->setText(form.password);
    m_profile->setText(form.profile);
    m_pin->setText(form.pin);
    OnProtocolPicked();
}

CameraRowForm CamerasWindow::Form() const {
    CameraRowForm form;
    form.camera = m_camera->text();
    form.name = m_name->text();
    form.choice = m_protocol->currentIndex();
    form.on_network = m_link->currentIndex() == kNetwork;
    form.host = m_host->text();
    form.port = m_port->text();
    form.address = m_address->text();
    form.poll = m_poll->isChecked();
    form.url = m_url->text();
    form.user = m_user->text();
    form.password = m_password->text();
    form.profile = m_profile->text();
    form.pin = m_pin->text();
    return form;
}

QString CamerasWindow::OfferedPort(int choice) const {
    const std::uint16_t usual = ProtocolChoices()[static_cast<std::size_t>(choice)].usual_port;
    const auto links_port = static_cast<std::uint16_t>(m_station.settings.IPPort & 0xFFFF);
    return QString::number(usual != 0 ? usual : links_port);
}

void CamerasWindow::OnProtocolPicked() {
    const int choice = m_protocol->currentIndex();
    const ProtocolChoice& picked = ProtocolChoices()[static_cast<std::size_t>(choice)];
    // An ONVIF camera is reached by its URL and logs in; the others by host and port.
    const bool onvif = picked.protocol == Protocol::Onvif;
    for (QLineEdit* field : {m_url, m_user, m_password, m_profile, m_pin}) {
        field->setEnabled(onvif);
    }
    m_link->setEnabled(!picked.transport.has_value());
    if (picked.transport) {
        const QSignalBlocker block(m_link);
        m_link->setCurrentIndex(*picked.transport == TransportKind::Serial ? kSerialLine
                                                                           : kNetwork);
    }
    const bool on_network =
        !onvif && TransportOf(choice, m_link->currentIndex() == kNetwork) != TransportKind::Serial;
    m_host->setEnabled(on_network);
    m_port->setEnabled(on_network);
    // A port some choice offers was not the operator's own: it follows the pick.
    bool offered = m_port->text().isEmpty();
    for (int other = 0; other < m_protocol->count(); ++other) {
        offered = offered || m_port->text() == OfferedPort(other);
    }
    if (on_network && offered) {
        m_port->setText(OfferedPort(choice));
    }
    const bool over_ip = picked.protocol == Protocol::ViscaOverIp;
    m_address->setEnabled(!over_ip && !onvif);
    if (over_ip || onvif) {
        m_address->clear();
    }
    m_address->setPlaceholderText(over_ip ? QStringLiteral("1") : QStringLiteral("camera number"));
}

void CamerasWindow::OnSelectionChanged() {
    const std::optional<int> camera = SelectedCamera();
    m_change->setEnabled(camera.has_value());
    m_remove->setEnabled(camera.has_value());
    if (camera) {
        const auto password = m_passwords.find(*camera);
        ShowForm(FormOf({*camera, m_rows.at(*camera),
                         password != m_passwords.end() ? password->second : QString()}));
    }
    m_reason->clear();
}

void CamerasWindow::TakeForm(std::optional<int> replacing) {
    const FormReading reading = ReadCameraRowForm(Form(), m_rows, replacing);
    if (!reading.row) {
        m_reason->setText(reading.reason);
        return;
    }
    if (replacing) {
        m_rows.erase(*replacing);
        m_passwords.erase(*replacing);
    }
    m_rows[reading.row->camera] = reading.row->row;
    if (!reading.row->row.user.isEmpty()) {
        m_passwords[reading.row->camera] = reading.row->password;
    }
    FillTable(reading.row->camera);
    OnSelectionChanged();
}

void CamerasWindow::OnRemove() {
    if (const std::optional<int> camera = SelectedCamera()) {
        m_rows.erase(*camera);
        m_passwords.erase(*camera);
        FillTable(std::nullopt);
        ShowForm(NewRowForm());
        OnSelectionChanged();
    }
}

int CamerasWindow::FirstFreeCamera() const {
    int camera = 1;
    while (m_rows.contains(camera) && camera < kHighestRowCamera) {
        ++camera;
    }
    return camera;
}

CameraRowForm CamerasWindow::NewRowForm() const {
    CameraRowForm form;
    form.camera = QString::number(FirstFreeCamera());
    CameraRow over_ip;
    over_ip.protocol = Protocol::ViscaOverIp;
    form.choice = ChoiceOf(over_ip);
    form.on_network = true;
    form.port = OfferedPort(form.choice);
    return form;
}

int CamerasWindow::AddFoundCamera(const ws_discovery::ProbeMatch& camera) {
    std::optional<CameraRow> row;
    for (const QUrl& url : camera.xaddrs) {
        if ((row = OnvifRowOfUrl(url.toString()))) {
            break;
        }
    }
    if (!row || m_rows.size() >= static_cast<std::size_t>(kHighestRowCamera)) {
        m_reason->setText(QStringLiteral("The camera named no address a row can take"));
        return 0;
    }
    // Its own name, when a row can keep it.
    const QString name = camera.name.left(kLongestCameraName).trimmed();
    if (!CameraNameProblem(name)) {
        row->name = name;
    }
    const int number = FirstFreeCamera();
    m_rows[number] = *row;
    FillTable(number);
    OnSelectionChanged();
    m_user->setFocus();
    return number;
}

QDialog* CamerasWindow::FindCameras() {
    auto* dialog = new CameraDiscoveryDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CameraDiscoveryDialog::Picked, this, &CamerasWindow::AddFoundCamera);
    dialog->open();
    return dialog;
}

void CamerasWindow::OnSave() {
    // The passwords first, so that the sessions made for the new rows log in with them; a row
    // that no longer logs in leaves none behind.
    if (CameraCredentials* credentials = m_station.Credentials()) {
        for (const auto& [camera, row] : m_station.settings.CameraRows) {
            if (!m_passwords.contains(camera)) {
                if (const std::optional<QString> failed = credentials->Keep(camera, {})) {
                    m_station.messages.Show(Message::SettingsNotWritten, *failed, this);
                    return;
                }
            }
        }
        for (const auto& [camera, password] : m_passwords) {
            if (const std::optional<QString> failed = credentials->Keep(camera, password)) {
                m_station.messages.Show(Message::SettingsNotWritten, *failed, this);
                return;
            }
        }
    }
    if (const StoreFailure failure = m_store.SaveCameraRows(m_rows)) {
        // The station keeps the routes it has; the rows stay here for another try.
        m_station.messages.Show(Message::SettingsNotWritten, *failure, this);
        return;
    }
    Settings next = m_station.settings;
    next.CameraRows = m_rows;
    m_station.UseSettings(next);
    accept();
}
