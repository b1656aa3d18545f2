#include "platform/report/Output.h"

#include "platform/DeskError.h"
#include "platform/report/Composition.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace platform::report {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double epsilon = 1e-6;

OutputSink& outputSink()
{
    static OutputSink sink;
    return sink;
}

// The paper is the page: custom size, no margins of the device's own; the
// layout's margins place the band.
void setPaper(QPagedPaintDevice& device, const Page& page)
{
    device.setPageSize(QPageSize(QSizeF(page.width, page.length), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Maps millimetres of the band, as far as it shows on one page, to device
// units of that page.
class PageMapping {
public:
    PageMapping(const QPaintDevice& device, const Page& page, double bandStart)
        : m_pxPerMmX(device.logicalDpiX() / mmPerInch)
        , m_pxPerMmY(device.logicalDpiY() / mmPerInch)
        , m_left(page.leftMargin)
        , m_top(page.topMargin - bandStart)
    {
    }

    QRectF toDevice(const QRectF& mm) const
    {
        return QRectF((m_left + mm.left()) * m_pxPerMmX, (m_top + mm.top()) * m_pxPerMmY,
                      mm.width() * m_pxPerMmX, mm.height() * m_pxPerMmY);
    }

private:
    double m_pxPerMmX;
    double m_pxPerMmY;
    double m_left;
    double m_top;
};

Qt::Alignment qtAlignment(Align alignment)
{
    switch (alignment) {
    case Align::Right: return Qt::AlignRight;
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// A one-line text that QPainter sets the same with or without its own line
// layout: printable characters of left-to-right scripts only.
bool plainText(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char(' ') && c < QChar(0x7F)) || (c >= QChar(0xA0) && c < QChar(0x590));
    });
}

bool blank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

// Paints the pieces of one page in paint order. The pen is black for all
// text, and a font is set only where it changes.
class PagePainter {
public:
    PagePainter(QPainter& painter, const Composition& composition, const PageMapping& mapping)
        : m_painter(painter), m_composition(composition), m_mapping(mapping)
    {
        m_painter.setPen(Qt::black);
    }

    void paint(const Piece& piece)
    {
        const QRectF target = m_mapping.toDevice(piece.rect);
        switch (piece.kind) {
        case Piece::Kind::Fill:
            m_painter.fillRect(target, Qt::white);
            return;
        case Piece::Kind::Picture:
            m_painter.drawImage(target, m_composition.pictures[size_t(piece.picture)]);
            return;
        case Piece::Kind::Text:
            if (blank(piece.text))
                return; // blanks put no ink on the paper
            if (piece.font != m_font) {
                m_font = piece.font;
                m_painter.setFont(m_composition.fonts[size_t(m_font)].font);
            }
            if (piece.clip) {
                m_painter.save();
                m_painter.setClipRect(m_mapping.toDevice(*piece.clip), Qt::IntersectClip);
            }
            paintText(piece, target);
            if (piece.clip)
                m_painter.restore();
            return;
        }
    }

private:
    // One line at the top of its box, by alignment. A measured plain line
    // goes straight to its place, as QPainter's aligned text puts it: its
    // baseline at the box's top plus the font's ascent, its start found from
    // its advance.
    void paintText(const Piece& piece, const QRectF& target)
    {
        const bool measured = piece.advance && plainText(piece.text)
                              && (piece.alignment == Align::Left || !piece.text.endsWith(QLatin1Char(' ')));
        if (!measured) {
            m_painter.drawText(target, qtAlignment(piece.alignment) | Qt::AlignTop | Qt::TextDontClip, piece.text);
            return;
        }
        const double free = target.width() - *piece.advance;
        const double x = piece.alignment == Align::Left    ? target.x()
                         : piece.alignment == Align::Right ? target.x() + free
                                                           : target.x() + free / 2;
        const double baseline = target.y() + m_composition.fonts[size_t(piece.font)].ascent;
        m_painter.drawText(QPointF(x, baseline), piece.text);
    }

    QPainter& m_painter;
    const Composition& m_composition;
    const PageMapping& m_mapping;
    int m_font = -1;
};

// The pieces each page shows, in paint order. A piece shows on a page when it
// reaches into the page's part of the band; one that only touches it belongs
// to the neighbouring page.
std::vector<std::vector<const Piece*>> piecesByPage(const Composition& composition, const std::vector<double>& starts)
{
    std::vector<double> ends(starts.begin() + 1, starts.end());
    ends.push_back(composition.bandHeight);
    std::vector<std::vector<const Piece*>> pages(starts.size());
    for (const Piece& piece : composition.pieces) {
        const auto first = std::partition_point(ends.begin(), ends.end(), [&](double end) {
            return !(piece.rect.top() < end - epsilon);
        });
        const auto last = std::partition_point(starts.begin(), starts.end(), [&](double start) {
            return piece.rect.bottom() > start + epsilon;
        });
        for (auto k = size_t(first - ends.begin()); k < size_t(last - starts.begin()); ++k)
            pages[k].push_back(&piece);
    }
    return pages;
}

// The one rendering routine: the band page by page, each item in print order.
void render(QPagedPaintDevice& device, QPainter& painter, const Layout& layout, const QDateTime& moment)
{
    const Composition composition = compose(layout, device, moment);
    const Page& page = layout.page;
    const std::vector<double> starts =
        pageStarts(composition, page.length - page.topMargin - page.bottomMargin);
    const std::vector<std::vector<const Piece*>> pages = piecesByPage(composition, starts);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t k = 0; k < starts.size(); ++k) {
        if (k > 0)
            device.newPage();
        const double end = k + 1 < starts.size() ? starts[k + 1] : composition.bandHeight;
        const QRectF slice(0, starts[k], composition.bandWidth, end - starts[k]);
        const PageMapping mapping(device, page, starts[k]);
        painter.setClipRect(mapping.toDevice(slice));
        painter.fillRect(mapping.toDevice(slice), Qt::white);
        PagePainter pagePainter(painter, composition, mapping);
        for (const Piece* piece : pages[k])
            pagePainter.paint(*piece);
    }
}

DeskError unreachable(const QString& printerName)
{
    return DeskError(QStringLiteral("Der Drucker %1 ist nicht erreichbar.").arg(printerName));
}

} // namespace

void setOutputSink(OutputSink sink)
{
    outputSink() = std::move(sink);
}

void renderToPdf(const Layout& layout, const QString& pdfPath, const QDateTime& moment)
{
    QPdfWriter writer(pdfPath);
    writer.setResolution(1200);
    setPaper(writer, layout.page);
    QPainter painter;
    if (!painter.begin(&writer))
        throw DeskError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(pdfPath));
    render(writer, painter, layout, moment);
    painter.end();
}

void print(const Layout& layout)
{
    if (outputSink()) {
        outputSink()(OutputKind::Print, layout);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw DeskError(QStringLiteral("Es ist kein Drucker eingerichtet."));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    setPaper(printer, layout.page);
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw unreachable(info.printerName());
    render(printer, painter, layout, QDateTime::currentDateTime());
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw unreachable(info.printerName());
}

void preview(const Layout& layout)
{
    if (outputSink()) {
        outputSink()(OutputKind::Preview, layout);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    setPaper(printer, layout.page);
    const QDateTime moment = QDateTime::currentDateTime();
    QPrintPreviewDialog dialog(&printer);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        QPainter painter(target);
        render(*target, painter, layout, moment);
    });
    dialog.setWindowState(Qt::WindowNoState);
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->setZoomMode(QPrintPreviewWidget::FitInView);
    dialog.exec();
}

} // namespace platform::report
