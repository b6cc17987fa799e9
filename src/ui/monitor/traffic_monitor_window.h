#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "monitor/traffic_filter_model.h"
#include "monitor/traffic_table_model.h"
#include "monitor/traffic_table_view.h"
#include "settings/settings_store.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QSpinBox;

// The traffic monitor: every frame sent and received, with its link, camera, bytes and meaning,
// and the links' notes. Non-modal, and its own dialogs (Save…) hold it alone; it reads the
// traffic log at its own pace, so the keypad never waits for it. Its geometry is kept in the
// store whenever it is hidden.
class TrafficMonitorWindow final : public QWidget {
    Q_OBJECT

public:
    // How long after an event arrives the table takes it with whatever came meanwhile, while
    // shown and not paused: at most ten batches a second while frames arrive, and no timer while
    // nothing does. After a batch that replaced every row in view (frames pouring in faster than
    // anyone reads them), the next batch waits longer, so that the keypad's thread draws fewer
    // views nobody can read.
    static constexpr int kRefreshMs = 100;
    static constexpr int kFloodRefreshMs = 300;

    TrafficMonitorWindow(TrafficLog& log, SettingsStore& store, QWidget* parent = nullptr);

    // Shows the window where it was last, raised over the others.
    void ShowRaised();
    // Takes what the log gained into the table, unless paused: what the timer does once events
    // have arrived while the window is shown.
    void Refresh();

    // The rows as shown, under the camera and direction filters.
    TrafficFilterModel& Model() { return m_model; }
    TrafficTableView& Table() { return *m_table; }
    // Writes the rows shown, one wire-log line each; false when the file cannot be written.
    bool SaveRows(const QString& path) const;
    // The selected rows (all rows when none is selected) as wire-log lines on the clipboard.
    void CopyRows() const;
    // The XML of the exchange in the row (a request to an ONVIF camera and its answer, the
    // token's secrets masked), in a window of its own; what a double click on the row opens.
    // Nothing for a row that is no exchange.
    QWidget* ShowExchange(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The log gained events: the table takes them kRefreshMs later, with the ones after them.
    void NoteArrival();
    void ApplyFilter();
    void SetPaused(bool paused);
    void SaveAs();
    // Opens a dialog that holds the monitor alone, not the keypad.
    void OpenWindowModal(QDialog& dialog);

    SettingsStore& m_store;
    TrafficTableModel m_rows;
    TrafficFilterModel m_model;
    TrafficTableView* m_table;
    QSpinBox* m_camera;
    QComboBox* m_direction;
    QCheckBox* m_pause;
    QTimer m_refresh;
    int m_dialogs_open = 0;
    // The window the monitor stands on while no dialog of its own is open.
    QPointer<QWindow> m_stands_on;
};
