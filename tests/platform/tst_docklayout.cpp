// Docking of child widgets: edges in docking order, margins, fill, and a
// layout that follows size and extent changes before the caller reads back.
#include "platform/DockLayout.h"
#include "platform/Panel.h"

#include <QPushButton>
#include <QtTest>
#include <QWidget>

using platform::Dock;
using platform::DockLayout;
using platform::Panel;

namespace {

// One row of docking_data: the dock side, the extent across that side, the margins around the
// widget, and whether the widget is hidden before the window is shown.
struct Item {
    Dock side;
    int extent;
    QMargins margins = {};
    bool hidden = false;
};

using Items = QList<Item>;
using Rects = QList<QRect>;

const QMargins three(3, 3, 3, 3);

// A new child of the layout's widget, docked.
template <typename Widget = QWidget>
Widget* docked(DockLayout* layout, Dock side, int extent, QMargins margins = {})
{
    // The widget is made a child of the layout's own parent widget before it is added, so the
    // layout places it inside the same window.
    auto* widget = new Widget(layout->parentWidget());
    layout->addWidget(widget, side, extent, margins);
    return widget;
}

// Geometries are collected in the order given, so a whole arrangement is checked with one
// QCOMPARE.
Rects geometries(const QList<QWidget*>& widgets)
{
    Rects rects;
    for (const QWidget* widget : widgets)
        rects << widget->geometry();
    return rects;
}

} // namespace

// Registering Items as a metatype lets it be used as a QTest column type.
Q_DECLARE_METATYPE(Items)

class TestDockLayout : public QObject {
    Q_OBJECT

private slots:
    void docking_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<Items>("items");
        QTest::addColumn<Rects>("expected");

