// The boxes an operator sees while the serial adapter goes and comes back again and again with a
// motion key held: a socat pair killed and started again on the same path, the keypad's real
// message boxes on the offscreen platform.
#include <map>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "keypad/keypad_ids.h"
#include "support/keypad_desk.h"
#include "support/pty_pair.h"
#include "widgets/icon_button.h"
#include "widgets/message_boxes.h"
#include "widgets/template_builder.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kLosses = 20;

// Looks at the boxes every few milliseconds, in whatever event loop runs: the most shown at once,
// and every box that held the keypad (which it closes, so that the run goes on).
class BoxWatch : public QObject {
public:
    BoxWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(5);
    }

    int most_at_once = 0;
    QStringList held_the_keypad;

    QStringList Shown() const {
        QStringList shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown << box->text();
            }
        }
        return shown;
    }

private:
    void Look() {
        most_at_once = std::max(most_at_once, int(Shown().size()));
        if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            held_the_keypad << modal->text();
            modal->accept();
        }
    }

    QTimer m_timer;
};

}  // namespace

class TestFaultOutageBoxes : public QObject {
    Q_OBJECT

private slots:
    // One box of each kind at a time, none that holds the keypad, none left once the device is
    // back.
    void an_adapter_that_keeps_going_away_piles_up_no_boxes() {
        PtyPair pty;
        QVERIFY(pty.Start());
        KeypadDesk desk([&pty](Settings& settings) {
            settings.FlagLan = 0;
            settings.FlagCom = 1;
            settings.ComDevice = pty.LinkEnd();
        });
        desk.station.SetSerialReopenInterval(std::chrono::milliseconds(20));
        desk.OpenKeypad(false);
        MessageBoxes boxes;
        boxes.SetMainWindow(desk.keypad.get());
        desk.messages.forward = &boxes;
        QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        BoxWatch watch;

        auto* left = FindControl<IconButton>(*desk.keypad, keypad_ids::kLeft);
        QTest::mousePress(left, Qt::LeftButton);
        for (int loss = 0; loss < kLosses; ++loss) {
            pty.KillFromAnyThread();
            QVERIFY(pty.WaitUntilGone());
            QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialState().IsAway(), kWaitMs);
            // The operator goes on working the held key's camera meanwhile.
            QTest::mouseClick(FindControl<IconButton>(*desk.keypad, keypad_ids::kFocusFar),
                              Qt::LeftButton);
            QTest::qWait(10);
            QVERIFY(pty.Start());
            QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        }
        QCOMPARE(watch.held_the_keypad, QStringList());
        QTRY_VERIFY2(watch.Shown().isEmpty(), qPrintable(watch.Shown().join(" / ")));
        QVERIFY2(watch.most_at_once <= 2, qPrintable(QString::number(watch.most_at_once)));
        QTest::mouseRelease(left, Qt::LeftButton);
    }
};

QTEST_MAIN(TestFaultOutageBoxes)
#include "test_fault_outage_boxes.moc"
