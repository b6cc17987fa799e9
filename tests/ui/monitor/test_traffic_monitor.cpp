// The traffic monitor window: its rows over the traffic log, the filter, pause, clear, save and
// copy, the log's cap, its geometry kept in the store, and the keypad opening it and filling it
// as frames go out.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "keypad/keypad_ids.h"
#include "monitor/traffic_monitor_window.h"
#include "protocol/motion_frames.h"
#include "support/keypad_desk.h"
#include "widgets/icon_button.h"
#include "widgets/template_builder.h"
#include "wire/wire_line.h"

namespace {

WireEvent Event(WireDirection direction, const WireFrame& frame, const QString& link) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = direction;
    event.link = link;
    event.frame = frame;
    return event;
}

QString Cell(TrafficMonitorWindow& window, int row, int column) {
    return window.Model().index(row, column).data().toString();
}

QStringList Column(TrafficMonitorWindow& window, int column) {
    QStringList cells;
    for (int row = 0; row < window.Model().rowCount(); ++row) {
        cells << Cell(window, row, column);
    }
    return cells;
}

// A monitor over a log of a few frames and a note, with its store in a temporary folder.
struct MonitorDesk {
    MonitorDesk() {
        const std::array<std::uint8_t, 8> pelco_p{0xA0, 0x01, 0x00, 0x02, 0x20, 0x00, 0xAF, 0x2C};
        log.Add(Event(WireDirection::Sent, BuildStopFrame(1), "udp 127.0.0.1:6000"));
        log.Add(Event(WireDirection::Received, BuildStopFrame(2), "serial /dev/ttyUSB0"));
        WireEvent note = Event(WireDirection::Note, {}, "serial /dev/ttyUSB0");
        note.note = "Serial device lost: /dev/ttyUSB0";
        log.Add(note);
        WireEvent refused = Event(WireDirection::Sent, WireFrame(pelco_p), "serial /dev/ttyUSB0");
        refused.delivered = false;
        log.Add(refused);
    }
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    TrafficLog log;
    int base = 0;
    TrafficMonitorWindow window{log, base, store};
};

}  // namespace

class TestTrafficMonitor : public QObject {
    Q_OBJECT

private slots:
    void rows_show_each_frame_and_note() {
        MonitorDesk d;
        d.window.show();
        QCOMPARE(d.window.Model().rowCount(), 4);
        QCOMPARE(Column(d.window, TrafficTableModel::kDirection),
                 (QStringList{"sent", "received", "note", "not sent"}));
        QCOMPARE(Column(d.window, TrafficTableModel::kProtocol),
                 (QStringList{"Pelco D", "Pelco D", "", "Pelco P"}));
        QCOMPARE(Column(d.window, TrafficTableModel::kCamera), (QStringList{"1", "2", "", "2"}));
        QCOMPARE(Cell(d.window, 1, TrafficTableModel::kLink), "serial /dev/ttyUSB0");
        QCOMPARE(Cell(d.window, 0, TrafficTableModel::kBytes), "FF 01 00 00 00 00 01");
        QCOMPARE(Cell(d.window, 0, TrafficTableModel::kMeaning), "address 1: stop");
        QCOMPARE(Cell(d.window, 2, TrafficTableModel::kMeaning),
                 "Serial device lost: /dev/ttyUSB0");
        QCOMPARE(Cell(d.window, 3, TrafficTableModel::kMeaning),
                 "Pelco P camera 2 (address 1): pan right, pan speed 32");

        // New frames show while it is open.
        d.log.Add(Event(WireDirection::Sent, BuildStopFrame(3), "udp 127.0.0.1:6000"));
        QTRY_COMPARE(d.window.Model().rowCount(), 5);
    }

    // Notes stay in every view: a device lost matters whatever the operator looks for.
    void the_filter_picks_camera_and_direction_data() {
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("cameras");
        QTest::newRow("everything") << 0 << 0 << QStringList{"1", "2", "", "2"};
        QTest::newRow("camera 2") << 2 << 0 << QStringList{"2", "", "2"};
        QTest::newRow("sent") << 0 << 1 << QStringList{"1", "", "2"};
        QTest::newRow("received") << 0 << 2 << QStringList{"2", ""};
        QTest::newRow("camera 1, received") << 1 << 2 << QStringList{""};
    }
    void the_filter_picks_camera_and_direction() {
        QFETCH(int, camera);
        QFETCH(int, direction);
        QFETCH(QStringList, cameras);
        MonitorDesk d;
        d.window.show();
        d.window.findChild<QSpinBox*>("CameraFilter")->setValue(camera);
        d.window.findChild<QComboBox*>("DirectionFilter")->setCurrentIndex(direction);
        QCOMPARE(Column(d.window, TrafficTableModel::kCamera), cameras);
    }

