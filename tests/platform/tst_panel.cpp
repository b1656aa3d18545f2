// Panels: which mouse actions count as a click, that every button reports its
// press and release, no keyboard focus, plain-text captions, the bevel.
#include "platform/Panel.h"

#include <QImage>
#include <QLineEdit>
#include <QtTest>

using platform::Panel;

namespace {

// The kinds of mouse input a test row can replay; DoubleClick is a single step, handed whole to
// QTest::mouseDClick.
enum class Action { Press, Release, DoubleClick };

// One replayed event. pos is in the panel's own coordinates and is mapped into the window before
// sending. The default (10, 10) lies inside the 80 x 60 panel used in mouse().
struct Step {
    Action action;
    Qt::MouseButton button;
    QPoint pos = {10, 10};
};

using Steps = QList<Step>;

// In panel coordinates this point is left of the panel's edge. With the panel at (50, 50) it maps
// to (45, 90) in the window, which still receives the release, but off the panel.
const QPoint outside(-5, 40);

// Counts what a panel reports.
struct Counter {
    // The lambdas capture this with no context object, so a Counter must stay alive and in place
    // for as long as the panel may emit. In mouse() it is declared after the panel and so
    // destroyed before it.
    explicit Counter(Panel& panel)
    {
        QObject::connect(&panel, &Panel::clicked, [this] { ++clicks; });
        QObject::connect(&panel, &Panel::mousePressed, [this] { ++presses; });
        QObject::connect(&panel, &Panel::mouseReleased, [this] { ++releases; });
    }
    // Totals only: each emission adds one, so rows check how many signals came, not their order.
    int clicks = 0;
    int presses = 0;
    int releases = 0;
};

// The bounding box of the pixels in the blue ink of the captions below,
// antialiased edges included.
QRect inkBox(const QImage& image)
{
    // Starts null. OR-ing a null rect with a 1 x 1 one gives that pixel, so the first blue pixel
    // starts the box, and an image without blue ink yields an empty rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Worked cases: pure blue (0, 0, 255) counts and white (255, 255, 255) does not. An
            // edge pixel halfway between them, (128, 128, 255), counts because 255 exceeds 188.
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// Lets a Steps list be stored in QTest's data table and read back by QFETCH.
Q_DECLARE_METATYPE(Steps)

class TestPanel : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the events to replay and the expected numbers of clicked, mousePressed and
    // mouseReleased emissions. Presses and releases are counted for every button, clicks only for
    // a left press and release both on the panel.
    void mouse_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("releases");

        QTest::newRow("left press and release inside")
            << Steps{{Action::Press, Qt::LeftButton}, {Action::Release, Qt::LeftButton}} << 1 << 1 << 1;
        QTest::newRow("right button")
            << Steps{{Action::Press, Qt::RightButton}, {Action::Release, Qt::RightButton}} << 0 << 1 << 1;
        QTest::newRow("middle button")
            << Steps{{Action::Press, Qt::MiddleButton}, {Action::Release, Qt::MiddleButton}} << 0 << 1 << 1;
        QTest::newRow("left released outside")
            << Steps{{Action::Press, Qt::LeftButton}, {Action::Release, Qt::LeftButton, outside}} << 0 << 1 << 1;
        // The left release has no left press before it on the panel, so it is no click, though
        // both events are still reported.
        QTest::newRow("left release without its press")
            << Steps{{Action::Press, Qt::RightButton}, {Action::Release, Qt::LeftButton}} << 0 << 1 << 1;
        // A click cancelled by releasing outside leaves nothing behind: the next complete pair
        // clicks as usual.
        QTest::newRow("second left click after one released outside")
            << Steps{{Action::Press, Qt::LeftButton}, {Action::Release, Qt::LeftButton, outside},
                     {Action::Press, Qt::LeftButton}, {Action::Release, Qt::LeftButton}}
            << 1 << 2 << 2;
        QTest::newRow("double click counts twice, each press once")
            << Steps{{Action::DoubleClick, Qt::LeftButton}} << 2 << 2 << 2;
    }

    void mouse()
    {
        QFETCH(Steps, steps);
        QFETCH(int, clicks);
        QFETCH(int, presses);
        QFETCH(int, releases);

        QWidget window;
        window.resize(200, 200);
        // The panel sits at (50, 50) in the window, so panel and window coordinates differ by that
        // offset.
        Panel panel(&window);
        panel.setGeometry(50, 50, 80, 60);
        // Showing creates the native window; windowHandle() returns null before that.
        window.show();
        Counter counter(panel);

        // Through the window, as the platform delivers them: the second
        // press of a double click arrives as a double-click event.
        QWindow* handle = window.windowHandle();
        for (const Step& step : steps) {
            // Panel to window coordinates: the default (10, 10) becomes (60, 60).
            const QPoint pos = panel.mapTo(&window, step.pos);
            switch (step.action) {
            case Action::Press:
                // Empty keyboard modifiers.
                QTest::mousePress(handle, step.button, {}, pos);
                break;
            case Action::Release:
                QTest::mouseRelease(handle, step.button, {}, pos);
                break;
            case Action::DoubleClick:
                QTest::mouseDClick(handle, step.button, {}, pos);
                break;
            }
        }

        QCOMPARE(counter.clicks, clicks);
        QCOMPARE(counter.presses, presses);
        QCOMPARE(counter.releases, releases);
    }

