// The traffic monitor window: its rows over the traffic log, the filter, pause, clear, save and
// copy, the log's cap, its geometry kept in the store, the keypad opening it and filling it as
// frames go out and still sending while the monitor's Save dialog is open; its cells drawn as
// Qt draws text, and its screen kept true to the rows as batches arrive.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "keypad/keypad_ids.h"
#include "monitor/traffic_cell_delegate.h"
#include "monitor/traffic_monitor_window.h"
#include "onvif/onvif_requests.h"
#include "onvif/soap_envelope.h"
#include "pelco/motion_frames.h"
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

QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// A click through the window system, which a modal window in the way swallows.
void ClickThroughWindow(QWidget& widget) {
    QTest::mouseClick(widget.window()->windowHandle(), Qt::LeftButton, {},
                      widget.mapTo(widget.window(), widget.rect().center()));
}

// What the screen holds for a widget (its window's backing store, as the offscreen platform
// grabs it), and what painting it afresh gives.
QImage OnScreen(QWidget& widget) {
    QWidget* top = widget.window();
    const QPoint at = widget.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
QImage PaintedAfresh(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    TrafficMonitorWindow window{log, store};
};

}  // namespace

class TestTrafficMonitor : public QObject {
    Q_OBJECT

    // Qt keeps the folder a file dialog last visited in its own settings: here, not the user's.
    QTemporaryDir m_config_home;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config_home.path())); }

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

    // An ONVIF camera's exchange is its operation and the camera's answer, red when refused; a
    // double click shows its XML, laid out, the token's digest and nonce masked.
    void exchanges_show_their_operation_and_their_xml() {
        MonitorDesk d;
        const UsernameToken token = MakeUsernameToken(
            {QStringLiteral("operator"), QStringLiteral("s3cret")}, QByteArray(16, 'n'),
            QDateTime(QDate(2027, 1, 4), QTime(8, 51, 49), Qt::UTC));
        WireEvent event = Event(WireDirection::Sent, {}, "http 127.0.0.1:8080");
        event.camera = 12;
        event.format.protocol = Protocol::Onvif;
        event.delivered = false;
        event.exchange = WireExchange{
            "Stop",
            "SOAP fault ter:NotAuthorized",
            false,
            std::chrono::microseconds{2500},
            MaskedTokens(SoapEnvelope(onvif_requests::Stop("Profile_1", true, true).body, token)),
            "<a/>"};
        d.log.Add(event);
        d.window.show();
        QTRY_COMPARE(d.window.Model().rowCount(), 5);
        QCOMPARE(Cell(d.window, 4, TrafficTableModel::kDirection), "exchange");
        QCOMPARE(Cell(d.window, 4, TrafficTableModel::kProtocol), "ONVIF");
        QCOMPARE(Cell(d.window, 4, TrafficTableModel::kCamera), "12");
        QCOMPARE(Cell(d.window, 4, TrafficTableModel::kBytes), "");
        QCOMPARE(Cell(d.window, 4, TrafficTableModel::kMeaning),
                 "Stop → SOAP fault ter:NotAuthorized 2.5 ms");
        QCOMPARE(d.window.Model().index(4, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(d.window.ShowExchange(0) == nullptr);  // a frame has no XML
        QWidget* shown = d.window.ShowExchange(4);
        QVERIFY(shown != nullptr);
        const QString text = shown->findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("exchange http 127.0.0.1:8080  Stop → SOAP fault")),
                 qPrintable(text));
        QVERIFY(
            text.contains(QRegularExpression(QStringLiteral("\\n +<wsse:Password [^>]*>\\*{4}<"))));
        QVERIFY(
            text.contains(QRegularExpression(QStringLiteral("\\n +<wsse:Nonce [^>]*>\\*{4}<"))));
        QVERIFY(!text.contains(QString::fromLatin1(token.digest)));
        QVERIFY(!text.contains(QString::fromLatin1(token.nonce)));
        shown->close();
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
        d.window.Refresh();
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
            lines << WireLine(d.log.At(n));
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
        TrafficMonitorWindow again(d.log, d.store);
        QCOMPARE(again.size(), QSize(700, 300));
    }

    // A view that follows the newest rows or one scrolled back, batches smaller and larger than
    // the view, below and at the log's capacity: once the view has caught up, the screen shows
    // what the rows say, a view scrolled back keeps the same rows in view, and a batch is said
    // to have replaced the view when none of the rows it showed is left in it.
    void the_screen_keeps_up_with_the_rows_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QList<int>>("batches");
        QTest::addColumn<bool>("scrolled_back");
        QTest::addColumn<bool>("replaced");
        const int full = int(TrafficLog::kCapacity);
        QTest::newRow("a row at a time, from a view not yet full")
            << 0 << QList<int>(40, 1) << false << false;
        QTest::newRow("a few rows at a time, through the view filling up")
            << 0 << QList<int>(12, 3) << false << false;
        QTest::newRow("a few rows at a time") << 100 << QList<int>{2, 3, 4, 3} << false << false;
        QTest::newRow("more rows than the view holds")
            << 100 << QList<int>{30, 200} << false << true;
        QTest::newRow("at capacity, a few rows") << full << QList<int>{1, 3, 4} << false << false;
        QTest::newRow("at capacity, many rows") << full << QList<int>{50, 500} << false << true;
        QTest::newRow("scrolled back") << 200 << QList<int>{3, 100} << true << false;
        QTest::newRow("scrolled back at capacity") << full << QList<int>{3, 100} << true << false;
    }
    void the_screen_keeps_up_with_the_rows() {
        QFETCH(int, before);
        QFETCH(QList<int>, batches);
        QFETCH(bool, scrolled_back);
        QFETCH(bool, replaced);
        MonitorDesk d;
        d.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        // The test brings the rows in itself.
        d.window.findChild<QCheckBox*>()->setChecked(true);
        TrafficTableView& view = d.window.Table();
        int added = 0;
        const auto add = [&](int rows) {
            for (int n = 0; n < rows; ++n, ++added) {
                d.log.Add(Event(WireDirection::Sent, BuildStopFrame(std::uint8_t(1 + added % 64)),
                                QStringLiteral("udp 127.0.0.1:%1").arg(added)));
            }
            return view.TakeRows([&d] { return d.window.Model().Refresh(); });
        };
        const auto caught_up = [&view] {
            const bool drawn = QTest::qWaitFor([&view] { return !view.IsCatchingUp(); });
            QCoreApplication::processEvents();
            return drawn;
        };
        add(before);
        QVERIFY(caught_up());
        if (scrolled_back) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
            QCoreApplication::processEvents();
        }
        QWidget& screen = *view.viewport();
        const auto top_link = [&view] {
            return view.model()->index(view.rowAt(0), TrafficTableModel::kLink).data().toString();
        };
        for (int batch : batches) {
            const QString top = top_link();
            QCOMPARE(add(batch), replaced);
            QVERIFY(caught_up());
            QCOMPARE(OnScreen(screen), PaintedAfresh(screen));
            if (scrolled_back) {
                QCOMPARE(top_link(), top);
            }
        }
    }

    // Cells are drawn from glyphs looked up once, as Qt draws the same text: whole, elided to a
    // narrow cell, and (beyond ASCII) through Qt itself.
    void cells_draw_as_qt_draws_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        const QString frame = QStringLiteral("FF 01 00 04 1F 00 24  address 1: pan left, speed 31");
        QTest::newRow("whole") << frame << 480;
        QTest::newRow("elided") << frame << 120;
        QTest::newRow("room for the ellipsis alone") << frame << 16;
        QTest::newRow("beyond ASCII") << QStringLiteral("Serial device lost: /dev/ttyÜSB0") << 480;
    }
    void cells_draw_as_qt_draws_text() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QTableView table;
        TrafficCellDelegate delegate;
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text);
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = QRect(0, 0, width, option.fontMetrics.height() + 4);
        const auto blank = [&option] {
            QImage image(option.rect.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        QImage drawn = blank();
        {
            QPainter painter(&drawn);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QImage expected = blank();
        {
            QPainter painter(&expected);
            painter.setFont(option.font);
            painter.setPen(option.palette.color(QPalette::Text));
            const QRect text_rect = option.rect.adjusted(TrafficCellDelegate::kMargin, 0,
                                                         -TrafficCellDelegate::kMargin, 0);
            painter.drawText(
                text_rect, int(Qt::AlignLeft | Qt::AlignVCenter),
                option.fontMetrics.elidedText(text, Qt::ElideRight, text_rect.width()));
        }
        QCOMPARE(drawn, expected);
    }

    // The monitor's Save dialog holds the monitor alone: while it (and the error after it) is
    // open, a click on the keypad, made modal as the application runs it, still sends; the
    // monitor takes clicks again once they have gone.
    void the_save_dialog_leaves_the_keypad_working() {
        KeypadDesk desk;
        QVERIFY(desk.listener_bound);
        TrafficLog traffic;
        desk.station.WatchWire([&](const WireEvent& event) { traffic.Add(event); });
        desk.keypad = std::make_unique<KeypadWindow>(desk.station, desk.store);
        desk.keypad->setWindowModality(Qt::ApplicationModal);
        ConnectMonitor(*desk.keypad, traffic, desk.store);
        desk.keypad->show();
        QVERIFY(desk.LinksOpen());
        emit desk.keypad->MonitorRequested();
        QVERIFY(OpenedChild<TrafficMonitorWindow>(*desk.keypad) != nullptr);
        TrafficMonitorWindow& monitor = *OpenedChild<TrafficMonitorWindow>(*desk.keypad);
        QVERIFY(QTest::qWaitForWindowExposed(&monitor));
        auto* left = FindControl<IconButton>(*desk.keypad, keypad_ids::kLeft);

        // The press and the release go out as the click is handled.
        const auto click_sends_both = [&] {
            const std::uint64_t before = traffic.EndNumber();
            ClickThroughWindow(*left);
            return traffic.EndNumber() == before + 2;
        };

        // The dialog offers traffic.txt in the working folder: here a link into a folder that is
        // not there, so that saving fails whoever runs the test.
        const QString working_folder = QDir::currentPath();
        const auto back = qScopeGuard([&] { QDir::setCurrent(working_folder); });
        QDir::setCurrent(desk.dir.path());
        QVERIFY(QFile::link(desk.dir.filePath("no/such/folder/traffic.txt"), "traffic.txt"));
        Button(monitor, "Save…")->click();
        auto* dialog = monitor.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QVERIFY(click_sends_both());
        QTRY_COMPARE(desk.Frames().size(), 2);
        // The monitor itself is held: Clear does nothing.
        monitor.Refresh();
        QVERIFY(monitor.Model().rowCount() > 0);
        ClickThroughWindow(*Button(monitor, "Clear"));
        QVERIFY(monitor.Model().rowCount() > 0);

        // The error shows over the monitor, and the keypad still sends.
        static_cast<QDialog*>(dialog)->accept();
        auto* error = monitor.findChild<QMessageBox*>();
        QVERIFY(error != nullptr && error->isVisible());
        QVERIFY(click_sends_both());
        QTRY_COMPARE(desk.Frames().size(), 4);

        error->accept();
        QTRY_VERIFY(monitor.findChild<QMessageBox*>() == nullptr);
        ClickThroughWindow(*Button(monitor, "Clear"));
        QCOMPARE(monitor.Model().rowCount(), 0);
    }

    // The keypad's context menu opens the monitor, which then shows what a key sends.
    void the_keypad_opens_the_monitor_and_it_shows_the_keys() {
        KeypadDesk desk;
        QVERIFY(desk.listener_bound);
        TrafficLog traffic;
        desk.station.WatchWire([&](const WireEvent& event) { traffic.Add(event); });
        desk.OpenKeypad(false);
        ConnectMonitor(*desk.keypad, traffic, desk.store);
        QVERIFY(desk.LinksOpen());
        // Nothing of the monitor is built before it is asked for.
        QCOMPARE(OpenedChild<TrafficMonitorWindow>(*desk.keypad), nullptr);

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
        QVERIFY(OpenedChild<TrafficMonitorWindow>(*desk.keypad) != nullptr);
        TrafficMonitorWindow& monitor = *OpenedChild<TrafficMonitorWindow>(*desk.keypad);
        QVERIFY(monitor.isVisible());

        auto* left = FindControl<IconButton>(*desk.keypad, keypad_ids::kLeft);
        QTest::mousePress(left, Qt::LeftButton);
        QTest::mouseRelease(left, Qt::LeftButton);
        const QString link = QStringLiteral("udp 127.0.0.1:%1").arg(desk.port);
        monitor.Refresh();
        QCOMPARE(monitor.Model().rowCount(), 2);
        QCOMPARE(Column(monitor, TrafficTableModel::kLink), (QStringList{link, link}));
        QCOMPARE(Column(monitor, TrafficTableModel::kBytes), desk.Frames());
        QCOMPARE(Cell(monitor, 1, TrafficTableModel::kMeaning), "address 1: stop");
    }
};

QTEST_MAIN(TestTrafficMonitor)
#include "test_traffic_monitor.moc"
