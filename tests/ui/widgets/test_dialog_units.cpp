// Dialog units to pixels, against the known answer for the classic dialog font.
//
// Known answer: Microsoft's documentation of MapDialogRect and GetDialogBaseUnits gives
// pixels = MulDiv(units, base width, 4) across and MulDiv(units, base height, 8) down, rounded
// to the nearest pixel, and base units of 6 x 13 for "MS Shell Dlg" 8 pt at 96 dpi. A rectangle
// is mapped by its edges, so a width is the right edge less the left.
#include <QTest>

#include "widgets/dialog_units.h"

class TestDialogUnits : public QObject {
    Q_OBJECT

private slots:
    void classic_dialog_font_data() {
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");
        // The keypad: 123 x 155 units is 184.5 x 251.875 pixels, rounded.
        QTest::newRow("keypad") << QRect(0, 0, 123, 155) << QRect(0, 0, 185, 252);
        // Its Exit key at 90,21 22x12: edges 135, 34.125, 168, 53.625.
        QTest::newRow("exit key") << QRect(90, 21, 22, 12) << QRect(135, 34, 33, 20);
        // The configuration dialog, 376 x 198 units.
        QTest::newRow("configuration") << QRect(0, 0, 376, 198) << QRect(0, 0, 564, 322);
        // A preset key at 74,118 13x11: edges 111, 191.75, 130.5, 209.625.
        QTest::newRow("preset key 16") << QRect(74, 118, 13, 11) << QRect(111, 192, 20, 18);
    }
    void classic_dialog_font() {
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        const DialogUnits dialog_units(6, 13);
        QCOMPARE(dialog_units.ToPixels(units.x(), units.y(), units.width(), units.height()),
                 pixels);
    }
};

QTEST_GUILESS_MAIN(TestDialogUnits)
#include "test_dialog_units.moc"
