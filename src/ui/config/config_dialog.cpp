#include "config/config_dialog.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>

#include "widgets/dialog_units.h"
#include "widgets/ip_address_edit.h"
#include "widgets/template_builder.h"

namespace {

// Control ids of the dialog's template.
constexpr int kSaveId = 1;
constexpr int kCancelId = 2;
constexpr int kIPPortId = 1001;
constexpr int kResetId = 1031;
constexpr int kRateListId = 1104;
constexpr int kComPortId = 1105;
constexpr int kProtocolListId = 1106;
constexpr int kIPMaskId = 1115;
constexpr int kFlagLanId = 1117;
constexpr int kFlagComId = 1118;
// Endpoint rows 1 to 8: the address control and the list of device addresses it serves. The
// lists of rows 5 and 6 carry the ids 1006 and 1005, in that order.
constexpr int kAddressIds[kEndpointCount] = {1107, 1108, 1109, 1110, 1111, 1112, 1113, 1114};
constexpr int kListIds[kEndpointCount] = {1116, 1002, 1003, 1004, 1006, 1005, 1007, 1008};

const QString kComDeviceName = QStringLiteral("control_com_device");

enum class Kind {
    Button,
    DefaultButton,
    GroupBox,
    Label,
    Field,
    RateList,
    ProtocolList,
    Address,
    DeviceList,
    Check
};

// The dialog's template: every control at its place and size, in tab order.
// The serial device choice has no id of its own (0); it is named kComDeviceName.
constexpr TemplateControl<Kind> kTemplate[] = {
    {kSaveId, Kind::DefaultButton, "Save", 264, 177, 50, 14},
    {-1, Kind::GroupBox, "COM port", 7, 7, 99, 85},
    {-1, Kind::GroupBox, "Ethernet on groups", 114, 7, 255, 161},
    {-1, Kind::Label, "Port  COM", 15, 20, 34, 8},
    {-1, Kind::Label, "Byterate", 15, 40, 29, 8},
    {kRateListId, Kind::RateList, "", 54, 38, 44, 48},
    {kComPortId, Kind::Field, "", 54, 17, 22, 12},
    // Not in the classic template: the serial device by its path, in place of the numbered port,
    // on a row of its own between the rate and the protocol; the group and the one below it
    // moved down to make room.
    {-1, Kind::Label, "Device", 15, 57, 24, 8},
    {0, Kind::DeviceList, "", 40, 54, 58, 12},
    {kAddressIds[0], Kind::Address, "", 121, 26, 89, 12},
    {kAddressIds[1], Kind::Address, "", 121, 42, 89, 12},
    {kAddressIds[2], Kind::Address, "", 121, 58, 89, 12},
    {kAddressIds[3], Kind::Address, "", 121, 74, 89, 12},
    {kAddressIds[4], Kind::Address, "", 121, 90, 89, 12},
    {kAddressIds[5], Kind::Address, "", 121, 106, 89, 12},
    {kAddressIds[6], Kind::Address, "", 121, 122, 89, 12},
    {kAddressIds[7], Kind::Address, "", 121, 138, 89, 12},
    {-1, Kind::Label, "IP - address", 148, 16, 40, 8},
    {-1, Kind::GroupBox, "Ethernet the general", 7, 94, 99, 74},
    {kIPMaskId, Kind::Address, "", 13, 115, 89, 12},
    {-1, Kind::Label, "Mask", 45, 106, 17, 8},
    {kIPPortId, Kind::Field, "", 62, 140, 40, 14},
    {-1, Kind::Label, "IP -Port", 13, 142, 26, 8},
    {kProtocolListId, Kind::ProtocolList, "", 54, 70, 44, 48},
    {-1, Kind::Label, "Protocol", 15, 72, 27, 8},
    {kListIds[0], Kind::Field, "", 218, 26, 143, 12},
    {kListIds[1], Kind::Field, "", 218, 42, 143, 12},
    {kListIds[2], Kind::Field, "", 218, 58, 143, 12},
    {kListIds[3], Kind::Field, "", 218, 74, 143, 12},
    {kListIds[5], Kind::Field, "", 218, 106, 143, 12},
    {kListIds[4], Kind::Field, "", 218, 90, 143, 12},
    {kListIds[6], Kind::Field, "", 218, 122, 143, 12},
    {kListIds[7], Kind::Field, "", 218, 138, 143, 12},
    {-1, Kind::Label, "Number of the device", 249, 16, 70, 8},
    {kCancelId, Kind::Button, "Cancel", 319, 177, 50, 14},
    {kFlagLanId, Kind::Check, "Enable LAN", 15, 179, 52, 10},
    {kFlagComId, Kind::Check, "Enable COM port", 102, 179, 70, 10},
    {-1, Kind::Label, "Example 3,5,7-10 ", 218, 155, 60, 8},
    {kResetId, Kind::Button, "Reset", 207, 177, 50, 14},
    {-1, Kind::Label, "Transparency Shift+ or Shift-", 15, 168, 95, 8},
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

// Makes one control of the template; geometry may be adjusted to what the control needs.
QWidget* MakeControl(const TemplateControl<Kind>& entry, QRect& geometry, QWidget* parent) {
    const QString caption = QString::fromUtf8(entry.caption);
    switch (entry.kind) {
        case Kind::Button:
        case Kind::DefaultButton: {
            auto* button = new QPushButton(caption, parent);
            button->setDefault(entry.kind == Kind::DefaultButton);
            return button;
        }
        case Kind::GroupBox:
            return new QGroupBox(caption, parent);
        case Kind::Label: {
            auto* label = new QLabel(caption, parent);
            // The system font may run wider than the one the template was drawn for; a label's
            // text is never cut, as nothing stands to its right.
            geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
            return label;
        }
        case Kind::Field:
            return new QLineEdit(parent);
        case Kind::RateList:
        case Kind::ProtocolList: {
            auto* list = new QComboBox(parent);
            if (entry.kind == Kind::RateList) {
                for (std::int32_t rate : kBaudRates) {
                    list->addItem(QString::number(rate));
                }
            } else {
                list->addItem(QStringLiteral("Pelco D"));
                list->setEnabled(false);
            }
            // The template's height is that of the open list; closed it is one line.
            geometry.setHeight(list->sizeHint().height());
            return list;
        }
        case Kind::DeviceList: {
            auto* list = new QComboBox(parent);
            list->setEditable(true);
            list->setInsertPolicy(QComboBox::NoInsert);
            // Empty: the numbered port above.
            list->addItem(QString());
            for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
                list->addItem(port.systemLocation());
            }
            list->lineEdit()->setPlaceholderText(QStringLiteral("COM number"));
            list->setToolTip(QStringLiteral(
                "Serial device such as /dev/ttyUSB0; empty to use the COM port number"));
            // Device paths run long; the open list shows them whole.
            list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0));
            geometry.setHeight(list->sizeHint().height());
            return list;
        }
        case Kind::Address:
            return new IpAddressEdit(parent);
        case Kind::Check:
            return new QCheckBox(caption, parent);
    }
    return nullptr;
}

}  // namespace

