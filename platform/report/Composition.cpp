#include "platform/report/Composition.h"

#include "platform/SystemLocale.h"

#include <QPaintDevice>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace platform::report {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double epsilon = 1e-6;

QFont deviceFont(const Font& font)
{
    QFont result(font.family);
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    // Unhinted outlines scale linearly, so what is measured is what prints.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

// Text of one font measured on the paint device, in millimetres.
class Measure {
public:
    Measure(const QFont& font, const QPaintDevice& device)
        : m_font(font)
        , m_metrics(font, &device)
        , m_mmPerPxX(mmPerInch / device.logicalDpiX())
        , m_mmPerPxY(mmPerInch / device.logicalDpiY())
    {
    }

    const QFont& font() const { return m_font; }
    double width(const QString& text) const { return m_metrics.horizontalAdvance(text) * m_mmPerPxX; }
    double lineHeight() const { return m_metrics.height() * m_mmPerPxY; }
    QStringList wrap(const QString& text, double widthMm) const
    {
        return wrapText(text, widthMm / m_mmPerPxX, m_metrics);
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_mmPerPxX;
    double m_mmPerPxY;
};

// One item's pieces at its design place, and how far it grew below its
// design height.
struct Placed {
    double designTop = 0;
    double designBottom = 0;
    double growth = 0;
    std::vector<Piece> pieces;
};

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The longest start of a word that fits the width, at least one character.
qsizetype fittingPrefix(const QString& word, double widthPx, const QFontMetricsF& metrics)
{
    qsizetype length = 1;
    while (length < word.size() && metrics.horizontalAdvance(word.left(length + 1)) <= widthPx)
        ++length;
    return length;
}

QStringList wrapParagraph(const QString& paragraph, double widthPx, const QFontMetricsF& metrics)
{
    QStringList lines;
    QString line;
    bool first = true;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        if (!first) {
            const QString longer = line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) <= widthPx) {
                line = longer;
                continue;
            }
            lines << line;
        }
        first = false;
        line = word;
        while (line.size() > 1 && metrics.horizontalAdvance(line) > widthPx) {
            const qsizetype length = fittingPrefix(line, widthPx, metrics);
            lines << line.left(length);
            line = line.mid(length);
        }
    }
    lines << line;
    return lines;
}

// What a text box does with lines that need more than its design height.
enum class Overflow {
    Grow,   // the box grows downward with its lines
    Spill,  // the box keeps its height and the lines run on below it
    Cut,    // the box keeps its height and cuts off what does not fit
};

// The part of a line's box that its text takes, by alignment.
QRectF textRect(const QRectF& lineRect, double textWidth, Align alignment)
{
    const double left = alignment == Align::Left    ? lineRect.left()
                        : alignment == Align::Right ? lineRect.right() - textWidth
                                                    : lineRect.center().x() - textWidth / 2;
    return QRectF(left, lineRect.top(), textWidth, lineRect.height());
}

// A box with one text line below the other, white behind the whole box or
// behind each line's text.
Placed placeText(const QRectF& designBox, const QStringList& lines, Align alignment,
                 const Measure& measure, Overflow overflow, MemoBackground background = MemoBackground::Box)
{
    const double lineHeight = measure.lineHeight();
    const double height = overflow == Overflow::Grow
                              ? std::max(designBox.height(), lines.size() * lineHeight)
                              : designBox.height();
    const QRectF box(designBox.topLeft(), QSizeF(designBox.width(), height));

    Placed placed{designBox.top(), designBox.bottom(), height - designBox.height(), {}};
    if (background == MemoBackground::Box)
        placed.pieces.push_back({.kind = Piece::Kind::Fill, .rect = box});
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF lineRect(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
        if (overflow == Overflow::Cut && lineRect.top() >= box.bottom() - epsilon)
            break;
        if (background == MemoBackground::Lines)
            placed.pieces.push_back({.kind = Piece::Kind::Fill,
                                     .rect = textRect(lineRect, measure.width(lines.at(i)), alignment).intersected(box)});
        Piece piece{.kind = Piece::Kind::Text, .rect = lineRect, .text = lines.at(i),
                    .alignment = alignment, .font = measure.font()};
        if (overflow == Overflow::Cut)
            piece.clip = box;
        placed.pieces.push_back(std::move(piece));
    }
    return placed;
}

// A text whose width follows its widest line; x is the edge that stays. Its
// height stays as designed: such a text never pushes other items down.
Placed placeFitted(double x, double top, double height, Align alignment, const QString& text,
                   const Measure& measure)
{
    const QStringList lines = splitLines(text);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, measure.width(line));
    const QRectF edge(x, top, 0, height);
    return placeText(textRect(edge, width, alignment), lines, alignment, measure, Overflow::Spill);
}

