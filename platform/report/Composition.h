#pragma once

#include "platform/report/Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>

#include <optional>
#include <vector>

class QPaintDevice;

namespace platform::report {

// One thing to paint, in millimetres from the band's top-left corner.
struct Piece {
    enum class Kind { Fill, Text, Picture };
    Kind kind = Kind::Fill;
    QRectF rect{};
    QString text{};                 // Text: one line
    Align alignment = Align::Left;
    QFont font{};                   // Text: sized in points
    QImage picture{};               // Picture
    std::optional<QRectF> clip{};   // Text of a fixed memo: its box

    // The part that shows: what page breaks must not cut through.
    QRectF visibleRect() const { return clip ? rect.intersected(*clip) : rect; }
};

// The band laid out for one paint device, with text measured on it: its
// grown height and its pieces in paint order.
struct Composition {
    double bandWidth = 0;
    double bandHeight = 0;
    std::vector<Piece> pieces{};
};

Composition compose(const Layout& layout, const QPaintDevice& device, const QDateTime& moment);

// Where each page's part of the band begins, in millimetres from the band's
// top; a page shows the band from its start to the next one. A page ends
// early rather than cut a text line or a picture, unless that piece alone is
// longer than a page.
std::vector<double> pageStarts(const Composition& composition, double printableLength);

// Breaks text into the lines a box of the given width shows: at every line
// break (CR LF, CR or LF; a final one starts no further line), then at blanks
// where a line gets too wide, and inside a word only when the word alone is
// wider than the box.
QStringList wrapText(const QString& text, double widthPx, const QFontMetricsF& metrics);

} // namespace platform::report
