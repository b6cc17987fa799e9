#include "config/config_dialog.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "cameras/cameras_window.h"
#include "codec/codec_table.h"
#include "config/config_ids.h"
#include "config/site_page.h"
#include "links/serial_device_names.h"
#include "protocol/frame_format.h"
#include "station.h"
#include "widgets/dialog_units.h"
#include "widgets/ip_address_edit.h"
#include "widgets/template_builder.h"

namespace {

using namespace config_ids;
using K = ControlKind;

// The dialog's template: every control at its place and size, in tab order. The serial device
// row is not in the classic template; the "COM port" group and the one below it were moved down
// to make room for it. The Cameras button is not in it either: it sits beside the example of the
// device lists, the other way a camera is reached; nor is the Site button, which opens the page
// for a desk of a site, in the bottom row's gap.
constexpr TemplateControl kTemplate[] = {
    {kSave, K::DefaultButton, "Save", 264, 177, 50, 14},
    {-1, K::GroupBox, "COM port", 7, 7, 99, 85},
    {-1, K::GroupBox, "Ethernet on groups", 114, 7, 255, 161},
    {-1, K::Label, "Port  COM", 15, 20, 34, 8},
    {-1, K::Label, "Byterate", 15, 40, 29, 8},
    {kRateList, K::List, "", 54, 38, 44, 48},
    {kComPort, K::TextField, "", 54, 17, 22, 12},
    {-1, K::Label, "Device", 15, 57, 24, 8},
    {kComDevice, K::EditableList, "", 40, 54, 58, 12},
    {kAddresses[0], K::Address, "", 121, 26, 89, 12},
    {kAddresses[1], K::Address, "", 121, 42, 89, 12},
    {kAddresses[2], K::Address, "", 121, 58, 89, 12},
    {kAddresses[3], K::Address, "", 121, 74, 89, 12},
    {kAddresses[4], K::Address, "", 121, 90, 89, 12},
    {kAddresses[5], K::Address, "", 121, 106, 89, 12},
    {kAddresses[6], K::Address, "", 121, 122, 89, 12},
    {kAddresses[7], K::Address, "", 121, 138, 89, 12},
    {-1, K::Label, "IP - address", 148, 16, 40, 8},
    {-1, K::GroupBox, "Ethernet the general", 7, 94, 99, 74},
    {kIPMask, K::Address, "", 13, 115, 89, 12},
    {-1, K::Label, "Mask", 45, 106, 17, 8},
    {kIPPort, K::TextField, "", 62, 140, 40, 14},
    {-1, K::Label, "IP -Port", 13, 142, 26, 8},
    {kProtocolList, K::List, "", 54, 70, 44, 48},
    {-1, K::Label, "Protocol", 15, 72, 27, 8},
    {kLists[0], K::TextField, "", 218, 26, 143, 12},
    {kLists[1], K::TextField, "", 218, 42, 143, 12},
    {kLists[2], K::TextField, "", 218, 58, 143, 12},
    {kLists[3], K::TextField, "", 218, 74, 143, 12},
    {kLists[5], K::TextField, "", 218, 106, 143, 12},
    {kLists[4], K::TextField, "", 218, 90, 143, 12},
    {kLists[6], K::TextField, "", 218, 122, 143, 12},
    {kLists[7], K::TextField, "", 218, 138, 143, 12},
    {-1, K::Label, "Number of the device", 249, 16, 70, 8},
    {kCancel, K::Button, "Cancel", 319, 177, 50, 14},
    {kFlagLan, K::Check, "Enable LAN", 15, 179, 52, 10},
    {kFlagCom, K::Check, "Enable COM port", 102, 179, 70, 10},
    {-1, K::Label, "Example 3,5,7-10 ", 218, 155, 60, 8},
    {kCameras, K::Button, "Cameras…", 311, 152, 50, 14},
    {kReset, K::Button, "Reset", 207, 177, 50, 14},
    {-1, K::Label, "Transparency Shift+ or Shift-", 15, 168, 95, 8},
    {kSite, K::Button, "Site…", 174, 177, 30, 14},
};

constexpr int kWidthUnits = 376;
constexpr int kHeightUnits = 198;
constexpr int kListTextLimit = 32;

// "BaudRate" for a rate-list index; an index off the list stands for the first rate.
std::int32_t RateForIndex(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kBaudRates.size())) {
        return kBaudRates[0];
    }
    return kBaudRates[static_cast<std::size_t>(index)];
}

}  // namespace

