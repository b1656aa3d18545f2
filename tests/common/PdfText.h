// Report output read back from PDF: the words with their boxes through
// pdftotext -bbox, the pages as pictures through pdftoppm, all in
// millimetres on the page.
#pragma once

#include "platform/report/Layout.h"
#include "platform/report/Output.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace pdftext {

inline constexpr double ptToMm = 25.4 / 72;

// The moment that date-time fields show unless a test gives another.
inline const QDateTime printMoment(QDate(2018, 9, 17), QTime(14, 5, 9));

struct Word {
    int page = 0;
    QString text;
    QRectF mm;   // on the page
};

struct PdfText {
    QList<QSizeF> pages;   // mm
    QList<Word> words;     // in reading order, page by page

    QList<Word> find(const QString& text) const
    {
        QList<Word> found;
        for (const Word& word : words) {
            if (word.text == text)
                found << word;
        }
        return found;
    }

    Word only(const QString& text) const
    {
        const QList<Word> found = find(text);
        if (found.size() != 1)
            qWarning() << "expected one" << text << "found" << found.size();
        return found.value(0);
    }
};

// The words whose tops lie within `tolerance` mm of `top`, in reading order:
// one printed line, left to right.
inline QList<Word> wordsAt(const PdfText& text, double top, double tolerance = 0.5)
{
    QList<Word> found;
    for (const Word& word : text.words) {
        if (std::abs(word.mm.top() - top) < tolerance)
            found << word;
    }
    return found;
}

inline QStringList textsOf(const QList<Word>& words)
{
    QStringList texts;
    for (const Word& word : words)
        texts << word.text;
    return texts;
}

inline QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << "failed:" << process.readAllStandardError();
    return process.readAllStandardOutput();
}

inline double attributeMm(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toDouble() * ptToMm;
}

inline PdfText readPdf(const QString& pdfPath)
{
    PdfText result;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            result.pages << QSizeF(attributeMm(xml, "width"), attributeMm(xml, "height"));
        } else if (xml.name() == QLatin1String("word")) {
            const QPointF topLeft(attributeMm(xml, "xMin"), attributeMm(xml, "yMin"));
            const QPointF bottomRight(attributeMm(xml, "xMax"), attributeMm(xml, "yMax"));
            result.words << Word{int(result.pages.size()) - 1, xml.readElementText(),
                                 QRectF(topLeft, bottomRight)};
        }
    }
    return result;
}

// A layout rendered to a PDF file in a directory of its own.
class Rendered {
public:
    explicit Rendered(const platform::report::Layout& layout, const QDateTime& at = printMoment)
    {
        platform::report::renderToPdf(layout, pdfPath(), at);
    }
    QString pdfPath() const { return m_dir.filePath(QStringLiteral("report.pdf")); }
    PdfText text() const { return readPdf(pdfPath()); }

    // The first page at 150 dpi, in colour.
    QImage raster() const
    {
        const QString stem = m_dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                         QStringLiteral("-singlefile"), pdfPath(), stem});
        return QImage(stem + QStringLiteral(".png"));
    }

private:
    QTemporaryDir m_dir;
};

// The pixel of a 150 dpi page at a point given in mm.
inline QColor pixelAt(const QImage& page, QPointF mm)
{
    const double pxPerMm = 150 / 25.4;
    return page.pixelColor((mm * pxPerMm).toPoint());
}

// Dark pixels within a rectangle given in mm on a 150 dpi page.
inline int darkPixels(const QImage& page, const QRectF& mm)
{
    const double pxPerMm = 150 / 25.4;
    const QRect area = QRectF(mm.topLeft() * pxPerMm, mm.size() * pxPerMm).toAlignedRect().intersected(page.rect());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    return dark;
}

} // namespace pdftext
