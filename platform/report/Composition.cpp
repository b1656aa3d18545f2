#include "platform/report/Composition.h"

#include "platform/SystemLocale.h"

#include <QFontMetricsF>
#include <QPaintDevice>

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

// One item placed at its design place: its pieces are those of the
// composition from `first` to `last`, and it grew this far below its design
// height.
struct Placed {
    double designTop = 0;
    double designBottom = 0;
    double growth = 0;
    size_t first = 0;
    size_t last = 0;
};

// Where CR LF, a lone CR or a lone LF break the text; a final break starts no
// further line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(from, i - from);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    lines << text.mid(from);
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

// A text line as a box shows it, with its advance on the device once measured.
struct Line {
    QString text;
    std::optional<double> advance{};
};

// Text of one font measured on the paint device, in millimetres. The font is
// named by its index into the composition's fonts.
class Measure {
public:
    Measure(int font, const QFont& qfont, const QPaintDevice& device)
        : m_font(font)
        , m_metrics(qfont, &device)
        , m_mmPerPxX(mmPerInch / device.logicalDpiX())
        , m_mmPerPxY(mmPerInch / device.logicalDpiY())
    {
    }

    int font() const { return m_font; }
    double advance(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    double toMm(double advance) const { return advance * m_mmPerPxX; }
    double lineHeight() const { return m_metrics.height() * m_mmPerPxY; }
    double ascent() const { return m_metrics.ascent(); }

    // Appends the lines that a box of the given width shows of the text: a
    // line at every line break (CR LF, CR or LF; a final one starts no
    // further line), then at blanks where a line gets too wide, and inside a
    // word only when the word alone is wider than the box. A paragraph that
    // fits is measured once, and keeps its advance.
    void wrap(const QString& text, double widthMm, std::vector<Line>& lines) const
    {
        const double widthPx = widthMm / m_mmPerPxX;
        for (const QString& paragraph : splitLines(text)) {
            const double whole = m_metrics.horizontalAdvance(paragraph);
            if (whole <= widthPx) {
                lines.push_back({paragraph, whole});
                continue;
            }
            for (QString& line : wrapParagraph(paragraph, widthPx, m_metrics))
                lines.push_back({std::move(line)});
        }
    }

private:
    int m_font;
    QFontMetricsF m_metrics;
    double m_mmPerPxX;
    double m_mmPerPxY;
};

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
// behind each line's text; its pieces go to the end of `pieces`.
Placed placeText(const QRectF& designBox, const std::vector<Line>& lines, Align alignment, const Measure& measure,
                 Overflow overflow, std::vector<Piece>& pieces, MemoBackground background = MemoBackground::Box)
{
    const double lineHeight = measure.lineHeight();
    const double height = overflow == Overflow::Grow
                              ? std::max(designBox.height(), double(lines.size()) * lineHeight)
                              : designBox.height();
    const QRectF box(designBox.topLeft(), QSizeF(designBox.width(), height));

    Placed placed{designBox.top(), designBox.bottom(), height - designBox.height(), pieces.size(), 0};
    if (background == MemoBackground::Box)
        pieces.push_back({.kind = Piece::Kind::Fill, .rect = box});
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const QRectF lineRect(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
        if (overflow == Overflow::Cut && lineRect.top() >= box.bottom() - epsilon)
            break;
        std::optional<double> advance = line.advance;
        if (background == MemoBackground::Lines) {
            if (!advance)
                advance = measure.advance(line.text);
            pieces.push_back({.kind = Piece::Kind::Fill,
                              .rect = textRect(lineRect, measure.toMm(*advance), alignment).intersected(box)});
        }
        pieces.push_back({.kind = Piece::Kind::Text, .rect = lineRect, .text = line.text, .alignment = alignment,
                          .font = measure.font(), .advance = advance,
                          .clip = overflow == Overflow::Cut ? std::optional<QRectF>(box) : std::nullopt});
    }
    placed.last = pieces.size();
    return placed;
}

// A text whose width follows its widest line; x is the edge that stays. Its
// height stays as designed: such a text never pushes other items down.
Placed placeFitted(double x, double top, double height, Align alignment, const QString& text, const Measure& measure,
                   std::vector<Piece>& pieces)
{
    std::vector<Line> lines;
    double width = 0;
    for (const QString& line : splitLines(text)) {
        lines.push_back({line, measure.advance(line)});
        width = std::max(width, measure.toMm(*lines.back().advance));
    }
    const QRectF edge(x, top, 0, height);
    return placeText(textRect(edge, width, alignment), lines, alignment, measure, Overflow::Spill, pieces);
}

QRectF rectOf(const Box& box)
{
    return QRectF(box.left, box.top, box.width, box.height);
}

// Places each item, its pieces going to the composition in paint order.
class Placer {
public:
    Placer(const Layout& layout, const QPaintDevice& device, const QDateTime& moment, Composition& composition)
        : m_layout(layout), m_device(device), m_moment(moment), m_composition(composition)
    {
    }

