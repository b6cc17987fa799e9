/*
 * Runs a timed network search for cameras and lists the answers in a table. Search() makes a fresh
 * DiscoveryProbe, whose Found signal adds a line for a camera not yet listed and whose Finished
 * signal enables the search button again and writes the outcome. m_found and the table lines grow
 * together and outlast the probe, so a repeated search adds just the new cameras. A click on a
 * line's Add button emits Picked; making the row is left to the receiver.
 */
#include "cameras/camera_discovery_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "onvif/discovery_probe.h"

namespace {

enum Column { kAddress, kName, kHardware, kAdd, kColumnCount };

QString AddressesOf(const ws_discovery::ProbeMatch& camera) {
    QStringList addresses;
    for (const QUrl& url : camera.xaddrs) {
        addresses << url.toString();
    }
    return addresses.join(QLatin1Char(' '));
}

}  // namespace

CameraDiscoveryDialog::CameraDiscoveryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find cameras"));
    m_table = new QTableWidget(0, kColumnCount, this);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Name"), QStringLiteral("Hardware"), QString()});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The mode for all columns comes first: in the other order it would undo the stretch of the
    // address column.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(kAddress, QHeaderView::Stretch);
    m_table->setMinimumSize(560, 160);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_search = new QPushButton(QStringLiteral("Search again"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* button : {m_search, close}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_search);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    connect(m_search, &QPushButton::clicked, this, &CameraDiscoveryDialog::Search);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because Search() writes to m_status and m_search.
    Search();
}

// Defined here because unique_ptr needs the complete DiscoveryProbe to delete it, and the header
// only declares that class.
CameraDiscoveryDialog::~CameraDiscoveryDialog() = default;

void CameraDiscoveryDialog::Search() {
    // Replacing the probe destroys the one before, and its connections to this dialog go with it.
    m_probe = std::make_unique<DiscoveryProbe>();
    // Connected before Start(), so that no signal sent from within it is missed.
    connect(m_probe.get(), &DiscoveryProbe::Found, this, &CameraDiscoveryDialog::Found);
    connect(m_probe.get(), &DiscoveryProbe::Finished, this, &CameraDiscoveryDialog::Finished);
    if (!m_probe->Start(kListen)) {
        m_status->setText(QStringLiteral("Cannot look for cameras: %1")
                              .arg(m_probe->Problems().join(QStringLiteral("; "))));
        return;
    }
    m_search->setEnabled(false);
    m_status->setText(QStringLiteral("Looking for ONVIF cameras on this network…"));
}

void CameraDiscoveryDialog::Found(const ws_discovery::ProbeMatch& camera) {
    for (const ws_discovery::ProbeMatch& known : m_found) {
        if (known.endpoint == camera.endpoint) {
            return;  // found by an earlier search
        }
    }
    m_found.push_back(camera);
    const int line = m_table->rowCount();
    m_table->insertRow(line);
    m_table->setItem(line, kAddress, new QTableWidgetItem(AddressesOf(camera)));
    m_table->setItem(line, kName, new QTableWidgetItem(camera.name));
    m_table->setItem(line, kHardware, new QTableWidgetItem(camera.hardware));
    auto* add = new QPushButton(QStringLiteral("Add"), m_table);
    add->setAutoDefault(false);
    m_table->setCellWidget(line, kAdd, add);
    // The lambda keeps its own copy of the camera, since the click comes long after this call's
    // reference is gone.
    connect(add, &QPushButton::clicked, this, [this, camera, add] {
        add->setEnabled(false);
        add->setText(QStringLiteral("Added"));
        emit Picked(camera);
    });
}

void CameraDiscoveryDialog::Finished() {
    m_search->setEnabled(true);
    // The count covers every search of this dialog: 2 from the first and 1 new from the second
    // give "3 found".
    m_status->setText(m_found.empty()
                          ? QStringLiteral("No ONVIF camera answered. A camera behind a router is "
                                           "added by its address.")
                          : QStringLiteral("%1 found").arg(m_found.size()));
}
