#pragma once

#include "platform/report/Layout.h"

#include <QFont>
#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

class QPaintDevice;

namespace platform::report {

// One thing to paint, in millimetres from the band's top-left corner. A text
// names its font and a picture its image by index into the composition, so
// that a piece stays small: a long report has a few pieces per line.
struct Piece {
    enum class Kind { Fill, Text, Picture };
    Kind kind = Kind::Fill;
    QRectF rect{};
    QString text{};                 // Text: one line
    Align alignment = Align::Left;
    int font = 0;                   // Text: index into Composition::fonts
    std::optional<double> advance{};  // Text: its advance on the device, once measured
    int picture = 0;                // Picture: index into Composition::pictures
    std::optional<QRectF> clip{};   // Text of a fixed memo: its box

    // The part that shows: what page breaks must not cut through.
    QRectF visibleRect() const { return clip ? rect.intersected(*clip) : rect; }
};

// A font of the report, with its ascent on the paint device.
struct TextFont {
    QFont font;     // sized in points
    double ascent;  // device units
};

// The band laid out for one paint device, with text measured on it: its
// grown height and its pieces in paint order.
struct Composition {
    double bandWidth = 0;
    double bandHeight = 0;
    std::vector<TextFont> fonts{};
    std::vector<QImage> pictures{};
    std::vector<Piece> pieces{};
};

Composition compose(const Layout& layout, const QPaintDevice& device, const QDateTime& moment);

// Where each page's part of the band begins, in millimetres from the band's
// top; a page shows the band from its start to the next one. A page ends
// early rather than cut a text line or a picture, unless that piece alone is
// longer than a page.
std::vector<double> pageStarts(const Composition& composition, double printableLength);

} // namespace platform::report