ConfigDialog::ConfigDialog(Station& station, SettingsStore& store,
                           const WindowPositionSource& main_window, QWidget* parent)
    : QDialog(parent),
      m_station(station),
      m_store(store),
      m_main_window(main_window),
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
}

void ConfigDialog::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl<Kind>& entry : kTemplate) {
            QRect geometry = builder.Geometry(entry);
            QWidget* control = MakeControl(entry, geometry, this);
            builder.Place(control, entry.id, geometry);
            if (entry.kind == Kind::DeviceList) {
                control->setObjectName(kComDeviceName);
            }
        }
    }

    connect(ControlById<QPushButton>(kSaveId), &QPushButton::clicked, this, &ConfigDialog::OnSave);
    connect(ControlById<QPushButton>(kCancelId), &QPushButton::clicked, this, &QDialog::reject);
    connect(ControlById<QPushButton>(kResetId), &QPushButton::clicked, this,
            &ConfigDialog::OnReset);
    // Only the operator's own picks and typing count; filling the controls emits neither.
    connect(ControlById<QComboBox>(kRateListId), &QComboBox::activated, this,
            &ConfigDialog::OnRatePicked);
    connect(ControlById<QLineEdit>(kComPortId), &QLineEdit::textEdited, this,
            &ConfigDialog::OnComPortEdited);
}