        // The tops stack at 0, 41 and 449 (41 + 408); the fill takes what is left below 600, 636 -
        // 600 = 36.
        QTest::newRow("main window: title, body, bottom row, rest")
            << QSize(414, 636)
            << Items{{Dock::Top, 41}, {Dock::Top, 408}, {Dock::Top, 151}, {Dock::Fill, 0}}
            << Rects{{0, 0, 414, 41}, {0, 41, 414, 408}, {0, 449, 414, 151}, {0, 600, 414, 36}};
        // The first row sits at 3,3 with width 414 - 6 = 408; the second starts at 3 + 89 + 3 + 3
        // = 98 and the third at 98 + 151 + 6 = 255.
        QTest::newRow("main window body: three rows with margins")
            << QSize(414, 408)
            << Items{{Dock::Top, 89, three}, {Dock::Top, 151, three}, {Dock::Top, 151, three}}
            << Rects{{3, 3, 408, 89}, {3, 98, 408, 151}, {3, 255, 408, 151}};
        // The keypad stands at 678 - 339 = 339 with height 486 - 41 = 445; the fill gets the
        // remaining left 339 pixels.
        QTest::newRow("entry window: title, keypad right, left column fills")
            << QSize(678, 486)
            << Items{{Dock::Top, 41}, {Dock::Right, 339}, {Dock::Fill, 0}}
            << Rects{{0, 0, 678, 41}, {339, 41, 339, 445}, {0, 41, 339, 445}};
        // The fill is added first yet gets only the room left once the bottom item is placed: the
        // bar sits at 553 - 110 = 443, and the fill is 412 by 443 - 6 = 437 inside its margins.
        QTest::newRow("daily report: calendar fills above the bottom bar")
            << QSize(418, 553)
            << Items{{Dock::Fill, 0, three}, {Dock::Bottom, 110}}
            << Rects{{3, 3, 412, 437}, {0, 443, 418, 110}};
        // The first bottom item sits at 300 - 20 = 280. The second's outer box is 30 + 2 + 4 = 36
        // high, so it starts at 244 and the widget at 246, with width 200 - 1 - 3 = 196.
        QTest::newRow("bottom items stack upwards in the order added")
            << QSize(200, 300)
            << Items{{Dock::Bottom, 20}, {Dock::Bottom, 30, {1, 2, 3, 4}}}
            << Rects{{0, 280, 200, 20}, {1, 246, 196, 30}};
        // Top and bottom are placed before the sides even though they are added later. The first
        // left item's y of 12 is 10 plus its top margin of 2, and its height is 100 - 30 - 6 = 64.
        // The fill runs from x 40 to 149, 109 wide.
        QTest::newRow("left and right take the height between top and bottom")
            << QSize(200, 100)
            << Items{{Dock::Left, 30, {1, 2, 3, 4}}, {Dock::Right, 40}, {Dock::Right, 10},
                     {Dock::Top, 10}, {Dock::Bottom, 20}, {Dock::Left, 5}, {Dock::Fill, 0, {1, 1, 1, 1}}}
            << Rects{{1, 12, 30, 64}, {160, 10, 40, 70}, {150, 10, 10, 70},
                     {0, 0, 200, 10}, {0, 80, 200, 20}, {34, 10, 5, 70}, {40, 11, 109, 68}};
        // The hidden item's expected rect is empty and never compared; the third item starts at
        // 10, as if the hidden one were absent.
        QTest::newRow("a hidden item takes no room")
            << QSize(100, 100)
            << Items{{Dock::Top, 10}, {Dock::Top, 20, {}, true}, {Dock::Top, 30}, {Dock::Fill, 0}}
            << Rects{{0, 0, 100, 10}, {}, {0, 10, 100, 30}, {0, 40, 100, 60}};
        // Top and bottom overlap in 50 pixels: the bottom item sits at 20, and the fill's height
        // is clamped to 0 at y 43 instead of going negative.
        QTest::newRow("fill shrinks to nothing when the edges take all")
            << QSize(100, 50)
            << Items{{Dock::Top, 40}, {Dock::Bottom, 30}, {Dock::Fill, 0, three}}
            << Rects{{0, 0, 100, 40}, {0, 20, 100, 30}, {3, 43, 94, 0}};
    }

    void docking()
    {
        QFETCH(QSize, client);
        QFETCH(Items, items);
        QFETCH(Rects, expected);

        QWidget window;
        window.resize(client);
        auto* layout = new DockLayout(&window);
        QList<QWidget*> widgets;
        for (const Item& item : items) {
            widgets << docked(layout, item.side, item.extent, item.margins);
            widgets.last()->setHidden(item.hidden);
        }
        // Showing the window triggers the layout, so the geometries are read afterwards.
        window.show();

        for (int i = 0; i < widgets.size(); ++i) {
            // Hidden widgets are skipped because no geometry is expected of them.
            if (!items[i].hidden)
                QCOMPARE(widgets[i]->geometry(), expected[i]);
        }
    }

    // The main window's arrangement at other sizes: docked panels and the
    // rows nested in the body follow at once, before anything reads them.
    void followsResizeAtOnce_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<Rects>("expected"); // title, body, rows 1 to 3, bottom row, rest

        QTest::newRow("design size")
            << QSize(414, 636)
            << Rects{{0, 0, 414, 41}, {0, 41, 414, 408}, {3, 3, 408, 89}, {3, 98, 408, 151},
                     {3, 255, 408, 151}, {0, 449, 414, 151}, {0, 600, 414, 36}};
        // The rest gets 800 - 600 = 200, and the rows are 944 - 6 = 938 wide.
        QTest::newRow("wider and taller")
            << QSize(944, 800)
            << Rects{{0, 0, 944, 41}, {0, 41, 944, 408}, {3, 3, 938, 89}, {3, 98, 938, 151},
                     {3, 255, 938, 151}, {0, 449, 944, 151}, {0, 600, 944, 200}};
        // At a height of 560 the edges ask for 600, so the rest is clamped to 0 while the bottom
        // row keeps its full 151.
        QTest::newRow("narrower and shorter than the rows")
            << QSize(300, 560)
            << Rects{{0, 0, 300, 41}, {0, 41, 300, 408}, {3, 3, 294, 89}, {3, 98, 294, 151},
                     {3, 255, 294, 151}, {0, 449, 300, 151}, {0, 600, 300, 0}};
    }

    void followsResizeAtOnce()
    {
        QFETCH(QSize, client);
        QFETCH(Rects, expected);

        QWidget window;
        // The window is shown at another size and then resized, with no event processing before
        // the read, so both the outer layout and the body's nested layout must relayout during
        // resize().
        window.resize(500, 700);
        auto* layout = new DockLayout(&window);
        QWidget* title = docked<Panel>(layout, Dock::Top, 41);
        QWidget* body = docked<Panel>(layout, Dock::Top, 408);
        QWidget* bottomRow = docked<Panel>(layout, Dock::Top, 151);
        QWidget* rest = docked<Panel>(layout, Dock::Fill, 0);
        auto* rows = new DockLayout(body);
        QWidget* logo = docked(rows, Dock::Top, 89, three);
        QWidget* login = docked<QPushButton>(rows, Dock::Top, 151, three);
        QWidget* report = docked<QPushButton>(rows, Dock::Top, 151, three);
        window.show();

        window.resize(client);

        QCOMPARE(geometries({title, body, logo, login, report, bottomRow, rest}), expected);
    }

    void setExtentRelaysOutAtOnce_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown window") << true;
        QTest::newRow("window not shown yet") << false;
    }

    // The entry window widens its keypad to half the client width and reads
    // the left column's width right after.
    void setExtentRelaysOutAtOnce()
    {
        QFETCH(bool, shown);

        QWidget window;
        // With the keypad at 100, the fill is 677 - 100 = 577. After setExtent(338) the keypad
        // stands at 677 - 338 = 339 and the fill keeps 339; a title of 50 leaves 486 - 50 = 436 of
        // height for both.
        window.resize(677, 486);
        auto* layout = new DockLayout(&window);
        QWidget* title = docked(layout, Dock::Top, 41);
        QWidget* keypad = docked(layout, Dock::Right, 100);
        QWidget* left = docked(layout, Dock::Fill, 0);
        window.setVisible(shown);
        // activate() forces the first layout, which a window that has not been shown would not
        // otherwise get.
        layout->activate();
        QCOMPARE(left->width(), 577);

        // The new geometry must hold right after setExtent returns, whether the window is shown or
        // not.
        layout->setExtent(keypad, 338);
        QCOMPARE(layout->extent(keypad), 338);
        QCOMPARE(keypad->geometry(), QRect(339, 41, 338, 445));
        QCOMPARE(left->geometry(), QRect(0, 41, 339, 445));

        layout->setExtent(title, 50);
        QCOMPARE(keypad->geometry(), QRect(339, 50, 338, 436));
        QCOMPARE(left->geometry(), QRect(0, 50, 339, 436));
    }

    // Children of a bevelled panel stay inside the bevel: the daily-report
    // window's bottom bar with its two buttons.
    void dockingInsideBevelledPanel_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<Rects>("expected"); // calendar, bar, cancel, print

        QTest::newRow("design size")
            << QSize(418, 553)
            << Rects{{3, 3, 412, 437}, {0, 443, 418, 110}, {4, 4, 194, 102}, {204, 4, 210, 102}};
        QTest::newRow("larger")
            << QSize(500, 600)
            << Rects{{3, 3, 494, 484}, {0, 490, 500, 110}, {4, 4, 194, 102}, {204, 4, 292, 102}};
    }

    void dockingInsideBevelledPanel()
    {
        QFETCH(QSize, client);
        QFETCH(Rects, expected);

        // The bar sits at 553 - 110 = 443. Its 1-pixel bevel plus the 3-pixel margins put cancel
        // at 4,4 with height 110 - 2 - 6 = 102. Print starts at 4 + 194 + 6 = 204 and is 418 - 1 -
        // 3 - 204 = 210 wide.
        QWidget window;
        window.resize(418, 553);
        auto* layout = new DockLayout(&window);
        auto* bar = docked<Panel>(layout, Dock::Bottom, 110);
        bar->setBevelWidth(1);
        QWidget* calendar = docked(layout, Dock::Fill, 0, three);
        auto* barLayout = new DockLayout(bar);
        QWidget* cancel = docked<QPushButton>(barLayout, Dock::Left, 194, three);
        QWidget* print = docked<QPushButton>(barLayout, Dock::Fill, 0, three);
        window.show();

        // At 500 by 600 the bar moves to 490, and print widens to 500 - 1 - 3 - 204 = 292 while
        // cancel keeps its 194.
        window.resize(client);

        QCOMPARE(geometries({calendar, bar, cancel, print}), expected);
    }
};

QTEST_MAIN(TestDockLayout)
#include "tst_docklayout.moc"
