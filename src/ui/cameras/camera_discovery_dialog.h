#pragma once

#include <chrono>
#include <memory>

#include <QDialog>

#include "onvif/ws_discovery.h"

class DiscoveryProbe;
class QLabel;
class QPushButton;
class QTableWidget;

// "Find cameras…" of the Cameras window: a WS-Discovery probe on every interface of this machine
// that can multicast, each ONVIF camera that answers listed once (its address, name and
// hardware) with an "Add" button that makes it a row, in one click. It searches as it opens, and
// again on "Search again".
class CameraDiscoveryDialog final : public QDialog {
    Q_OBJECT

public:
    // How long each search listens for answers.
    static constexpr std::chrono::milliseconds kListen{2000};

    explicit CameraDiscoveryDialog(QWidget* parent = nullptr);
    ~CameraDiscoveryDialog() override;

    // Probes again; what was found before stays listed.
    void Search();

    QTableWidget& Table() { return *m_table; }
    QLabel& StatusLabel() { return *m_status; }
    QPushButton& SearchButton() { return *m_search; }

signals:
    // The operator asked for the camera as a row.
    void Picked(const ws_discovery::ProbeMatch& camera);

private:
    void Found(const ws_discovery::ProbeMatch& camera);
    void Finished();

    std::unique_ptr<DiscoveryProbe> m_probe;
    std::vector<ws_discovery::ProbeMatch> m_found;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_search = nullptr;
};
