#include "desk/EntryLayout.h"

#include "platform/Rounding.h"

#include <array>

using platform::roundHalfEven;

namespace {

// A font step: the control's width and height must both be strictly above
// these bounds. Of a table of steps the first that holds decides; below all of
// them the last size holds.
struct FontStep {
    int aboveWidth;
    int aboveHeight;
};
using FontSteps = std::array<FontStep, 3>;
using FontSizes = std::array<int, 4>; // one per step, then the size below all

constexpr FontSteps promptSteps{{{650, 80}, {550, 70}, {400, 60}}};
constexpr FontSizes promptPts{45, 35, 25, 15};
constexpr FontSizes currencyPts{45, 33, 25, 15};

constexpr FontSteps sumLineSteps{{{650, 95}, {500, 85}, {350, 75}}};
constexpr FontSizes sumLinePts{40, 30, 20, 15};

constexpr FontSteps reprintSteps{{{650, 95}, {550, 85}, {350, 75}}};
constexpr FontSizes reprintPts{40, 30, 25, 10};

std::size_t stepIndex(const FontSteps& steps, const QSize& size)
{
    std::size_t i = 0;
    while (i < steps.size()
           && !(size.width() > steps[i].aboveWidth && size.height() > steps[i].aboveHeight))
        ++i;
    return i;
}

// Runs one layout. The steps read back what earlier steps set, as the window's
// own routines do with its controls.
class EntryLayouter {
public:
    EntryLayouter(const FontSize& currencyFontBefore, const CurrencyTextWidth& currencyTextWidth)
        : currencyFont(currencyFontBefore), currencyTextWidth(currencyTextWidth)
    {
    }

    EntryLayout run(const QSize& clientSize, int titleBarHeight)
    {
        tastaurausrichten(clientSize, titleBarHeight);
        return l;
    }

private:
    void tastaurausrichten(const QSize& client, int titleBarHeight);
    void splitHalves(const QSize& client, int titleBarHeight);
    void measureKeypad();
    void placeKeys();
    void placeLeftColumn();
    void richtigeDarstellung();
    void textAusrichten();
    void setEntryFieldFont();

