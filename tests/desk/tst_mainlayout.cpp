/*
 * Checks the main window's layout arithmetic without building any window. bottomRow spreads the
 * three bottom buttons over a menu width. tabletGeometry places the window in a work area, using
 * the big buttons' current places. firstShowCentre gives the top-left corner for centring a window
 * size on its first showing. Each function has its own data-driven case, and the rows sit on
 * rounding halves: bottomRow and tabletGeometry round a half to its even neighbour, while
 * firstShowCentre cuts it. The button constants are the same design places that tst_hauptfenster
 * checks on the real window.
 */
#include "desk/MainLayout.h"

#include <QtTest>

// The two large buttons of the main window as laid out in pnlBasis: the logo
// panel (3 + 89) and three 3 px margins above btnAnmelden, 6 px between them.
constexpr int anmeldenTop = 98;
constexpr int anmeldenHeight = 151;
constexpr int tagesberichtTop = 255;

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    void bottomRow_data();
    void bottomRow();
    void tabletGeometry_data();
    void tabletGeometry();
    void firstShowCentre_data();
    void firstShowCentre();
};

void TestMainLayout::bottomRow_data()
{
    QTest::addColumn<int>("menuWidth");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<int>("leftKonfigNeu");
    QTest::addColumn<int>("leftEinstellungsDialog");

    // For 414 the lefts are 3, then 3 + 133 + 4 = 140, then 140 + 133 + 4 = 277. Each left is the
    // previous left plus one button and one gap.
    QTest::newRow("design width 414") << 414 << 4 << 133 << 140 << 277;
    QTest::newRow("wide 944") << 944 << 9 << 306 << 318 << 633;
    // The halves named in these rows go to the even neighbour: 0.5 to 0, 2.5 to 2, 24.5 to 24, but
    // 73.5 to 74.
    QTest::newRow("gap half 0.5 to 0") << 56 << 0 << 16 << 19 << 35;
    QTest::newRow("gap half 2.5 to 2") << 256 << 2 << 82 << 87 << 171;
    QTest::newRow("width half 24.5 to 24") << 81 << 1 << 24 << 28 << 53;
    QTest::newRow("width half 73.5 to 74") << 231 << 2 << 74 << 79 << 155;
}

void TestMainLayout::bottomRow()
{
    QFETCH(int, menuWidth);
    QFETCH(int, gap);
    QFETCH(int, buttonWidth);
    QFETCH(int, leftKonfigNeu);
    QFETCH(int, leftEinstellungsDialog);

    const BottomRow row = ::bottomRow(menuWidth);
    QCOMPARE(row.gap, gap);
    QCOMPARE(row.buttonWidth, buttonWidth);
    QCOMPARE(row.leftAbbrechen, 3);
    QCOMPARE(row.leftKonfigNeu, leftKonfigNeu);
    QCOMPARE(row.leftEinstellungsDialog, leftEinstellungsDialog);
}

void TestMainLayout::tabletGeometry_data()
{
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<int>("buttonTop");
    QTest::addColumn<int>("buttonHeight");
    QTest::addColumn<int>("nextButtonTop");
    QTest::addColumn<QRect>("geometry");

    // Width 1920 / 2 = 960 and left (1920 − 960) / 2 = 480. The gap between the buttons is 255 −
    // 98 − 151 = 6, so the height is 8 × 6 + 4 × 151 = 652 and the top is (1040 − 652) / 2 = 194.
    QTest::newRow("1920x1040") << QSize(1920, 1040) << anmeldenTop << anmeldenHeight
                               << tagesberichtTop << QRect(480, 194, 960, 652);
    QTest::newRow("width half 682.5 to 682") << QSize(1365, 1040) << anmeldenTop << anmeldenHeight
                                             << tagesberichtTop << QRect(341, 194, 682, 652);
    QTest::newRow("width 1366, left 341.5 to 342")
        << QSize(1366, 1040) << anmeldenTop << anmeldenHeight << tagesberichtTop
        << QRect(342, 194, 683, 652);
    QTest::newRow("top half 194.5 to 194") << QSize(1920, 1041) << anmeldenTop << anmeldenHeight
                                           << tagesberichtTop << QRect(480, 194, 960, 652);
    QTest::newRow("top half 195.5 to 196") << QSize(1920, 1043) << anmeldenTop << anmeldenHeight
                                           << tagesberichtTop << QRect(480, 196, 960, 652);
    // 8 × 10 + 4 × 140: the height follows the buttons' current places.
    QTest::newRow("other button places") << QSize(1920, 1040) << 100 << 140 << 250
                                         << QRect(480, 200, 960, 640);
    // A work area lower than the window is not clamped: (600 − 652) / 2 = −26 stays negative.
    QTest::newRow("work area lower than the window") << QSize(1024, 600) << anmeldenTop
                                                     << anmeldenHeight << tagesberichtTop
                                                     << QRect(256, -26, 512, 652);
}

void TestMainLayout::tabletGeometry()
{
    QFETCH(QSize, workArea);
    QFETCH(int, buttonTop);
    QFETCH(int, buttonHeight);
    QFETCH(int, nextButtonTop);
    QFETCH(QRect, geometry);

    QCOMPARE(::tabletGeometry(workArea, buttonTop, buttonHeight, nextButtonTop), geometry);
}

void TestMainLayout::firstShowCentre_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QPoint>("topLeft");

    // (1366 − 683) / 2 = 341.5 is cut to 341, one less than the 342 tabletGeometry gives for the
    // same work area.
    QTest::newRow("tablet 1366: 341 where the layout says 342")
        << QRect(0, 0, 1366, 1040) << QSize(683, 652) << QPoint(341, 194);
    QTest::newRow("odd remainders are cut") << QRect(0, 0, 1365, 1041) << QSize(682, 652)
                                            << QPoint(341, 194);
    // The top is (1040 − 675) / 2 = 182.5, cut to 182.
    QTest::newRow("design size on 1920x1040") << QRect(0, 0, 1920, 1040) << QSize(430, 675)
                                              << QPoint(745, 182);
    // The work area's offsets are added: 60 + (1860 − 930) / 2 = 525 and 40 + (1040 − 652) / 2 =
    // 234.
    QTest::newRow("task bar at the top and left") << QRect(60, 40, 1860, 1040) << QSize(930, 652)
                                                  << QPoint(525, 234);
    QTest::newRow("larger than the work area") << QRect(0, 0, 1024, 728) << QSize(1100, 800)
                                               << QPoint(0, 0);
    // A negative place is raised to 0, not to the work area's edge. 100 + (800 − 1100) / 2 = −50
    // gives x 0, while 30 + (600 − 620) / 2 = 20 stays as it is.
    QTest::newRow("larger, work area off the origin")
        << QRect(100, 30, 800, 600) << QSize(1100, 620) << QPoint(0, 20);
}

void TestMainLayout::firstShowCentre()
{
    QFETCH(QRect, workArea);
    QFETCH(QSize, windowSize);
    QFETCH(QPoint, topLeft);

    QCOMPARE(::firstShowCentre(workArea, windowSize), topLeft);
}

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
