// A notice on a real X server with a window manager, which gives a new window the focus unless
// the window asks otherwise: a camera goes silent while the operator works the keypad, its
// notice shows, and the keypad keeps the keyboard focus, so the next keys still reach it.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include "widgets/message_boxes.h"

class TestNoticeFocus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_window_manager.start(QStringLiteral("openbox"), {});
        QVERIFY(m_window_manager.waitForStarted());
        QTest::qWait(500);  // openbox takes the screen
    }
    void cleanupTestCase() {
        m_window_manager.terminate();
        m_window_manager.waitForFinished();
    }

    void a_notice_leaves_the_keys_to_the_keypad() {
        QWidget keypad;
        keypad.resize(200, 200);
        keypad.show();
        keypad.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&keypad));
        MessageBoxes boxes;
        boxes.SetMainWindow(&keypad);
        boxes.Show(Message::CameraNotAnswering, QStringLiteral("9"));
        QMessageBox* notice = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    notice = box;
                }
            }
            return notice != nullptr && QTest::qWaitForWindowExposed(notice, 50);
        }));
        QTest::qWait(200);
        QCOMPARE(QApplication::activeWindow(), &keypad);
        boxes.Withdraw(Message::CameraNotAnswering);
    }

private:
    QProcess m_window_manager;
};

QTEST_MAIN(TestNoticeFocus)
#include "test_notice_focus.moc"