    EntryLayout l;
    FontSize currencyFont;
    const CurrencyTextWidth& currencyTextWidth;
};

void EntryLayouter::tastaurausrichten(const QSize& client, int titleBarHeight)
{
    splitHalves(client, titleBarHeight);
    measureKeypad();
    placeKeys();
    placeLeftColumn();
    richtigeDarstellung();

    l.pnlGeldVorschau = QRect(QPoint(0, 0), l.gbSumme.size());

    // The entry field takes the lower half of the entry box; its width follows
    // once the currency text has its final width.
    const int lowerHalf = roundHalfEven(l.gbEingabe.height(), 2);
    l.edtBezahlen = QRect(0, lowerHalf, 0, lowerHalf - 2);

    textAusrichten();

    l.edtBezahlen.setWidth(l.gbEingabe.width() - l.pnlwaehrung.width() - l.zwischenZahl - 6);
}

// The keypad area takes half the client width at the right edge, the left
// panel the rest; both reach from the title bar to the bottom.
void EntryLayouter::splitHalves(const QSize& client, int titleBarHeight)
{
    const int keypadWidth = roundHalfEven(client.width(), 2);
    const int leftWidth = client.width() - keypadWidth;
    const int height = client.height() - titleBarHeight;
    l.pnlRechts = QRect(leftWidth, titleBarHeight, keypadWidth, height);
    l.pnlLinks = QRect(0, titleBarHeight, leftWidth, height);
}

// Four gaps and three keys across, five gaps and four keys down.
void EntryLayouter::measureKeypad()
{
    const int breite = l.pnlRechts.width();
    const int hoehe = l.pnlRechts.height();
    l.zwischenZahl = roundHalfEven(breite * 5, 100 * 4);   // breite × 0.05 / 4
    l.groesseZahl = roundHalfEven(breite * 95, 100 * 3);   // breite × 0.95 / 3
    l.zwischenZahlTop = roundHalfEven(hoehe * 5, 100 * 5); // hoehe × 0.05 / 5
    l.groesseZahlTop = roundHalfEven(hoehe * 95, 100 * 4); // hoehe × 0.95 / 4
}

void EntryLayouter::placeKeys()
{
    const int gap = l.zwischenZahl;
    const QSize key(l.groesseZahl, l.groesseZahlTop);
    const int x1 = gap;
    const int x2 = 2 * gap + key.width();
    const int x3 = 3 * gap + 2 * key.width();
    const int rowStep = l.zwischenZahlTop + l.groesseZahlTop;

    const auto placeRow = [&](QRect& left, QRect& middle, QRect& right, int y) {
        left = QRect(QPoint(x1, y), key);
        middle = QRect(QPoint(x2, y), key);
        right = QRect(QPoint(x3, y), key);
    };
    placeRow(l.pnlSieben, l.pnlAcht, l.pnlNeun, l.zwischenZahlTop);
    placeRow(l.pnlVier, l.pnlFuenf, l.pnlSechs, l.pnlSieben.top() + rowStep);
    placeRow(l.pnlEins, l.pnlZwei, l.pnlDrei, l.pnlVier.top() + rowStep);

    // Bottom row: the zero key, then the comma key over two keys and the gap
    // between them, flush with the right column.
    const int y4 = l.pnlEins.top() + rowStep;
    l.pnlNull = QRect(QPoint(x1, y4), key);
    l.pnlKomma = QRect(l.pnlNull.width() + 2 * gap, y4, 2 * key.width() + gap, key.height());
}

// The left column's rows share their tops and heights with the keypad rows.
void EntryLayouter::placeLeftColumn()
{
    const int gap = l.zwischenZahl;
    const int rowHeight = l.groesseZahlTop;
    const int buttonsWidth = l.pnlLinks.width() - 3 * gap;
    const int boxWidth = l.pnlLinks.width() - 2 * gap;

    const int payWidth = roundHalfEven(buttonsWidth * 2, 3);
    const int cancelWidth = roundHalfEven(buttonsWidth, 3);
    l.btnAbbrechen = QRect(gap, l.pnlEins.top(), cancelWidth, rowHeight);
    l.btnbezahlen = QRect(2 * gap + cancelWidth, l.pnlEins.top(), payWidth, rowHeight);

    l.btnBonAusdrucken = QRect(gap, l.pnlNull.top(), boxWidth, rowHeight);
    l.gbSumme = QRect(gap, l.pnlVier.top(), boxWidth, rowHeight);
    l.gbEingabe = QRect(gap, l.pnlSieben.top(), boxWidth, rowHeight);
}

// The prompt in the upper half of the entry box, the currency text at the
// right of its lower half, and their font sizes.
void EntryLayouter::richtigeDarstellung()
{
    const int boxWidth = l.gbEingabe.width();
    const int half = roundHalfEven(l.gbEingabe.height(), 2);
    l.pnlBetragEingeben = QRect(0, 0, boxWidth, half);

    // Measured in the font as it stands before this pass picks a new size.
    const int textWidth = currencyTextWidth(currencyFont);
    l.pnlwaehrung = QRect(boxWidth - textWidth - 6, half, textWidth, half - 3);

    const std::size_t step = stepIndex(promptSteps, l.pnlBetragEingeben.size());
    l.promptPt = promptPts[step];
    l.currencyPt = currencyPts[step];
    currencyFont = l.currencyFont();

    setEntryFieldFont();
}

// The sum line's and the reprint button's font sizes.
void EntryLayouter::textAusrichten()
{
    l.sumLinePt = sumLinePts[stepIndex(sumLineSteps, l.pnlGeldVorschau.size())];
    l.reprintPt = reprintPts[stepIndex(reprintSteps, l.btnBonAusdrucken.size())];
    setEntryFieldFont();
    richtigeDarstellung();
}

// Nine tenths of the entry field's height. The first pass runs before the
// entry field is placed; the later calls replace its value.
void EntryLayouter::setEntryFieldFont()
{
    l.entryFieldCellPx = roundHalfEven(l.edtBezahlen.height() * 9, 10);
}

} // namespace

EntryLayout layoutEntryWindow(const QSize& clientSize, int titleBarHeight,
                              const FontSize& currencyFontBefore,
                              const CurrencyTextWidth& currencyTextWidth)
{
    return EntryLayouter(currencyFontBefore, currencyTextWidth).run(clientSize, titleBarHeight);
}