void ConfigDialog::BindControls() {
    Settings& settings = m_station.settings;
    const auto bind_address = [this](int id, HostAddress& member) {
        auto* edit = ControlById<IpAddressEdit>(id);
        m_exchange.Bind([edit, &member] { edit->SetAddress(member); },
                        [edit, &member] {
                            member = edit->Address();
                            return true;
                        });
    };
    m_exchange.BindListIndex(ControlById<QComboBox>(kRateListId), settings.BaudIndex);
    m_exchange.BindNumber(ControlById<QLineEdit>(kComPortId), settings.ComPort);
    auto* device = findChild<QComboBox*>(kComDeviceName);
    m_exchange.Bind([device, &settings] { device->setEditText(settings.ComDevice); },
                    [device, &settings] {
                        settings.ComDevice = device->currentText().trimmed();
                        return true;
                    });
    // A stored protocol the list does not offer shows no entry and is kept as it is.
    auto* protocol = ControlById<QComboBox>(kProtocolListId);
    m_exchange.Bind([protocol, &settings] { protocol->setCurrentIndex(settings.Protocol); },
                    [protocol, &settings] {
                        if (protocol->currentIndex() >= 0) {
                            settings.Protocol = protocol->currentIndex();
                        }
                        return true;
                    });
    m_exchange.BindNumber(ControlById<QLineEdit>(kIPPortId), settings.DialogIPPort);
    bind_address(kIPMaskId, settings.HostIPMask);
    bind_address(kAddressIds[0], settings.HostIPAddress[0]);
    m_exchange.BindCheck(ControlById<QCheckBox>(kFlagLanId), settings.FlagLan);
    m_exchange.BindCheck(ControlById<QCheckBox>(kFlagComId), settings.FlagCom);
    for (int row = 1; row < kEndpointCount; ++row) {
        bind_address(kAddressIds[row], settings.HostIPAddress[static_cast<std::size_t>(row)]);
    }
    for (int row = 0; row < kEndpointCount; ++row) {
        auto* field = ControlById<QLineEdit>(kListIds[row]);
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
    if (!m_exchange.Save() || !CheckStorable()) {
        return;
    }
    Settings& settings = m_station.settings;
    for (int row = 0; row < kEndpointCount; ++row) {
        const auto i = static_cast<std::size_t>(row);
        settings.IPAddress[i] = SwapAddressBytes(settings.HostIPAddress[i]);
    }
    settings.IPMask = SwapAddressBytes(settings.HostIPMask);
    settings.IPPort = settings.DialogIPPort;
    m_store.SaveSettings(settings, m_main_window);
    m_station.ApplySavedSettings();
    accept();
}

bool ConfigDialog::CheckStorable() {
    const Settings& settings = m_station.settings;
    const auto refuse = [this](QWidget* control, Message message, const QString& argument = {}) {
        m_station.messages.Show(message, argument, this);
        control->setFocus();
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            field->selectAll();
        }
        return false;
    };
    if (settings.ComPort < 1) {
        return refuse(ControlById<QLineEdit>(kComPortId), Message::ComPortBelowOne);
    }
    if (settings.DialogIPPort < 1 || settings.DialogIPPort > 65535) {
        return refuse(ControlById<QLineEdit>(kIPPortId), Message::IpPortOutOfRange);
    }
    for (int row = 0; row < kEndpointCount; ++row) {
        if (settings.StringNum[static_cast<std::size_t>(row)] == QLatin1String("m")) {
            return refuse(ControlById<QLineEdit>(kListIds[row]), Message::ListIsMissingMarker,
                          QString::number(row + 1));
        }
    }
    return true;
}

void ConfigDialog::OnRatePicked() {
    // The rate list is the first control read, so its index is taken even when a later box
    // stops the copy.
    m_exchange.Save();
    m_station.settings.BaudRate = RateForIndex(m_station.settings.BaudIndex);
}

void ConfigDialog::OnComPortEdited() {
    m_exchange.Save();
}

void ConfigDialog::OnReset() {
    if (!m_station.ResetCamera()) {
        m_station.messages.Show(Message::PortCannotOpen, {}, this);
    }
}
