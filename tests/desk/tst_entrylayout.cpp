/*
 * Data-driven Qt tests for layoutEntryWindow. The function takes a client size, a title height,
 * the current font and a currency-width callback, and returns an EntryLayout of rectangles, gaps
 * and point sizes. Each slot reads a _data table of window sizes and expected values, builds a
 * layout and compares its fields. Row names mark the rounding or threshold each row tests, so the
 * expected numbers define the function's edge behaviour. One test records every call to the width
 * callback, which shows that the currency text is measured twice and which fonts are used.
 */
#include "desk/EntryLayout.h"

#include <QtTest>

#include <memory>

// Registering FontSize lets it be a QTest data column, both alone and inside QList<FontSize>, and
// lets QCOMPARE compare it.
Q_DECLARE_METATYPE(FontSize)

char* toString(const FontSize& font)
{
    // QCOMPARE calls this overload when a FontSize comparison fails; for example, points(15)
    // prints as "15 pt".
    const char* unit = font.unit == FontSize::Unit::Points ? "pt" : "px (design)";
    return QTest::toString(QString::asprintf("%d %s", font.value, unit));
}

namespace {

// Title heights are the y offset of both panels; client height minus title is the panel height, so
// 486 - 41 = 445.
constexpr int desktopTitle = 41;
constexpr int tabletTitle = 50;
// Font passed in as the "previous" font when a test stands for a first layout.
const FontSize designFont = FontSize::designPixels(27);

// A currency caption of a fixed width, whatever the font.
CurrencyTextWidth fixedWidth(int width)
{
    // The font argument is ignored, so the currency panel width equals width in every layout.
    return [width](const FontSize&) { return width; };
}

// A currency caption that grows with the font: 4 px per point, 3 px per
// design pixel.
int growingWidth(const FontSize& font)
{
    // Worked values: points(15) gives 60, points(33) gives 132, designPixels(27) gives 81.
    return font.unit == FontSize::Unit::Points ? 4 * font.value : 3 * font.value;
}

// The default 60 px width matches the currency column of the 60-px entryBox rows.
EntryLayout layout(const QSize& client, int title, const CurrencyTextWidth& width = fixedWidth(60))
{
    return layoutEntryWindow(client, title, designFont, width);
}

bool inside(const QRect& child, const QSize& parent)
{
    // Coordinates are relative to the parent's top-left, and an empty rectangle fails. A
    // zero-width currency panel would not pass, which is why the containment test uses
    // growingWidth.
    return child.left() >= 0 && child.top() >= 0 && child.width() > 0 && child.height() > 0
        && child.left() + child.width() <= parent.width()
        && child.top() + child.height() <= parent.height();
}

// The rectangle as a failure message; QTest::toString hands over its buffer.
QByteArray text(const QRect& rect)
{
    // QTest::toString returns a new[] buffer; unique_ptr<char[]> frees it after the QByteArray
    // constructor has copied the text.
    const std::unique_ptr<char[]> owned(QTest::toString(rect));
    return owned.get();
}

} // namespace

// Each slot is run once per row added by its _data partner, which QtTest finds by the _data
// suffix.
class TestEntryLayout : public QObject {
    Q_OBJECT

private slots:
    void halves_data();
    void halves();
    void keypad_data();
    void keypad();
    void leftColumn_data();
    void leftColumn();
    void entryBox_data();
    void entryBox();
    void fontSteps_data();
    void fontSteps();
    void currencyMeasuredInPreviousFont_data();
    void currencyMeasuredInPreviousFont();
    void controlsStayInsideParents_data();
    void controlsStayInsideParents();
};

