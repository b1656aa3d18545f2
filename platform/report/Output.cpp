#include "platform/report/Output.h"

#include "platform/DeskError.h"
#include "platform/report/Composition.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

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

void paintPiece(QPainter& painter, const Piece& piece, const PageMapping& mapping)
{
    const QRectF target = mapping.toDevice(piece.rect);
    switch (piece.kind) {
    case Piece::Kind::Fill:
        painter.fillRect(target, Qt::white);
        return;
    case Piece::Kind::Picture:
        painter.drawImage(target, piece.picture);
        return;
    case Piece::Kind::Text:
        painter.save();
        if (piece.clip)
            painter.setClipRect(mapping.toDevice(*piece.clip), Qt::IntersectClip);
        painter.setFont(piece.font);
        painter.setPen(Qt::black);
        painter.drawText(target, qtAlignment(piece.alignment) | Qt::AlignTop | Qt::TextDontClip,
                         piece.text);
        painter.restore();
        return;
    }
}

// Whether a piece reaches into the part of the band between start and end;
// a piece that only touches it belongs to the neighbouring page.
bool showsOn(const Piece& piece, double start, double end)
{
    return piece.rect.top() < end - epsilon && piece.rect.bottom() > start + epsilon;
}

// The one rendering routine: the band page by page, each item in print order.
void render(QPagedPaintDevice& device, QPainter& painter, const Layout& layout, const QDateTime& moment)
{
    const Composition composition = compose(layout, device, moment);
    const Page& page = layout.page;
    const std::vector<double> starts =
        pageStarts(composition, page.length - page.topMargin - page.bottomMargin);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t k = 0; k < starts.size(); ++k) {
        if (k > 0)
            device.newPage();
        const double end = k + 1 < starts.size() ? starts[k + 1] : composition.bandHeight;
        const QRectF slice(0, starts[k], composition.bandWidth, end - starts[k]);
        const PageMapping mapping(device, page, starts[k]);
        painter.setClipRect(mapping.toDevice(slice));
        painter.fillRect(mapping.toDevice(slice), Qt::white);
        for (const Piece& piece : composition.pieces) {
            if (showsOn(piece, starts[k], end))
                paintPiece(painter, piece, mapping);
        }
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
