// The switcher's tally where the operator looks, read from the pixels of a real X server
// (Xvfb): the keypad's device field and its strip light red for the camera on program and green
// for the one on preview, the strip frames the keypad's camera, and a change shows at once.
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "keypad/keypad_ids.h"
#include "keypad/tally_strip.h"
#include "support/keypad_desk.h"

namespace {

// The window as the X server shows it.
QImage Shown(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

// The colour the middle of a rectangle of the window shows, a little off centre so that the
// cell's number does not cover it.
QColor ColourIn(const QImage& shown, const QRect& rect) {
    return shown.pixelColor(rect.left() + 3, rect.center().y());
}

bool IsRed(const QColor& colour) {
    return colour.red() > 180 && colour.green() < 60 && colour.blue() < 60;
}
bool IsGreen(const QColor& colour) {
    return colour.green() > 130 && colour.red() < 60 && colour.blue() < 80;
}
bool IsGrey(const QColor& colour) {
    return std::abs(colour.red() - colour.green()) < 10 &&
           std::abs(colour.green() - colour.blue()) < 10;
}

QString Describe(const QColor& colour) {
    return colour.name();
}

}  // namespace

class TestTallyOnKeypad : public QObject {
    Q_OBJECT

private slots:
    void program_red_and_preview_green() {
        KeypadDesk desk([](Settings& settings) {
            settings.FlagLan = 1;
            settings.FlagCom = 0;
            settings.StringNum[0] = QStringLiteral("1-8");
        });
        desk.OpenKeypad(false);
        QVERIFY(QTest::qWaitForWindowExposed(desk.keypad.get()));
        const int height_before = desk.keypad->height();
        desk.station.HearTally({{1, false, Tally::Program, {}}, {2, false, Tally::Preview, {}}});
        auto* field = FindControl<QLineEdit>(*desk.keypad, keypad_ids::kDeviceNumber);
        const TallyStrip* strip = desk.keypad->Strip();
        QVERIFY(strip->isVisible());
        QVERIFY(desk.keypad->height() > height_before);
        const auto in_window = [&](const QRect& rect, const QWidget* of) {
            return QRect(of->mapTo(desk.keypad.get(), rect.topLeft()), rect.size());
        };
        const QRect field_rect = in_window(field->rect().adjusted(3, 3, -3, -3), field);
        QImage shown;
        QVERIFY(QTest::qWaitFor([&] {
            shown = Shown(*desk.keypad);
            return IsRed(ColourIn(shown, field_rect));
        }));
        QVERIFY2(IsRed(ColourIn(shown, in_window(strip->CellRect(1), strip))),
                 qPrintable(Describe(ColourIn(shown, in_window(strip->CellRect(1), strip)))));
        QVERIFY2(IsGreen(ColourIn(shown, in_window(strip->CellRect(2), strip))),
                 qPrintable(Describe(ColourIn(shown, in_window(strip->CellRect(2), strip)))));
        QVERIFY2(IsGrey(ColourIn(shown, in_window(strip->CellRect(3), strip))),
                 qPrintable(Describe(ColourIn(shown, in_window(strip->CellRect(3), strip)))));

        // The switcher cuts: camera 2 on air, 1 off; the keypad's camera 1 is plain again.
        desk.station.HearTally({{1, false, Tally::None, {}}, {2, false, Tally::Program, {}}});
        QVERIFY(QTest::qWaitFor([&] {
            shown = Shown(*desk.keypad);
            return IsRed(ColourIn(shown, in_window(strip->CellRect(2), strip)));
        }));
        QVERIFY(!IsRed(ColourIn(shown, field_rect)) && !IsGreen(ColourIn(shown, field_rect)));
        QVERIFY(IsGrey(ColourIn(shown, in_window(strip->CellRect(1), strip))));
    }
};

QTEST_MAIN(TestTallyOnKeypad)
#include "test_tally_on_keypad.moc"