void TestEntryLayout::halves_data()
{
    // The keypad and left panel split the client width. zwischenZahl is the key gap and
    // groesseZahl the key width.
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("keypadWidth");
    QTest::addColumn<int>("leftWidth");
    QTest::addColumn<int>("zwischenZahl");
    QTest::addColumn<int>("groesseZahl");

    // The rows expect halves to round to the even neighbour: 339.5 to 340, 338.5 to 338, gap 4.5
    // to 4 and 5.5 to 6. The left panel takes what remains, so 679 splits 339 + 340 and 677 splits
    // 339 + 338.
    QTest::newRow("design 678") << 678 << 339 << 339 << 4 << 107;
    QTest::newRow("gap 4.5 to 4") << 720 << 360 << 360 << 4 << 114;
    QTest::newRow("gap 5.5 to 6") << 880 << 440 << 440 << 6 << 139;
    QTest::newRow("key width 104.5 to 104") << 660 << 330 << 330 << 4 << 104;
    QTest::newRow("odd 679: keypad 339.5 to 340") << 679 << 340 << 339 << 4 << 108;
    QTest::newRow("odd 677: keypad 338.5 to 338") << 677 << 338 << 339 << 4 << 107;
}

void TestEntryLayout::halves()
{
    QFETCH(int, clientWidth);
    QFETCH(int, keypadWidth);
    QFETCH(int, leftWidth);
    QFETCH(int, zwischenZahl);
    QFETCH(int, groesseZahl);

    // Height 486 minus the desktop title leaves panels 445 high.
    const EntryLayout l = layout(QSize(clientWidth, 486), desktopTitle);
    // The keypad starts where the left panel ends, so the two widths always sum to the client
    // width.
    QCOMPARE(l.pnlRechts, QRect(leftWidth, desktopTitle, keypadWidth, 445));
    QCOMPARE(l.pnlLinks, QRect(0, desktopTitle, leftWidth, 445));
    QCOMPARE(l.zwischenZahl, zwischenZahl);
    QCOMPARE(l.groesseZahl, groesseZahl);
}

void TestEntryLayout::keypad_data()
{
    // columns and rows are key origins inside the keypad. Each step is key size plus gap, e.g.
    // desktop 115 - 4 = 111 = 107 + 4 and 114 - 4 = 110 = 106 + 4.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");
    QTest::addColumn<QSize>("keypad");
    QTest::addColumn<int>("zwischenZahlTop");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QSize>("key");

    QTest::newRow("desktop design") << QSize(678, 486) << desktopTitle << QSize(339, 445) << 4
                                    << QList<int>{4, 115, 226} << QList<int>{4, 114, 224, 334}
                                    << QSize(107, 106);
    // The tablet rows use a horizontal gap of 8 (columns) and a vertical gap of 7 (rows), which
    // differ; zwischenZahlTop is the vertical one.
    QTest::newRow("tablet design") << QSize(1248, 720) << tabletTitle << QSize(624, 670) << 7
                                   << QList<int>{8, 214, 420} << QList<int>{7, 173, 339, 505}
                                   << QSize(198, 159);
    QTest::newRow("1024x728 tablet") << QSize(1024, 728) << tabletTitle << QSize(512, 678) << 7
                                     << QList<int>{6, 174, 342} << QList<int>{7, 175, 343, 511}
                                     << QSize(162, 161);
}

void TestEntryLayout::keypad()
{
    QFETCH(QSize, client);
    QFETCH(int, title);
    QFETCH(QSize, keypad);
    QFETCH(int, zwischenZahlTop);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    QFETCH(QSize, key);

    const EntryLayout l = layout(client, title);
    QCOMPARE(l.pnlRechts.size(), keypad);
    QCOMPARE(l.zwischenZahlTop, zwischenZahlTop);
    // groesseZahlTop is the key height and must equal the row's key height.
    QCOMPARE(l.groesseZahlTop, key.height());

    // Digit rows run top to bottom as 7-8-9, 4-5-6, 1-2-3, with the zero and comma keys in the
    // fourth row.
    const QList<QList<QRect>> digitRows{{l.pnlSieben, l.pnlAcht, l.pnlNeun},
                                        {l.pnlVier, l.pnlFuenf, l.pnlSechs},
                                        {l.pnlEins, l.pnlZwei, l.pnlDrei}};
    for (int r = 0; r < digitRows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(digitRows[r][c], QRect(QPoint(columns[c], rows[r]), key));
    }
    QCOMPARE(l.pnlNull, QRect(QPoint(columns[0], rows[3]), key));
    // The comma key spans the two right columns, flush with the "3" key.
    const int commaWidth = 2 * key.width() + columns[0];
    QCOMPARE(l.pnlKomma, QRect(columns[1], rows[3], commaWidth, key.height()));
    QCOMPARE(l.pnlKomma.right(), l.pnlDrei.right());
}

