// Bitmap buttons, checked on the rendered button: where the glyph stands
// against the caption, the centred group, wrapping and the greyed look.
#include "platform/BitmapButton.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using platform::BitmapButton;

namespace {

// The glyph is a solid 24 by 24 square, so its bounding box in the rendered image must come out at
// exactly this size, and placement() compares against it.
const QSize glyphSize(24, 24);

// Pure red lets the glyph's pixels be told apart by colour alone from the caption's dark ink and
// from the button face.
QPixmap redGlyph()
{
    QPixmap glyph(glyphSize);
    glyph.fill(Qt::red);
    return glyph;
}

// Strong red with little green and blue matches the glyph's fill, while dark text and its
// antialiased edges fall outside the test.
bool isGlyph(QColor c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// All three channels must be under 90 to count as caption ink, so a red glyph pixel, with red
// above 200, never counts as ink.
bool isInk(QColor c)
{
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

// Bounding boxes of the glyph's and the caption's pixels; a border as wide as
// any bevel is left out.
struct Rendered {
    // The grab renders the widget without showing it. Every pixel inside the border is classed as
    // glyph, ink or neither, and each box grows by union, so a class with no pixels leaves its
    // QRect empty, which the tests read as "not drawn".
    explicit Rendered(BitmapButton& button)
        : image(button.grab().toImage())
    {
        // For a 210 by 160 button the scanned area is x 5..204 and y 5..154.
        const QRect inner = image.rect().marginsRemoved(QMargins(5, 5, 5, 5));
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (isGlyph(c))
                    glyph |= QRect(x, y, 1, 1);
                else if (isInk(c))
                    caption |= QRect(x, y, 1, 1);
            }
        }
    }
    QImage image;
    QRect glyph;
    QRect caption;
};

// Caption, glyph and placement are set before the resize, and a fixed 20-pixel size keeps the
// rendered sizes independent of the platform's default font size.
struct Button {
    Button(const QString& caption, BitmapButton::GlyphPlacement placement, QSize size)
    {
        button.setText(caption);
        button.setGlyph(redGlyph());
        button.setGlyphPlacement(placement);
        QFont font = button.font();
        font.setPixelSize(20);
        button.setFont(font);
        button.resize(size);
    }
    BitmapButton button;
};

} // namespace

class TestBitmapButton : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<BitmapButton::GlyphPlacement>("placement");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("wrap");

        QTest::newRow("glyph below the caption") << BitmapButton::GlyphBelowCaption << "Anmelden" << false;
        QTest::newRow("glyph above the caption") << BitmapButton::GlyphAboveCaption << "Anmelden" << false;
        QTest::newRow("glyph only") << BitmapButton::GlyphOnly << "Anmelden" << false;
        QTest::newRow("no caption") << BitmapButton::GlyphAboveCaption << "" << false;
        QTest::newRow("glyph above a wrapped caption")
            << BitmapButton::GlyphAboveCaption << "Tagesbericht vom 17.09.2018 ausdrucken" << true;
        QTest::newRow("glyph below a wrapped caption")
            << BitmapButton::GlyphBelowCaption << "Tagesbericht vom 17.09.2018 ausdrucken" << true;
    }

    void placement()
    {
        QFETCH(BitmapButton::GlyphPlacement, placement);
        QFETCH(QString, caption);
        QFETCH(bool, wrap);

        // A width of 210 puts the horizontal centre at x 105, which the next check expects within
        // one pixel.
        Button b(caption, placement, QSize(210, 160));
        b.button.setWordWrap(wrap);
        const Rendered r(b.button);

        QCOMPARE(r.glyph.size(), glyphSize);
        QVERIFY(qAbs(r.glyph.center().x() - 105) <= 1);
        // The "no caption" row uses a placement that would show a caption, so only the empty
        // string keeps the ink box empty there.
        const bool captionShown = placement != BitmapButton::GlyphOnly && !caption.isEmpty();
        QCOMPARE(!r.caption.isEmpty(), captionShown);
        if (captionShown) {
            if (placement == BitmapButton::GlyphBelowCaption)
                QVERIFY(r.glyph.top() > r.caption.bottom());
            else
                QVERIFY(r.glyph.bottom() < r.caption.top());
            QVERIFY(r.caption.left() >= 5 && r.caption.right() <= 204);
        }
        // The group stands in the middle; the caption's ink is a few pixels
        // smaller than its line, hence the allowance.
        const QRect group = r.glyph | r.caption;
        // The top gap is group.top() and the bottom gap is 159 - group.bottom(); a group at
        // 40..115 gives 40 against 44, a difference of 4, inside the 8 allowed.
        QVERIFY2(qAbs(group.top() - (159 - group.bottom())) <= 8,
                 qPrintable(QStringLiteral("group %1..%2 of 160").arg(group.top()).arg(group.bottom())));
    }

    void wordWrap_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("wraps at word boundaries") << true;
        QTest::newRow("one line when not wrapping") << false;
    }

    void wordWrap()
    {
        QFETCH(bool, wrap);

        Button b("Tagesbericht vom 17.09.2018 ausdrucken", BitmapButton::GlyphAboveCaption, QSize(210, 160));
        b.button.setWordWrap(wrap);
        const Rendered r(b.button);

        // One line of ink is no taller than the font's line height, so ink taller than that proves
        // a second line.
        const int lineHeight = QFontMetrics(b.button.font()).height();
        if (wrap) {
            QVERIFY(r.caption.height() > lineHeight);
            QVERIFY(r.caption.width() < 200);
        } else {
            QVERIFY(r.caption.height() <= lineHeight);
        }
    }

    // Disabled, glyph and caption are still drawn where they stood, but
    // neither in the glyph's red nor in the caption's black.
    void disabledIsGreyed()
    {
        // The same widget is grabbed three times at one size, so the three images line up pixel
        // for pixel.
        Button b("Anmelden", BitmapButton::GlyphBelowCaption, QSize(200, 120));
        const Rendered enabled(b.button);
        b.button.setEnabled(false);
        // After disabling, no pixel is red or dark enough to be classed, so both boxes should come
        // out empty.
        const Rendered disabled(b.button);
        // With text and glyph cleared the grab shows the bare face; where the enabled glyph and
        // caption stood, the disabled image must differ from it, which proves something greyed is
        // still drawn there.
        b.button.setText(QString());
        b.button.setGlyph(QPixmap());
        const QImage bare = b.button.grab().toImage();

        QVERIFY(!enabled.glyph.isEmpty() && !enabled.caption.isEmpty());
        QVERIFY(disabled.glyph.isEmpty());
        QVERIFY(disabled.caption.isEmpty());
        QVERIFY(disabled.image.copy(enabled.glyph) != bare.copy(enabled.glyph));
        QVERIFY(disabled.image.copy(enabled.caption) != bare.copy(enabled.caption));
    }
};

QTEST_MAIN(TestBitmapButton)
#include "tst_bitmapbutton.moc"