    Placed operator()(const Label& label) const
    {
        const Measure measure = measureFor(label.font);
        if (label.sizing == LabelSizing::FitText)
            return placeFitted(label.x, label.top, label.height, label.alignment, label.caption, measure, pieces());
        std::vector<Line> lines;
        measure.wrap(label.caption, label.width, lines);
        return placeText(QRectF(label.x, label.top, label.width, label.height), lines, label.alignment, measure,
                         Overflow::Grow, pieces());
    }

    Placed operator()(const Memo& memo) const
    {
        const Measure measure = measureFor(memo.font);
        std::vector<Line> lines;
        lines.reserve(memo.lines.size());
        for (const QString& line : memo.lines)
            measure.wrap(line, memo.box.width, lines);
        return placeText(rectOf(memo.box), lines, memo.alignment, measure,
                         memo.sizing == MemoSizing::Fixed ? Overflow::Cut : Overflow::Grow, pieces(),
                         memo.background);
    }

    Placed operator()(const Image& image) const
    {
        // Stretched or centred and stretched, the picture fills its box.
        Placed placed{image.box.top, image.box.top + image.box.height, 0, pieces().size(), 0};
        if (!image.picture.isNull()) {
            m_composition.pictures.push_back(image.picture);
            pieces().push_back({.kind = Piece::Kind::Picture, .rect = rectOf(image.box),
                                .picture = int(m_composition.pictures.size()) - 1});
        }
        placed.last = pieces().size();
        return placed;
    }

    Placed operator()(const DateTimeField& field) const
    {
        return placeFitted(field.x, field.top, field.height, field.alignment,
                           momentText(m_moment, SystemLocale::current()), measureFor(field.font), pieces());
    }

private:
    std::vector<Piece>& pieces() const { return m_composition.pieces; }

    Measure measureFor(const std::optional<Font>& font) const
    {
        const QFont qfont = deviceFont(m_layout.fontOf(font));
        const Measure measure(int(m_composition.fonts.size()), qfont, m_device);
        m_composition.fonts.push_back({qfont, measure.ascent()});
        return measure;
    }

    const Layout& m_layout;
    const QPaintDevice& m_device;
    QDateTime m_moment;
    Composition& m_composition;
};

// Moves every item down by what the items above it grew, as a band makes room
// for a growing item: an item lies below another when it starts at or under
// the other's design bottom. Returns how far the band grows.
double makeRoom(const std::vector<Placed>& placed, std::vector<Piece>& pieces)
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
        for (size_t p = placed[k].first; p < placed[k].last; ++p) {
            pieces[p].rect.translate(0, shift[k]);
            if (pieces[p].clip)
                pieces[p].clip->translate(0, shift[k]);
        }
    }
    return bandGrowth;
}

// Room for the pieces of a layout, so that they are not moved while they are
// placed: a memo line gives a text and at most a fill, a label or field a few.
size_t expectedPieces(const Layout& layout)
{
    size_t count = 0;
    for (const Item& item : layout.items) {
        const auto* memo = std::get_if<Memo>(&item);
        count += memo ? 2 * size_t(memo->lines.size()) + 1 : 4;
    }
    return count;
}

} // namespace

Composition compose(const Layout& layout, const QPaintDevice& device, const QDateTime& moment)
{
    Composition composition;
    composition.pieces.reserve(expectedPieces(layout));
    const Placer placer(layout, device, moment, composition);
    std::vector<Placed> placed;
    placed.reserve(layout.items.size());
    for (const Item& item : layout.items)
        placed.push_back(std::visit(placer, item));

    composition.bandWidth = layout.band.width;
    composition.bandHeight = layout.band.height + makeRoom(placed, composition.pieces);
    return composition;
}

std::vector<double> pageStarts(const Composition& composition, double printableLength)
{
    std::vector<double> starts{0.0};
    if (printableLength <= epsilon)
        return starts;

    // What must not be cut, by its top.
    std::vector<QRectF> solid;
    for (const Piece& piece : composition.pieces) {
        if (piece.kind != Piece::Kind::Fill)
            solid.push_back(piece.visibleRect());
    }
    std::stable_sort(solid.begin(), solid.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });

    double start = 0;
    while (composition.bandHeight - start > printableLength + epsilon) {
        // The page ends at the top of the highest piece that starts on it and
        // reaches beyond its end, until no such piece is left.
        const auto onPage = std::partition_point(solid.begin(), solid.end(),
                                                 [&](const QRectF& r) { return !(r.top() > start + epsilon); });
        double end = start + printableLength;
        for (bool moved = true; moved;) {
            moved = false;
            for (auto it = onPage; it != solid.end() && it->top() < end - epsilon; ++it) {
                if (it->bottom() > end + epsilon) {
                    end = it->top();
                    moved = true;
                    break;
                }
            }
        }
        starts.push_back(end);
        start = end;
    }
    return starts;
}

} // namespace platform::report