    void pause_holds_the_view_and_clear_empties_it() {
        MonitorDesk d;
        d.window.show();
        auto* pause = d.window.findChild<QCheckBox*>();
        pause->setChecked(true);
        d.log.Add(Event(WireDirection::Sent, BuildStopFrame(3), "udp 127.0.0.1:6000"));
        QTest::qWait(3 * TrafficMonitorWindow::kRefreshMs);
        QCOMPARE(d.window.Model().rowCount(), 4);
        pause->setChecked(false);
        QCOMPARE(d.window.Model().rowCount(), 5);

        for (QPushButton* button : d.window.findChildren<QPushButton*>()) {
            if (button->text() == "Clear") {
                button->click();
            }
        }
        QCOMPARE(d.window.Model().rowCount(), 0);
        QCOMPARE(d.log.FirstNumber(), d.log.EndNumber());
    }

    // Saved and copied rows are the wire log's lines.
    void save_and_copy_write_wire_lines() {
        MonitorDesk d;
        d.window.show();
        QStringList lines;
        for (std::uint64_t n = d.log.FirstNumber(); n < d.log.EndNumber(); ++n) {
            lines << WireLine(d.log.At(n), 0);
        }
        const QString path = d.dir.filePath("traffic.txt");
        QVERIFY(d.window.SaveRows(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), lines.join('\n') + '\n');
        QVERIFY(!d.window.SaveRows(d.dir.filePath("no/such/folder/traffic.txt")));

        d.window.Table().selectRow(3);
        d.window.CopyRows();
        QCOMPARE(QApplication::clipboard()->text(), lines[3] + '\n');
    }

    void the_view_keeps_the_newest_rows() {
        MonitorDesk d;
        d.window.show();
        const int more = int(TrafficLog::kCapacity) + 2;
        for (int n = 0; n < more; ++n) {
            d.log.Add(Event(WireDirection::Sent, BuildStopFrame(1), QString::number(n)));
        }
        d.window.Model().Refresh();
        QCOMPARE(d.window.Model().rowCount(), int(TrafficLog::kCapacity));
        QCOMPARE(Cell(d.window, 0, TrafficTableModel::kLink), "2");
        QCOMPARE(Cell(d.window, int(TrafficLog::kCapacity) - 1, TrafficTableModel::kLink),
                 QString::number(more - 1));
    }

    void geometry_is_kept_in_the_store() {
        MonitorDesk d;
        d.window.show();
        d.window.setGeometry(120, 140, 700, 300);
        d.window.close();
        QVERIFY(!QSettings(d.dir.filePath("Talvero.conf"), QSettings::IniFormat)
                     .value("Monitor/Geometry")
                     .toByteArray()
                     .isEmpty());
        TrafficMonitorWindow again(d.log, d.base, d.store);
        QCOMPARE(again.size(), QSize(700, 300));
    }

    // The keypad's context menu opens the monitor, which then shows what a key sends.
    void the_keypad_opens_the_monitor_and_it_shows_the_keys() {
        KeypadDesk desk;
        QVERIFY(desk.listener_bound);
        TrafficLog traffic;
        desk.station.WatchWire([&](const WireEvent& event) { traffic.Add(event); });
        desk.OpenKeypad(false);
        TrafficMonitorWindow& monitor =
            ConnectMonitor(*desk.keypad, traffic, desk.station, desk.store);
        QVERIFY(desk.LinksOpen());

        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == "Traffic monitor…") {
                    action->trigger();
                }
            }
            menu->close();
        });
        QContextMenuEvent open_menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    desk.keypad->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(desk.keypad.get(), &open_menu);
        QVERIFY(monitor.isVisible());

        auto* left = FindControl<IconButton>(*desk.keypad, keypad_ids::kLeft);
        QTest::mousePress(left, Qt::LeftButton);
        QTest::mouseRelease(left, Qt::LeftButton);
        const QString link = QStringLiteral("udp 127.0.0.1:%1").arg(desk.port);
        QTRY_COMPARE(monitor.Model().rowCount(), 2);
        QCOMPARE(Column(monitor, TrafficTableModel::kLink), (QStringList{link, link}));
        QCOMPARE(Column(monitor, TrafficTableModel::kBytes), desk.Frames());
        QCOMPARE(Cell(monitor, 1, TrafficTableModel::kMeaning), "address 1: stop");
    }
};

QTEST_MAIN(TestTrafficMonitor)
#include "test_traffic_monitor.moc"