ConfigDialog::ConfigDialog(Station& station, SettingsStore& store,
                           const WindowPositionSource& main_window, QWidget* parent)
    : QDialog(parent),
      m_station(station),
      m_store(store),
      m_main_window(main_window),
      m_settings(station.settings),
      m_fields(station.dialog_fields.value_or(DialogFieldsOf(m_settings))),
      m_exchange(station.messages, this) {
    setWindowTitle(QStringLiteral("Configuration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogUnits::DialogFont());
    BuildControls();
    BindControls();
    // The controls are filled before any of their change handlers can run, so that filling
    // copies nothing back.
    m_exchange.Load();
    m_lists_at_open = m_settings.StringNum;
}

void ConfigDialog::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl& entry : kTemplate) {
            builder.Build(entry);
        }
    }
    auto* rates = FindControl<QComboBox>(*this, kRateList);
    for (std::int32_t rate : kBaudRates) {
        rates->addItem(QString::number(rate));
    }
    auto* protocol = FindControl<QComboBox>(*this, kProtocolList);
    for (const Codec* codec : LinkCodecs()) {
        protocol->addItem(QLatin1String(codec->Name()));
    }
    auto* device = FindControl<QComboBox>(*this, kComDevice);
    device->setInsertPolicy(QComboBox::NoInsert);
    // Empty: the numbered port above.
    device->addItem(QString());
    // Stable /dev/serial/by-id/ names first: the link finds such a device again after the
    // adapter was unplugged, whatever ttyUSB number it comes back as.
    device->addItems(SerialDeviceNames());
    device->lineEdit()->setPlaceholderText(QStringLiteral("COM number"));
    device->setToolTip(
        QStringLiteral("Serial device such as /dev/ttyUSB0; empty to use the COM port number"));
    // Device paths run long; the open list shows them whole.
    device->view()->setMinimumWidth(device->view()->sizeHintForColumn(0));

    connect(FindControl<QPushButton>(*this, kSave), &QPushButton::clicked, this,
            &ConfigDialog::OnSave);
    connect(FindControl<QPushButton>(*this, kCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(FindControl<QPushButton>(*this, kReset), &QPushButton::clicked, this,
            &ConfigDialog::OnReset);
    connect(FindControl<QPushButton>(*this, kCameras), &QPushButton::clicked, this,
            &ConfigDialog::OnCameras);
    connect(FindControl<QPushButton>(*this, kSite), &QPushButton::clicked, this, [this] {
        SitePage page(m_store, this);
        page.exec();
    });
    // Only the operator's own picks and typing count; filling the controls emits neither.
    connect(FindControl<QComboBox>(*this, kRateList), &QComboBox::activated, this,
            &ConfigDialog::OnRatePicked);
    connect(FindControl<QLineEdit>(*this, kComPort), &QLineEdit::textEdited, this,
            &ConfigDialog::OnComPortEdited);
}

void ConfigDialog::BindControls() {
    Settings& settings = m_settings;
    const auto bind_address = [this](int id, HostAddress& member) {
        auto* edit = FindControl<IpAddressEdit>(*this, id);
        m_exchange.Bind([edit, &member] { edit->SetAddress(member); },
                        [edit, &member] {
                            member = edit->Address();
                            return true;
                        });
    };
    m_exchange.BindListIndex(FindControl<QComboBox>(*this, kRateList), m_fields.rate_index);
    m_exchange.BindNumber(FindControl<QLineEdit>(*this, kComPort), settings.ComPort);
    auto* device = FindControl<QComboBox>(*this, kComDevice);
    m_exchange.Bind([device, &settings] { device->setEditText(settings.ComDevice); },
                    [device, &settings] {
                        settings.ComDevice = device->currentText().trimmed();
                        return true;
                    });
    // A stored protocol the list does not offer shows no entry and is kept as it is.
    auto* protocol = FindControl<QComboBox>(*this, kProtocolList);
    m_exchange.Bind([protocol, &settings] { protocol->setCurrentIndex(settings.Protocol); },
                    [protocol, &settings] {
                        if (protocol->currentIndex() >= 0) {
                            settings.Protocol = protocol->currentIndex();
                        }
                        return true;
                    });
    m_exchange.BindNumber(FindControl<QLineEdit>(*this, kIPPort), m_fields.port);
    bind_address(kIPMask, m_fields.mask);
    bind_address(kAddresses[0], m_fields.addresses[0]);
    m_exchange.BindCheck(FindControl<QCheckBox>(*this, kFlagLan), settings.FlagLan);
    m_exchange.BindCheck(FindControl<QCheckBox>(*this, kFlagCom), settings.FlagCom);
    for (int row = 1; row < kEndpointCount; ++row) {
        bind_address(kAddresses[row], m_fields.addresses[static_cast<std::size_t>(row)]);
    }
    for (int row = 0; row < kEndpointCount; ++row) {
        auto* field = FindControl<QLineEdit>(*this, kLists[row]);
        QString& list = settings.StringNum[static_cast<std::size_t>(row)];
        // The limit is for typing: a longer stored list is shown and saved whole.
        m_exchange.Bind(
            [field, &list] {
                field->setMaxLength(std::max<int>(kListTextLimit, int(list.size())));
                field->setText(list);
            },
            [field, &list] {
                list = field->text();
                return true;
            });
    }
}

void ConfigDialog::OnSave() {
    const Settings before_save = m_settings;
    if (!m_exchange.Save() || !CheckStorable()) {
        return;
    }
    for (int row = 0; row < kEndpointCount; ++row) {
        const auto i = static_cast<std::size_t>(row);
        m_settings.IPAddress[i] = SwapAddressBytes(m_fields.addresses[i]);
    }
    m_settings.IPMask = SwapAddressBytes(m_fields.mask);
    m_settings.IPPort = m_fields.port;
    if (const StoreFailure failure = m_store.SaveSettings(m_settings, m_main_window)) {
        // The keypad must not run on values this Save could not store: the station keeps what it
        // has, the copy goes back to what it held before, and the controls keep the operator's
        // edits for another try.
        m_settings = before_save;
        m_station.messages.Show(Message::SettingsNotWritten, *failure, this);
        return;
    }
    m_station.UseSettings(m_settings);
    accept();
}

bool ConfigDialog::CheckStorable() {
    const Settings& settings = m_settings;
    const auto refuse = [this](QWidget* control, Message message, const QString& argument = {}) {
        m_station.messages.Show(message, argument, this);
        control->setFocus();
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            field->selectAll();
        }
        return false;
    };
    if (settings.ComPort < 1) {
        return refuse(FindControl<QLineEdit>(*this, kComPort), Message::ComPortBelowOne);
    }
    if (m_fields.port < 1 || m_fields.port > 65535) {
        return refuse(FindControl<QLineEdit>(*this, kIPPort), Message::IpPortOutOfRange);
    }
    for (int row = 0; row < kEndpointCount; ++row) {
        const QString& list = settings.StringNum[static_cast<std::size_t>(row)];
        if (list == QLatin1String("m")) {
            return refuse(FindControl<QLineEdit>(*this, kLists[row]), Message::ListIsMissingMarker,
                          QString::number(row + 1));
        }
        // "256" would serve cameras 25 and 6, "60-70" camera 60 alone: the operator who typed it
        // meant something else.
        const std::optional<QString> problem = AddressListProblem(list);
        if (problem && list != m_lists_at_open[static_cast<std::size_t>(row)]) {
            return refuse(FindControl<QLineEdit>(*this, kLists[row]), Message::ListDoesNotRead,
                          QStringLiteral("%1: %2").arg(row + 1).arg(*problem));
        }
    }
    return true;
}

void ConfigDialog::OnRatePicked() {
    // The rate list is the first control read, so its index is taken even when a later box
    // stops the copy.
    m_exchange.Save();
    m_settings.BaudRate = RateForIndex(m_fields.rate_index);
    CopyToStationNow();
}

void ConfigDialog::OnComPortEdited() {
    m_exchange.Save();
    CopyToStationNow();
}

void ConfigDialog::CopyToStationNow() {
    // The one way past Save: the station's settings change, but nothing is rebuilt, so the links
    // take the new values when the dialog's end reopens them.
    m_station.settings = m_settings;
    m_station.dialog_fields = m_fields;
}

void ConfigDialog::OnCameras() {
    CamerasWindow cameras(m_station, m_store, this);
    if (cameras.exec() == QDialog::Accepted) {
        // Saved already: this dialog's own Save, or its Cancel, must not bring the old rows back.
        m_settings.CameraRows = m_station.settings.CameraRows;
    }
}

void ConfigDialog::OnReset() {
    if (!m_station.ResetCamera()) {
        m_station.messages.Show(Message::PortCannotOpen, {}, this);
    }
}