void TestEntryLayout::leftColumn_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");
    // The left column reuses the keypad's row grid: the desktop tops 4, 114, 224 and 334 match the
    // keypad rows.
    QTest::addColumn<QRect>("gbEingabe");
    QTest::addColumn<QRect>("gbSumme");
    QTest::addColumn<QRect>("btnAbbrechen");
    QTest::addColumn<QRect>("btnbezahlen");
    QTest::addColumn<QRect>("btnBonAusdrucken");

    // The box width is the panel width minus two gaps, 339 - 8 = 331. The cancel and pay buttons
    // split 331 - 4 = 327 into one third (109) and two thirds (218).
    QTest::newRow("desktop design") << QSize(678, 486) << desktopTitle << QRect(4, 4, 331, 106)
                                    << QRect(4, 114, 331, 106) << QRect(4, 224, 109, 106)
                                    << QRect(117, 224, 218, 106) << QRect(4, 334, 331, 106);
    QTest::newRow("tablet design") << QSize(1248, 720) << tabletTitle << QRect(8, 7, 608, 159)
                                   << QRect(8, 173, 608, 159) << QRect(8, 339, 200, 159)
                                   << QRect(216, 339, 400, 159) << QRect(8, 505, 608, 159);
    // 494 / 3 = 164.67 and 988 / 3 = 329.33: the two thirds are rounded apart.
    QTest::newRow("1024x728 tablet") << QSize(1024, 728) << tabletTitle << QRect(6, 7, 500, 161)
                                     << QRect(6, 175, 500, 161) << QRect(6, 343, 165, 161)
                                     << QRect(177, 343, 329, 161) << QRect(6, 511, 500, 161);
}

void TestEntryLayout::leftColumn()
{
    QFETCH(QSize, client);
    QFETCH(int, title);
    QFETCH(QRect, gbEingabe);
    QFETCH(QRect, gbSumme);
    QFETCH(QRect, btnAbbrechen);
    QFETCH(QRect, btnbezahlen);
    QFETCH(QRect, btnBonAusdrucken);

    const EntryLayout l = layout(client, title);
    QCOMPARE(l.gbEingabe, gbEingabe);
    QCOMPARE(l.gbSumme, gbSumme);
    QCOMPARE(l.btnAbbrechen, btnAbbrechen);
    QCOMPARE(l.btnbezahlen, btnbezahlen);
    QCOMPARE(l.btnBonAusdrucken, btnBonAusdrucken);
    // The money preview fills the sum box from its own origin.
    QCOMPARE(l.pnlGeldVorschau, QRect(QPoint(0, 0), gbSumme.size()));
}

void TestEntryLayout::entryBox_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("currencyWidth");
    // prompt, entryField and currency are relative to the entry box gbEingabe. entryFieldCellPx is
    // expected to be 0.9 of the field height, rounded.
    QTest::addColumn<QRect>("prompt");
    QTest::addColumn<QRect>("entryField");
    QTest::addColumn<QRect>("currency");
    QTest::addColumn<int>("entryFieldCellPx");

    // Desktop: prompt height 106 / 2 = 53. The currency panel ends at 331 - 6 = 325 and starts at
    // 325 - 60 = 265. The field ends 4 px (zwischenZahl) earlier, giving width 261. The cell is
    // 0.9 × 51 = 45.9, rounded to 46.
    QTest::newRow("desktop design") << QSize(678, 486) << desktopTitle << 60
                                    << QRect(0, 0, 331, 53) << QRect(0, 53, 321 - 60, 51)
                                    << QRect(325 - 60, 53, 60, 50) << 46;
    // 159 / 2 = 79.5 goes to 80; 0.9 × 78 = 70.2.
    QTest::newRow("tablet design") << QSize(1248, 720) << tabletTitle << 100
                                   << QRect(0, 0, 608, 80) << QRect(0, 80, 494, 78)
                                   << QRect(502, 80, 100, 77) << 70;
    // 161 / 2 = 80.5 goes to 80 as well.
    QTest::newRow("1024x728 tablet") << QSize(1024, 728) << tabletTitle << 90
                                     << QRect(0, 0, 500, 80) << QRect(0, 80, 398, 78)
                                     << QRect(404, 80, 90, 77) << 70;
    // 0.9 × 34 = 30.6.
    QTest::newRow("smallest desktop window") << QSize(534, 341) << desktopTitle << 60
                                             << QRect(0, 0, 261, 36) << QRect(0, 36, 192, 34)
                                             << QRect(195, 36, 60, 33) << 31;
    // With a zero-width currency text, the field grows to 325 - 4 = 321 and the currency panel
    // sits empty at x 325.
    QTest::newRow("empty currency text") << QSize(678, 486) << desktopTitle << 0
                                         << QRect(0, 0, 331, 53) << QRect(0, 53, 321, 51)
                                         << QRect(325, 53, 0, 50) << 46;
}

