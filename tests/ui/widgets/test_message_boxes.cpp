// Outage notices on the offscreen platform: however often a device goes away, one box that blocks
// nothing, closed when the outage ends; other messages stay modal boxes.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "widgets/message_boxes.h"

namespace {

QList<QMessageBox*> VisibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

}  // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void an_outage_is_one_notice_that_blocks_nothing() {
        QWidget keypad;
        keypad.show();
        MessageBoxes boxes;
        boxes.SetMainWindow(&keypad);
        for (int unplugged = 0; unplugged < 20; ++unplugged) {
            boxes.Show(Message::SerialDeviceLost, QStringLiteral("/dev/ttyUSB%1").arg(unplugged));
        }
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(),
                 QStringLiteral("Serial device lost: /dev/ttyUSB19"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        boxes.Withdraw(Message::SerialDeviceLost);
        QTRY_COMPARE(VisibleBoxes().size(), 0);
        // The next outage is told again, also when it comes before the closed box is gone.
        boxes.Show(Message::SerialDeviceLost, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(VisibleBoxes().size(), 1);
        boxes.Withdraw(Message::SerialDeviceLost);
        boxes.Show(Message::SerialDeviceLost, QStringLiteral("/dev/ttyUSB1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VisibleBoxes().size(), 1);
        boxes.Withdraw(Message::SerialDeviceLost);
    }

    void other_messages_stay_modal() {
        QWidget keypad;
        keypad.show();
        MessageBoxes boxes;
        boxes.SetMainWindow(&keypad);
        bool was_modal = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            was_modal = modal != nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->accept();
            }
        });
        boxes.Show(Message::PortCannotOpen);
        QVERIFY(was_modal);
    }

    // A link's error comes with the system's reason, on a line of its own below the message.
    void reason_is_the_second_line() {
        QWidget keypad;
        keypad.show();
        MessageBoxes boxes;
        boxes.SetMainWindow(&keypad);
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        boxes.ShowWithReason(Message::PortCannotOpen, QStringLiteral("Permission denied"));
        QCOMPARE(text, QStringLiteral("It is impossible to initialize port\nPermission denied"));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
