#pragma once

#include <QRect>
#include <QSize>

#include <functional>

// A font size as the entry window knows it: the design font's character
// height in pixels (as the layout description gives it), or the size in
// points that the layout sets.
struct FontSize {
    enum class Unit { DesignPixels, Points };
    Unit unit;
    int value;

    static constexpr FontSize designPixels(int pixels) { return {Unit::DesignPixels, pixels}; }
    static constexpr FontSize points(int points) { return {Unit::Points, points}; }
    friend bool operator==(const FontSize&, const FontSize&) = default;
};

// The pixel width of the currency caption drawn in a given font size.
using CurrencyTextWidth = std::function<int(const FontSize&)>;

// Every place, size and font size of the entry window below its title bar.
// pnlRechts and pnlLinks are in the window's client coordinates, the keys
// relative to pnlRechts, the left column relative to pnlLinks, and the
// controls of the two group boxes relative to the box's outer corner.
struct EntryLayout {
    QRect pnlRechts, pnlLinks;

    QRect pnlSieben, pnlAcht, pnlNeun;
    QRect pnlVier, pnlFuenf, pnlSechs;
    QRect pnlEins, pnlZwei, pnlDrei;
    QRect pnlNull, pnlKomma;

    QRect gbEingabe, gbSumme, btnAbbrechen, btnbezahlen, btnBonAusdrucken;

    QRect pnlBetragEingeben, edtBezahlen, pnlwaehrung; // in gbEingabe
    QRect pnlGeldVorschau;                             // in gbSumme

    // The keypad's measures: horizontal gap, key width, vertical gap, key height.
    int zwischenZahl = 0, groesseZahl = 0, zwischenZahlTop = 0, groesseZahlTop = 0;

    // Font sizes in points; the entry field's font as a cell height in pixels
    // (internal leading included).
    int promptPt = 0, currencyPt = 0, sumLinePt = 0, reprintPt = 0;
    int entryFieldCellPx = 0;

    // The currency text's font as this layout leaves it, for the next layout.
    FontSize currencyFont() const { return FontSize::points(currencyPt); }
};

// Lays out the entry window for a client area of clientSize, of which the
// title bar takes the top titleBarHeight pixels. currencyFontBefore is the
// currency text's font before this layout (the design font at the first
// layout): the first of the two passes over the prompt and currency text
// measures the caption in it, the second in the size that the first chose.
EntryLayout layoutEntryWindow(const QSize& clientSize, int titleBarHeight,
                              const FontSize& currencyFontBefore,
                              const CurrencyTextWidth& currencyTextWidth);
