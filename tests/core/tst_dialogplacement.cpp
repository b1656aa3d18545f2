/*
 * Checks dialogTopLeft, which gets a wanted monitor index, the sizes of the known monitors and the
 * window's size, and returns where the window's top-left corner goes. The rows show the window
 * centred on the chosen monitor, with the second monitor starting where the first one's width
 * ends: for 1280 x 1024 that gives 1920 + (1280 - 520) / 2 = 2300 and (1024 - 195) / 2 = 414.5,
 * written as 414. An id with no monitor behind it falls back to the first monitor, and an empty
 * list gives (0, 0).
 */
#include "core/DialogPlacement.h"

#include <QtTest>

// The message window's outer size at 96 dots per inch.
const QSize messageWindow(520, 195);

class TestDialogPlacement : public QObject {
    Q_OBJECT

private slots:
    void topLeft_data();
    void topLeft();
};

void TestDialogPlacement::topLeft_data()
{
    QTest::addColumn<int>("idMonitor");
    QTest::addColumn<QList<QSize>>("monitors");
    QTest::addColumn<QPoint>("topLeft");

    const QSize fullHd(1920, 1080);
    const QSize second(1280, 1024);

    // (1920 - 520) / 2 = 700 and (1080 - 195) / 2 = 442.5; the rows expect each half to go to its
    // even neighbour: 442.5 to 442, 427.5 to 428, 286.5 to 286 and -7.5 to -8.
    QTest::newRow("1920x1080, top 442.5 to 442") << 0 << QList<QSize>{fullHd} << QPoint(700, 442);
    QTest::newRow("1680x1050, top 427.5 to 428")
        << 0 << QList<QSize>{QSize(1680, 1050)} << QPoint(580, 428);
    QTest::newRow("1366x768") << 0 << QList<QSize>{QSize(1366, 768)} << QPoint(423, 286);
    QTest::newRow("second monitor") << 1 << QList<QSize>{fullHd, second} << QPoint(2300, 414);
    QTest::newRow("second monitor wanted, only one")
        << 1 << QList<QSize>{fullHd} << QPoint(700, 442);
    QTest::newRow("two monitors, first wanted") << 0 << QList<QSize>{fullHd, second}
                                                << QPoint(700, 442);
    QTest::newRow("two monitors, other id") << 2 << QList<QSize>{fullHd, second}
                                            << QPoint(700, 442);
    QTest::newRow("third monitor ignored") << 1 << QList<QSize>{fullHd, second, QSize(800, 600)}
                                           << QPoint(2300, 414);
    // A window larger than the monitor gets negative coordinates, (500 - 520) / 2 = -10; it is not
    // clamped to the monitor.
    QTest::newRow("monitor smaller than the window")
        << 0 << QList<QSize>{QSize(500, 180)} << QPoint(-10, -8);
    QTest::newRow("no monitor known") << 1 << QList<QSize>{} << QPoint(0, 0);
}

void TestDialogPlacement::topLeft()
{
    QFETCH(int, idMonitor);
    QFETCH(QList<QSize>, monitors);
    QFETCH(QPoint, topLeft);

    QCOMPARE(dialogTopLeft(idMonitor, monitors, messageWindow), topLeft);
}

QTEST_GUILESS_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