QRectF rectOf(const Box& box)
{
    return QRectF(box.left, box.top, box.width, box.height);
}

class Placer {
public:
    Placer(const Layout& layout, const QPaintDevice& device, const QDateTime& moment)
        : m_layout(layout), m_device(device), m_moment(moment)
    {
    }

    Placed operator()(const Label& label) const
    {
        const Measure measure = measureFor(label.font);
        if (label.sizing == LabelSizing::FitText)
            return placeFitted(label.x, label.top, label.height, label.alignment, label.caption, measure);
        return placeText(QRectF(label.x, label.top, label.width, label.height),
                         measure.wrap(label.caption, label.width), label.alignment, measure, Overflow::Grow);
    }

    Placed operator()(const Memo& memo) const
    {
        const Measure measure = measureFor(memo.font);
        QStringList lines;
        for (const QString& line : memo.lines)
            lines += measure.wrap(line, memo.box.width);
        return placeText(rectOf(memo.box), lines, memo.alignment, measure,
                         memo.sizing == MemoSizing::Fixed ? Overflow::Cut : Overflow::Grow, memo.background);
    }

    Placed operator()(const Image& image) const
    {
        // Stretched or centred and stretched, the picture fills its box.
        Placed placed{image.box.top, image.box.top + image.box.height, 0, {}};
        if (!image.picture.isNull())
            placed.pieces.push_back(
                {.kind = Piece::Kind::Picture, .rect = rectOf(image.box), .picture = image.picture});
        return placed;
    }

    Placed operator()(const DateTimeField& field) const
    {
        return placeFitted(field.x, field.top, field.height, field.alignment,
                           momentText(m_moment, SystemLocale::current()), measureFor(field.font));
    }

private:
    Measure measureFor(const std::optional<Font>& font) const
    {
        return Measure(deviceFont(m_layout.fontOf(font)), m_device);
    }

    const Layout& m_layout;
    const QPaintDevice& m_device;
    QDateTime m_moment;
};

void movePiece(Piece& piece, double dy)
{
    piece.rect.translate(0, dy);
    if (piece.clip)
        piece.clip->translate(0, dy);
}

// Moves every item down by what the items above it grew, as a band makes room
// for a growing item: an item lies below another when it starts at or under
// the other's design bottom. Returns how far the band grows.
double makeRoom(std::vector<Placed>& placed)
{
    std::vector<size_t> byTop(placed.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](size_t a, size_t b) { return placed[a].designTop < placed[b].designTop; });

    std::vector<double> shift(placed.size(), 0);
    double bandGrowth = 0;
    for (size_t i = 0; i < byTop.size(); ++i) {
        const Placed& item = placed[byTop[i]];
        for (size_t j = 0; j < i; ++j) {
            const Placed& above = placed[byTop[j]];
            if (above.designTop < item.designTop - epsilon && above.designBottom <= item.designTop + epsilon)
                shift[byTop[i]] = std::max(shift[byTop[i]], shift[byTop[j]] + above.growth);
        }
        bandGrowth = std::max(bandGrowth, shift[byTop[i]] + item.growth);
    }
    for (size_t k = 0; k < placed.size(); ++k) {
        for (Piece& piece : placed[k].pieces)
            movePiece(piece, shift[k]);
    }
    return bandGrowth;
}

} // namespace

QStringList wrapText(const QString& text, double widthPx, const QFontMetricsF& metrics)
{
    QStringList lines;
    for (const QString& paragraph : splitLines(text))
        lines += wrapParagraph(paragraph, widthPx, metrics);
    return lines;
}

Composition compose(const Layout& layout, const QPaintDevice& device, const QDateTime& moment)
{
    const Placer placer(layout, device, moment);
    std::vector<Placed> placed;
    for (const Item& item : layout.items)
        placed.push_back(std::visit(placer, item));

    Composition composition;
    composition.bandWidth = layout.band.width;
    composition.bandHeight = layout.band.height + makeRoom(placed);
    for (Placed& item : placed)
        std::move(item.pieces.begin(), item.pieces.end(), std::back_inserter(composition.pieces));
    return composition;
}

std::vector<double> pageStarts(const Composition& composition, double printableLength)
{
    std::vector<double> starts{0.0};
    if (printableLength <= epsilon)
        return starts;
    double start = 0;
    while (composition.bandHeight - start > printableLength + epsilon) {
        double end = start + printableLength;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Piece& piece : composition.pieces) {
                if (piece.kind == Piece::Kind::Fill)
                    continue;
                const QRectF shown = piece.visibleRect();
                if (shown.top() > start + epsilon && shown.top() < end - epsilon
                    && shown.bottom() > end + epsilon) {
                    end = shown.top();
                    moved = true;
                }
            }
        }
        starts.push_back(end);
        start = end;
    }
    return starts;
}

} // namespace platform::report