    // A keypad key leaves the focus in the entry field, whether it is
    // clicked or tabbed over.
    void keepsFocusAway()
    {
        QWidget window;
        auto* entry = new QLineEdit(&window);
        auto* key = new Panel(&window);
        key->setGeometry(0, 40, 50, 50);
        window.show();
        entry->setFocus();
        // Activating the window makes the focus real. focusWidget() then reports the entry before
        // the click, so any focus change caused by the click would show.
        QApplication::setActiveWindow(&window);

        // Clicks the key at its centre, sent to the widget directly.
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), entry);
        QVERIFY(!key->hasFocus());
        // NoFocus also keeps the key out of the tab chain, which covers the tabbing case named
        // above.
        QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    }

    // A caption that looks like markup is drawn as the characters it holds.
    void captionIsPlainText()
    {
        Panel panel;
        panel.resize(200, 40);
        // White fill and blue text, so that inkBox finds the caption and nothing else.
        panel.setColor(Qt::white);
        panel.setTextColor(Qt::blue);
        // As rich text these tags would draw nothing. As plain text all seven characters show, so
        // the blue ink is wider than "<b>" alone.
        panel.setCaption(QStringLiteral("<b></b>"));

        // grab() renders the widget into a pixmap without it being shown.
        const QRect text = inkBox(panel.grab().toImage());
        QVERIFY2(text.width() > QFontMetrics(panel.font()).horizontalAdvance(QStringLiteral("<b>")),
                 "the tags must show as text");
    }

    void captionAlignment_data()
    {
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<bool>("leftEdge");
        QTest::newRow("centred by default") << Qt::Alignment(Qt::AlignCenter) << false;
        QTest::newRow("left and vertically centred") << (Qt::AlignLeft | Qt::AlignVCenter) << true;
    }

    void captionAlignment()
    {
        QFETCH(Qt::Alignment, alignment);
        QFETCH(bool, leftEdge);

        Panel panel;
        panel.resize(300, 60);
        panel.setTextColor(Qt::blue);
        panel.setCaption(QStringLiteral("Bitte Betrag eingeben"));
        // Leaves the default alignment in place for the centred row, so that row checks the
        // panel's default.
        if (alignment != Qt::AlignCenter)
            panel.setAlignment(alignment);

        const QRect text = inkBox(panel.grab().toImage());
        QVERIFY(!text.isEmpty());
        // Vertically centred in both rows: within 3 pixels of 30, half the 60 pixel height.
        QVERIFY(qAbs(text.center().y() - 30) <= 3);
        // The left row needs ink within 3 pixels of the left edge. The centred row needs the ink's
        // centre within 3 pixels of 150, half the 300 pixel width.
        if (leftEdge)
            QVERIFY(text.left() <= 3);
        else
            QVERIFY(qAbs(text.center().x() - 150) <= 3);
    }

    void colourBevelAndTransparency_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("bevel");
        QTest::newRow("filled, no bevel") << false << 0;
        QTest::newRow("filled, raised bevel") << false << 1;
        QTest::newRow("transparent") << true << 0;
    }

    // The parent is red, the panel green: a filled panel shows green up to its
    // bevel, a transparent one lets the red through.
    void colourBevelAndTransparency()
    {
        QFETCH(bool, transparent);
        QFETCH(int, bevel);

        QWidget parent;
        parent.resize(100, 100);
        // The red filled parent shows through wherever the panel does not paint.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::red);
        parent.setPalette(palette);
        auto* panel = new Panel(&parent);
        panel->setGeometry(10, 10, 50, 40);
        panel->setColor(Qt::green);
        panel->setTransparent(transparent);
        panel->setBevelWidth(bevel);

        const QImage image = parent.grab().toImage();
        // The centre of the panel, which spans x 10 to 59 and y 10 to 49 in the parent: 10 + 25 =
        // 35 and 10 + 20 = 30.
        const QColor inside = image.pixelColor(35, 30);
        QCOMPARE(inside, transparent ? QColor(Qt::red) : QColor(Qt::green));
        // The bevel shrinks the contents on every side: a bevel of 1 gives QRect(1, 1, 48, 38).
        QCOMPARE(panel->contentsRect(), QRect(0, 0, 50, 40).marginsRemoved(QMargins(bevel, bevel, bevel, bevel)));
        if (bevel > 0) {
            // The panel's top and bottom rows in parent coordinates: y 10 and 10 + 40 - 1 = 49.
            const QColor topLeft = image.pixelColor(30, 10);
            const QColor bottomRight = image.pixelColor(30, 49);
            QVERIFY2(topLeft.lightness() > bottomRight.lightness(), "raised: light above, dark below");
            QVERIFY(topLeft != QColor(Qt::green) && bottomRight != QColor(Qt::green));
        }
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