void TestEntryLayout::entryBox()
{
    QFETCH(QSize, client);
    QFETCH(int, title);
    QFETCH(int, currencyWidth);
    QFETCH(QRect, prompt);
    QFETCH(QRect, entryField);
    QFETCH(QRect, currency);
    QFETCH(int, entryFieldCellPx);

    const EntryLayout l = layout(client, title, fixedWidth(currencyWidth));
    QCOMPARE(l.pnlBetragEingeben, prompt);
    QCOMPARE(l.edtBezahlen, entryField);
    QCOMPARE(l.pnlwaehrung, currency);
    QCOMPARE(l.entryFieldCellPx, entryFieldCellPx);
    // The currency text ends 6 px before the box's right edge, the entry
    // field zwischenZahl pixels before the currency text.
    QCOMPARE(l.pnlwaehrung.left() + l.pnlwaehrung.width(), l.gbEingabe.width() - 6);
    // The gap between field and currency equals zwischenZahl, the same gap used between keys.
    QCOMPARE(l.edtBezahlen.width() + l.zwischenZahl, l.pnlwaehrung.left());
}

void TestEntryLayout::fontSteps_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");
    QTest::addColumn<QSize>("box");
    // The rows expect prompt steps: width over 650 and height over 80 gives 45; over 550 and 70
    // gives 35; over 400 and 60 gives 25; otherwise 15. The currency size follows the prompt step,
    // except that 35 becomes 33.
    QTest::addColumn<int>("promptPt");
    QTest::addColumn<int>("currencyPt");
    // The sum line steps on the box: over 650×95 gives 40, over 500×85 gives 30, over 350×75 gives
    // 20, otherwise 15. Reprint steps at the same heights but with widths 650, 550 and 350, giving
    // 40, 30, 25 or 10.
    QTest::addColumn<int>("sumLinePt");
    QTest::addColumn<int>("reprintPt");

    // The box is the entry box; the prompt is as wide and half as high
    // (rounded), the sum line and the reprint button are the box's size.
    QTest::newRow("desktop design") << QSize(678, 486) << desktopTitle << QSize(331, 106)
                                    << 15 << 15 << 15 << 10;
    QTest::newRow("tablet design, prompt 608x80") << QSize(1248, 720) << tabletTitle
                                                  << QSize(608, 159) << 35 << 33 << 30 << 30;
    QTest::newRow("1024x728, width exactly 500") << QSize(1024, 728) << tabletTitle
                                                 << QSize(500, 161) << 25 << 25 << 20 << 25;

    // Prompt bounds, prompt height = box height / 2.
    QTest::newRow("prompt width exactly 650") << QSize(1332, 721) << desktopTitle
                                              << QSize(650, 162) << 35 << 33 << 30 << 30;
    // Width 651 and height 81 pass both strict bounds, so the prompt moves up to 45. The next row
    // keeps width 651 but at height 80 drops to 35.
    QTest::newRow("prompt 651x81") << QSize(1333, 721) << desktopTitle << QSize(651, 162)
                                   << 45 << 45 << 40 << 40;
    QTest::newRow("prompt height exactly 80") << QSize(1333, 713) << desktopTitle
                                              << QSize(651, 160) << 35 << 33 << 40 << 40;
    QTest::newRow("prompt width exactly 550") << QSize(1128, 637) << desktopTitle
                                              << QSize(550, 142) << 25 << 25 << 30 << 25;
    QTest::newRow("prompt 551x71") << QSize(1129, 637) << desktopTitle << QSize(551, 142)
                                   << 35 << 33 << 30 << 30;
    QTest::newRow("prompt height exactly 70") << QSize(1129, 629) << desktopTitle
                                              << QSize(551, 140) << 25 << 25 << 30 << 30;
    QTest::newRow("prompt width exactly 400") << QSize(820, 553) << desktopTitle
                                              << QSize(400, 122) << 15 << 15 << 20 << 25;
    QTest::newRow("prompt 401x61") << QSize(821, 553) << desktopTitle << QSize(401, 122)
                                   << 25 << 25 << 20 << 25;
    QTest::newRow("prompt height exactly 60") << QSize(821, 545) << desktopTitle
                                              << QSize(401, 120) << 15 << 15 << 20 << 25;

    // Sum line and reprint button bounds.
    QTest::newRow("box 651x96") << QSize(1333, 444) << desktopTitle << QSize(651, 96)
                                << 15 << 15 << 40 << 40;
    QTest::newRow("box height exactly 95") << QSize(1333, 439) << desktopTitle << QSize(651, 95)
                                           << 15 << 15 << 30 << 30;
    QTest::newRow("box 500x86") << QSize(1024, 401) << desktopTitle << QSize(500, 86)
                                << 15 << 15 << 20 << 25;
    QTest::newRow("box 501x86") << QSize(1025, 401) << desktopTitle << QSize(501, 86)
                                << 15 << 15 << 30 << 25;
    QTest::newRow("box 501x85") << QSize(1025, 397) << desktopTitle << QSize(501, 85)
                                << 15 << 15 << 20 << 25;
    QTest::newRow("box 551x86") << QSize(1129, 401) << desktopTitle << QSize(551, 86)
                                << 15 << 15 << 30 << 30;
    QTest::newRow("box 551x85") << QSize(1129, 397) << desktopTitle << QSize(551, 85)
                                << 15 << 15 << 20 << 25;
    QTest::newRow("box 350x76") << QSize(716, 359) << desktopTitle << QSize(350, 76)
                                << 15 << 15 << 15 << 10;
    QTest::newRow("box 351x76") << QSize(717, 359) << desktopTitle << QSize(351, 76)
                                << 15 << 15 << 20 << 25;
    QTest::newRow("box 351x75") << QSize(717, 355) << desktopTitle << QSize(351, 75)
                                << 15 << 15 << 15 << 10;
}

