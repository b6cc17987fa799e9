// The shortest turn between two bearings: the way round and the half-turn convention the model
// and the scene both rely on.
#include <QTest>

#include "bearing.h"

class TestBearing : public QObject {
    Q_OBJECT

private slots:
    void shortest_turn_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("turn");
        QTest::newRow("ahead") << 10.0 << 30.0 << 20.0;
        QTest::newRow("back") << 30.0 << 10.0 << -20.0;
        QTest::newRow("across north, clockwise") << 350.0 << 10.0 << 20.0;
        QTest::newRow("across north, anticlockwise") << 10.0 << 350.0 << -20.0;
        // A half turn either way is clockwise, wherever it starts.
        QTest::newRow("half turn up") << 0.0 << 180.0 << 180.0;
        QTest::newRow("half turn down") << 180.0 << 0.0 << 180.0;
        QTest::newRow("half turn past a full one") << 0.0 << 540.0 << 180.0;
        QTest::newRow("bearings beyond a turn") << -370.0 << 725.0 << 15.0;
        QTest::newRow("none") << 123.0 << 123.0 << 0.0;
    }
    void shortest_turn() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, turn);
        QCOMPARE(ShortestTurn(from, to), turn);
    }
};

QTEST_GUILESS_MAIN(TestBearing)
#include "test_bearing.moc"
