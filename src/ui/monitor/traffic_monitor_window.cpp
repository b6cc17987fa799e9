/*
 * Shows the logged traffic in a filtered table and lets the operator pause, clear, copy, save and
 * open single exchanges. An arrival in the log does not touch the table directly: it starts a
 * single-shot timer, whose timeout brings the model and the view up to date together. Pausing or
 * hiding the window stops that timer, and resuming or showing it refreshes at once to catch up.
 * Copying and saving read the filtered model, so they yield the rows that pass the current filter.
 * The window's geometry is restored on construction and stored whenever it hides.
 */
#include "monitor/traffic_monitor_window.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include "monitor/indented_xml.h"
#include "operator_messages.h"

namespace {

// The direction list, in the order it shows.
constexpr const char* kDirectionChoices[] = {"Sent and received", "Sent", "Received"};

}  // namespace

TrafficMonitorWindow::TrafficMonitorWindow(TrafficLog& log, SettingsStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_store(store),
      m_rows(log),
      m_model(m_rows),
      m_table(new TrafficTableView(this)),
      m_camera(new QSpinBox(this)),
      m_direction(new QComboBox(this)),
      m_pause(new QCheckBox(QStringLiteral("Pause"), this)) {
    setWindowTitle(QStringLiteral("Traffic monitor"));
    setObjectName(QStringLiteral("TrafficMonitor"));

    // No filter is 0, the minimum, which the spin box shows as its special text "All"; ApplyFilter
    // relies on this value.
    m_camera->setRange(0, 255);
    m_camera->setSpecialValueText(QStringLiteral("All"));
    m_camera->setObjectName(QStringLiteral("CameraFilter"));
    for (const char* choice : kDirectionChoices) {
        m_direction->addItem(QString::fromLatin1(choice));
    }
    m_direction->setObjectName(QStringLiteral("DirectionFilter"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* save = new QPushButton(QStringLiteral("Save…"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Camera:"), this));
    controls->addWidget(m_camera);
    controls->addWidget(m_direction);
    controls->addWidget(m_pause);
    controls->addStretch();
    controls->addWidget(copy);
    controls->addWidget(save);
    controls->addWidget(clear);

    m_table->setModel(&m_model);
    const int digit = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // In digits: a time of day, "not sent", "serial /dev/ttyUSB0", "Pelco D", a camera number
    // and the 23 characters of a Pelco-P frame; the meaning takes the rest.
    const int widths[] = {13, 9, 21, 8, 7, 24};
    // A column is never narrower than its caption, which the header draws in its own font with a
    // margin each side.
    const QFontMetrics header = m_table->horizontalHeader()->fontMetrics();
    for (int column = 0; column < TrafficTableModel::kMeaning; ++column) {
        const QString caption =
            m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // With digits 8 pixels wide, a column of 7 digits asks for 56; a caption of 45 pixels
        // needs 45 + 24 = 69, so the caption decides.
        m_table->setColumnWidth(column, std::max(widths[column] * digit,
                                                 header.horizontalAdvance(caption) + 3 * digit));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_table);
    resize(125 * digit, 24 * m_table->verticalHeader()->defaultSectionSize());

    connect(m_camera, &QSpinBox::valueChanged, this, &TrafficMonitorWindow::ApplyFilter);
    connect(m_direction, &QComboBox::currentIndexChanged, this, &TrafficMonitorWindow::ApplyFilter);
    connect(m_pause, &QCheckBox::toggled, this, &TrafficMonitorWindow::SetPaused);
    connect(clear, &QPushButton::clicked, this, [this] { m_model.Clear(); });
    connect(save, &QPushButton::clicked, this, &TrafficMonitorWindow::SaveAs);
    connect(copy, &QPushButton::clicked, this, &TrafficMonitorWindow::CopyRows);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowExchange(index.row()); });
    auto* copy_keys = new QShortcut(QKeySequence::Copy, m_table);
    // The shortcut acts only while the table itself has the focus, so it leaves copying in the
    // window's other fields alone.
    copy_keys->setContext(Qt::WidgetShortcut);
    connect(copy_keys, &QShortcut::activated, this, &TrafficMonitorWindow::CopyRows);

    // Single shot, so that a burst of arrivals leads to one refresh and an idle log to none.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &TrafficMonitorWindow::Refresh);
    connect(&log, &TrafficLog::Added, this, &TrafficMonitorWindow::NoteArrival);
    // Comes after the default resize, which stays in force when there is no usable saved geometry.
    restoreGeometry(m_store.ReadMonitorGeometry());
}

void TrafficMonitorWindow::ShowRaised() {
    show();
    raise();
    activateWindow();
}

// The direction is told by its position in kDirectionChoices, so the two must change together.
// Position 0, like camera 0, leaves its part of the filter unset, which lets everything through.
void TrafficMonitorWindow::ApplyFilter() {
    TrafficFilter filter;
    if (m_camera->value() != 0) {
        filter.camera = m_camera->value();
    }
    if (m_direction->currentIndex() == 1) {
        filter.direction = WireDirection::Sent;
    } else if (m_direction->currentIndex() == 2) {
        filter.direction = WireDirection::Received;
    }
    m_model.SetFilter(filter);
    m_table->scrollToBottom();
}

void TrafficMonitorWindow::NoteArrival() {
    // A timer already running is left alone: restarting it at each arrival would put the refresh
    // off for as long as frames kept coming faster than the interval.
    if (isVisible() && !m_pause->isChecked() && !m_refresh.isActive()) {
        m_refresh.start();
    }
}

void TrafficMonitorWindow::SetPaused(bool paused) {
    if (paused) {
        m_refresh.stop();
    } else if (isVisible()) {
        Refresh();
    }
}

void TrafficMonitorWindow::Refresh() {
    if (m_pause->isChecked()) {
        return;
    }
    // The model is refreshed inside TakeRows, through the callback, so the view has control both
    // before and after the rows change. Its result sets how long the next arrival waits for its
    // refresh.
    const bool view_replaced = m_table->TakeRows([this] { return m_model.Refresh(); });
    m_refresh.setInterval(view_replaced ? kFloodRefreshMs : kRefreshMs);
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failure leaves an
// existing file as it was. A failed write also makes commit return false, which is why the single
// writes are not checked.
bool TrafficMonitorWindow::SaveRows(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    for (int row = 0; row < m_model.rowCount(); ++row) {
        file.write((m_model.LineAt(row) + QLatin1Char('\n')).toUtf8());
    }
    return file.commit();
}

void TrafficMonitorWindow::SaveAs() {
    // "traffic.txt" in the working folder, as the dialog's own static form would offer it.
    auto* dialog = new QFileDialog(this, QStringLiteral("Save traffic"),
                                   QStringLiteral("traffic.txt"), QStringLiteral("Text (*.txt)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Once the dialog has gone, so that a failure is told over the monitor.
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QString path = dialog->selectedFiles().value(0);
        if (path.isEmpty() || SaveRows(path)) {
            return;
        }
        auto* error =
            new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"),
                            MessageText(Message::TrafficNotSaved, path), QMessageBox::Ok, this);
        error->setAttribute(Qt::WA_DeleteOnClose);
        OpenWindowModal(*error);
    });
    OpenWindowModal(*dialog);
}

void TrafficMonitorWindow::OpenWindowModal(QDialog& dialog) {
    // Qt's window modality blocks every window the dialog's window stands on, and the monitor
    // stands on the keypad (it must, to stay usable beside the keypad's own modality): so while
    // a dialog of the monitor's is open, the monitor stands on nothing and a click on the keypad
    // still sends.
    QWindow* own = windowHandle();
    // There is no window handle until the native window exists; then there is nothing to detach,
    // and the dialog is simply opened.
    if (own != nullptr) {
        // Only the first dialog saves the parent and only the last to finish restores it. With two
        // open the count goes 0, 1, 2; were the second to save as well, it would store the null
        // just set, and the parent would be lost.
        if (m_dialogs_open++ == 0) {
            m_stands_on = own->transientParent();
            own->setTransientParent(nullptr);
        }
        connect(&dialog, &QDialog::finished, own, [this, own] {
            if (--m_dialogs_open == 0) {
                own->setTransientParent(m_stands_on);
            }
        });
    }
    // Returns at once, with the dialog window modal, so events keep being handled while it is
    // open.
    dialog.open();
}

// Returns null for a row out of range or one whose event carries no exchange, such as when another
// kind of row is double-clicked. The window is shown without modality, so several exchanges can
// stay open side by side.
QWidget* TrafficMonitorWindow::ShowExchange(int row) {
    if (row < 0 || row >= m_model.rowCount() || !m_model.EventAt(row).exchange) {
        return nullptr;
    }
    const WireEvent& event = m_model.EventAt(row);
    auto* window = new QDialog(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Exchange with camera %1").arg(event.camera));
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The texts are copied into the editor, so the window no longer depends on the row. All three
    // go into one arg call, which substitutes in a single pass: a "%2" within the XML stays as it
    // is, where chained calls would replace it.
    text->setPlainText(QStringLiteral("%1\n\nRequest:\n%2\n\nAnswer:\n%3")
                           .arg(m_model.LineAt(row), IndentedXml(event.exchange->request_xml),
                                IndentedXml(event.exchange->reply_xml)));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    const int digit = text->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    window->resize(100 * digit, 40 * text->fontMetrics().height());
    window->show();
    return window;
}

void TrafficMonitorWindow::CopyRows() const {
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The selection lists rows in no promised order; sorting puts the lines in the order of the
    // table.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    // With no row selected, every row in the view is copied.
    if (rows.isEmpty()) {
        for (int row = 0; row < m_model.rowCount(); ++row) {
            lines << m_model.LineAt(row);
        }
    }
    for (const QModelIndex& index : rows) {
        lines << m_model.LineAt(index.row());
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TrafficMonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Arrivals while the window was hidden started no timer, so the rows are caught up here. A
    // paused monitor stays as it was.
    if (!m_pause->isChecked()) {
        Refresh();
    }
}

void TrafficMonitorWindow::hideEvent(QHideEvent* event) {
    // A refresh still pending is dropped; the next showEvent makes up for it.
    m_refresh.stop();
    // Closed by the operator or hidden as the keypad exits: either way it opens there next time.
    m_store.WriteMonitorGeometry(saveGeometry());
    QWidget::hideEvent(event);
}