// Each row's client size is picked so that gbEingabe lands on the stated box, which the first
// comparison checks before the font steps are compared.
void TestEntryLayout::fontSteps()
{
    QFETCH(QSize, client);
    QFETCH(int, title);
    QFETCH(QSize, box);
    QFETCH(int, promptPt);
    QFETCH(int, currencyPt);
    QFETCH(int, sumLinePt);
    QFETCH(int, reprintPt);

    const EntryLayout l = layout(client, title);
    QCOMPARE(l.gbEingabe.size(), box);
    QCOMPARE(l.promptPt, promptPt);
    QCOMPARE(l.currencyPt, currencyPt);
    QCOMPARE(l.sumLinePt, sumLinePt);
    QCOMPARE(l.reprintPt, reprintPt);
    // currencyFont() must report the currency step as a point size, matching what the callback
    // receives second.
    QCOMPARE(l.currencyFont(), FontSize::points(currencyPt));
}

void TestEntryLayout::currencyMeasuredInPreviousFont_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");
    QTest::addColumn<FontSize>("before");
    QTest::addColumn<QList<FontSize>>("measuredIn");

    // measuredIn lists the fonts the callback must receive, in order: the font passed in first,
    // then the new currency point size.
    QTest::newRow("first layout, desktop") << QSize(678, 486) << desktopTitle << designFont
                                           << QList<FontSize>{designFont, FontSize::points(15)};
    QTest::newRow("first layout, tablet") << QSize(1248, 720) << tabletTitle << designFont
                                          << QList<FontSize>{designFont, FontSize::points(33)};
    QTest::newRow("shrunk from a larger layout")
        << QSize(678, 486) << desktopTitle << FontSize::points(45)
        << QList<FontSize>{FontSize::points(45), FontSize::points(15)};
    QTest::newRow("same size again") << QSize(1248, 720) << tabletTitle << FontSize::points(33)
                                     << QList<FontSize>{FontSize::points(33), FontSize::points(33)};
}

void TestEntryLayout::currencyMeasuredInPreviousFont()
{
    QFETCH(QSize, client);
    QFETCH(int, title);
    QFETCH(FontSize, before);
    QFETCH(QList<FontSize>, measuredIn);

    QList<FontSize> calls;
    // Records every font the layout asks to measure, in order, and reports growing widths so that
    // each call changes the result.
    const EntryLayout l = layoutEntryWindow(client, title, before, [&calls](const FontSize& font) {
        calls << font;
        return growingWidth(font);
    });
    // Exactly two measurements are expected, even when the font is unchanged, as in the "same size
    // again" row.
    QCOMPARE(calls, measuredIn);

    // The currency panel and the entry field follow the second measurement.
    const int finalWidth = growingWidth(measuredIn.last());
    QCOMPARE(l.pnlwaehrung.width(), finalWidth);
    // On desktop at 15 pt: width 60, so the left edge is 331 - 60 - 6 = 265.
    QCOMPARE(l.pnlwaehrung.left(), l.gbEingabe.width() - finalWidth - 6);
    QCOMPARE(l.edtBezahlen.width(), l.gbEingabe.width() - finalWidth - l.zwischenZahl - 6);
}

void TestEntryLayout::controlsStayInsideParents_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("title");

    QTest::newRow("smallest desktop window 550x380") << QSize(534, 341) << desktopTitle;
    QTest::newRow("desktop design") << QSize(678, 486) << desktopTitle;
    QTest::newRow("odd desktop size") << QSize(801, 613) << desktopTitle;
    QTest::newRow("tablet design") << QSize(1248, 720) << tabletTitle;
    QTest::newRow("tablet 1920x1040") << QSize(1920, 1040) << tabletTitle;
    QTest::newRow("tablet 1366x728") << QSize(1366, 728) << tabletTitle;
}

void TestEntryLayout::controlsStayInsideParents()
{
    QFETCH(QSize, client);
    QFETCH(int, title);

    const EntryLayout l = layout(client, title, growingWidth);
    // Panels carry the title offset in y, so they are shifted up by title and checked against the
    // area below the title.
    const QSize below(client.width(), client.height() - title);
    QVERIFY(inside(l.pnlRechts.translated(0, -title), below));
    QVERIFY(inside(l.pnlLinks.translated(0, -title), below));

    const QSize keypad = l.pnlRechts.size();
    // Keys are in keypad coordinates, so they are checked against the keypad size only.
    for (const QRect& key : {l.pnlSieben, l.pnlAcht, l.pnlNeun, l.pnlVier, l.pnlFuenf, l.pnlSechs,
                             l.pnlEins, l.pnlZwei, l.pnlDrei, l.pnlNull, l.pnlKomma})
        QVERIFY2(inside(key, keypad), text(key).constData());

    const QSize left = l.pnlLinks.size();
    for (const QRect& control :
         {l.gbEingabe, l.gbSumme, l.btnAbbrechen, l.btnbezahlen, l.btnBonAusdrucken})
        QVERIFY2(inside(control, left), text(control).constData());

    const QSize box = l.gbEingabe.size();
    // Entry box children are in box coordinates. The strict test that follows uses right() = left
    // + width - 1, so the field and the currency must not overlap.
    for (const QRect& control : {l.pnlBetragEingeben, l.edtBezahlen, l.pnlwaehrung})
        QVERIFY2(inside(control, box), text(control).constData());
    QVERIFY(l.edtBezahlen.right() < l.pnlwaehrung.left());
    // The preview must fit the sum box it is placed in.
    QVERIFY(inside(l.pnlGeldVorschau, l.gbSumme.size()));

    // A zero cell size would come from a too-short entry field in the smallest window.
    QVERIFY(l.entryFieldCellPx > 0);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so layout is computed without a
// display.
QTEST_GUILESS_MAIN(TestEntryLayout)
#include "tst_entrylayout.moc"
