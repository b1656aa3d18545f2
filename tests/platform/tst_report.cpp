// The report engine, checked on what it puts on paper: PDF output read back
// with pdftotext -bbox (word boxes) and pdftoppm (pixels).
#include "platform/Bitmap.h"
#include "platform/DeskError.h"
#include "platform/SystemLocale.h"
#include "platform/report/Layout.h"
#include "platform/report/Output.h"

#include "PdfText.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

using namespace platform;
using namespace platform::report;
using namespace pdftext;

// Lets Align values sit in QTest data columns.
Q_DECLARE_METATYPE(platform::report::Align)

namespace {

// Positions read back from pdftotext word boxes are compared within this slack.
constexpr double tolerance = 0.5;   // mm

const QString closingText = QStringLiteral("Vielen Dank für Ihren Einkauf. Dieser erfolgte mit TolvaPay.");

Font boldFont(double size) { return Font{.pointSize = size, .bold = true}; }

QImage solidPicture(QColor colour)
{
    QImage picture(355, 70, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Shaped like the 80 mm customer receipt, with a footer label below the
// closing text to show what a growing label pushes down.
Layout sampleReceipt()
{
    // The band starts at (leftMargin, topMargin) = (5, 3) on the page, so a page position is the
    // item's band position plus these. For example, the Datum label at x 2.65, top 42.86 lands at
    // 7.65, 45.86.
    Layout layout;
    layout.page = {.width = 79.9, .length = 170.13, .topMargin = 3, .bottomMargin = 10,
                   .leftMargin = 5, .rightMargin = 5};
    // The band's 69.85 mm fit in the 79.9 mm page less the 5 + 5 mm margins, which leave 69.9 mm.
    layout.band = {.width = 69.85, .height = 101.07};
    // The closing label starts at band top 75.94 with a design height of 19.84, so it ends at
    // 95.78, above the footer label at 97.0. On the page the footer is at 3 + 97.0 = 100 mm until
    // the closing text grows.
    layout.items = {
        Image{.name = "QRIMGLogo", .box = {6.88, 4.23, 60.85, 13.23},
              .picture = solidPicture(QColor(0xFF, 0x80, 0x21))},
        Memo{.name = "qrmemAnschrift", .box = {2.91, 18.52, 65.09, 22.75}, .alignment = Align::Centre,
             .lines = {"Hofladen", "Marktplatz 1", "12345 Musterstadt", "TID: 4711"}},
        Label{.name = "QRlblDatum", .x = 2.65, .top = 42.86, .font = boldFont(10), .caption = "Datum"},
        DateTimeField{.name = "QRSysData1", .x = 67.73, .top = 42.86, .alignment = Align::Right},
        Label{.name = "QRlblMitgliedsnummer", .x = 2.38, .top = 48.95, .font = boldFont(10),
              .caption = "Mitgliedsnummer"},
        Label{.name = "QRlblMitgliedsnummer1", .x = 67.73, .top = 48.95, .alignment = Align::Right,
              .caption = "815"},
        Label{.name = "QRlblBetrag", .x = 2.38, .top = 65.09, .font = boldFont(10), .caption = "Betrag"},
        Label{.name = "QRlblBetrag1", .x = 67.73, .top = 65.09, .alignment = Align::Right,
              .font = boldFont(10), .caption = "12,50 EUR"},
        Label{.name = "QRlblBonText", .x = 2.38, .top = 75.94, .width = 65.35, .height = 19.84,
              .alignment = Align::Centre, .font = Font{.bold = true, .italic = true},
              .caption = closingText, .sizing = LabelSizing::WrapGrow},
        Label{.name = "QRlblFuss", .x = 2.38, .top = 97.0, .caption = "Fusszeile"},
    };
    return layout;
}

// The 58 mm receipt: the 80 mm one with a list of changed values.
Layout sampleReceipt58()
{
    // The lookups below return references, so each edit changes the copy's items in place.
    Layout layout = sampleReceipt();
    layout.page.width = 57.9;
    layout.page.leftMargin = 0;
    // 57.9 mm less 0 + 10 mm of margins leaves 47.9 mm for the 47.89 mm band.
    layout.page.rightMargin = 10;
    layout.band.width = 47.89;
    layout.font.pointSize = 8;
    layout.image("QRIMGLogo").box = {6.88, 4.23, 39.95, 15.08};
    layout.memo("qrmemAnschrift").box = {2.38, 18.52, 42.33, 22.75};
    layout.label("QRlblDatum").x = 2.38;
    layout.label("QRlblDatum").font = boldFont(8);
    // With no left margin, the right-aligned items also end at 44.71 mm on the page.
    layout.dateTimeField("QRSysData1").x = 44.71;
    layout.label("QRlblMitgliedsnummer").caption = "Mitgliedsnr.";
    layout.label("QRlblMitgliedsnummer").font = boldFont(8);
    layout.label("QRlblMitgliedsnummer1").x = 44.71;
    layout.label("QRlblBetrag").font = boldFont(8);
    layout.label("QRlblBetrag1").x = 44.71;
    layout.label("QRlblBetrag1").font = boldFont(8);
    Label& closing = layout.label("QRlblBonText");
    closing.width = 42.07;
    closing.height = 15.61;
    // The closing label's font was set in sampleReceipt, so it can be reached through -> here.
    closing.font->pointSize = 8;
    return layout;
}

// Expects words in reading order and compares each word only with the last top kept. For example,
// tops 78.9, 79.1 and 83.0 give {78.9, 83.0}, since 79.1 lies within the tolerance of 78.9.
QList<double> distinctTops(const QList<Word>& words)
{
    QList<double> tops;
    for (const Word& word : words) {
        if (tops.isEmpty() || std::abs(tops.last() - word.mm.top()) > tolerance)
            tops << word.mm.top();
    }
    return tops;
}

// The upper bound has one tolerance of slack. The lower bound has none and is exclusive, so a word
// starting exactly at bottom, such as the footer used as that bound, is left out.
QList<Word> wordsBetween(const PdfText& text, double top, double bottom)
{
    QList<Word> found;
    for (const Word& word : text.words) {
        if (word.mm.top() >= top - tolerance && word.mm.top() < bottom)
            found << word;
    }
    return found;
}

// A bitmap's headers alone (54 bytes): an uncompressed bitmap of the given
// width, height and depth, without its pixels.
QByteArray bitmapHeaders(qint32 width, qint32 height, quint16 bitsPerPixel)
{
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Both the file size and
    // the pixel offset point to the end of them, so the file claims no pixel bytes, and the zero
    // fields leave compression at none.
    QByteArray file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(54, file.data() + 2);    // file size
    qToLittleEndian<quint32>(54, file.data() + 10);   // pixel offset
    qToLittleEndian<quint32>(40, file.data() + 14);   // info header size
    qToLittleEndian<qint32>(width, file.data() + 18);
    qToLittleEndian<qint32>(height, file.data() + 22);
    qToLittleEndian<quint16>(1, file.data() + 26);    // planes
    qToLittleEndian<quint16>(bitsPerPixel, file.data() + 28);
    return file;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void itemPositions_data();
    void itemPositions();
    void memoLinesFollowEachOther();
    void wrappingLabelGrows_data();
    void wrappingLabelGrows();
    void longMemoSpreadsOverPages();
    void textLandsWhereQPainterAlignsIt_data();
    void textLandsWhereQPainterAlignsIt();
    void pageSize_data();
    void pageSize();
    void momentText_data();
    void momentText();
    void dateTimeFieldAtMidnight();
    void paintOrder_data();
    void paintOrder();
    void memoWhiteBehindItsLinesOnly();
    void fixedMemoCutsAtItsLowerEdge();
    void loadFromBmp_data();
    void loadFromBmp();
    void endlessBmpIsRefused();
    void lookupByName();
    void sinkReceivesOutput();
    void printWithoutPrinterRaises();
    void previewIsModalAndFitsThePage();
};

void TestReport::initTestCase()
{
    // The German forms expected below, such as 17.09.2018 for the date-time field, assume this
    // locale for every test.
    SystemLocale::setCurrent(SystemLocale::german());
}

void TestReport::itemPositions_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("word");
    QTest::addColumn<Align>("edge");
    QTest::addColumn<double>("x");     // mm from the page's left edge
    QTest::addColumn<double>("top");   // mm from the page's top edge

    // 80 mm: the band starts 5 mm from the left and 3 mm from the top.
    QTest::newRow("80 left label") << false << "Datum" << Align::Left << 7.65 << 45.86;
    QTest::newRow("80 left label 2") << false << "Mitgliedsnummer" << Align::Left << 7.38 << 51.95;
    QTest::newRow("80 right label") << false << "815" << Align::Right << 72.73 << 51.95;
    QTest::newRow("80 right bold label") << false << "EUR" << Align::Right << 72.73 << 68.09;
    QTest::newRow("80 date-time field") << false << "14:05:09" << Align::Right << 72.73 << 45.86;
    // 5 + 2.91 + 65.09 / 2 = 40.455 mm, the centre of the memo's box on the page.
    QTest::newRow("80 centred memo line") << false << "Hofladen" << Align::Centre << 5 + 2.91 + 65.09 / 2
                                          << 21.52;
    // 58 mm: no left margin, the value column ends at 44.71 mm.
    QTest::newRow("58 left label") << true << "Datum" << Align::Left << 2.38 << 45.86;
    QTest::newRow("58 changed caption") << true << "Mitgliedsnr." << Align::Left << 2.38 << 51.95;
    QTest::newRow("58 right label") << true << "815" << Align::Right << 44.71 << 51.95;
    QTest::newRow("58 right bold label") << true << "EUR" << Align::Right << 44.71 << 68.09;
    QTest::newRow("58 date-time field") << true << "14:05:09" << Align::Right << 44.71 << 45.86;
    QTest::newRow("58 centred memo line") << true << "Hofladen" << Align::Centre << 2.38 + 42.33 / 2
                                          << 21.52;
}

void TestReport::itemPositions()
{
    QFETCH(bool, narrow);
    QFETCH(QString, word);
    QFETCH(Align, edge);
    QFETCH(double, x);
    QFETCH(double, top);

    const PdfText text = Rendered(narrow ? sampleReceipt58() : sampleReceipt()).text();
    const QList<Word> found = text.find(word);
    // Exactly one match, so the word is neither missing nor printed twice.
    QCOMPARE(found.size(), 1);
    const QRectF box = found.first().mm;
    // The edge that the alignment fixes: the left edge, the right edge or the centre of the word's
    // box.
    const double shownX = edge == Align::Left ? box.left() : edge == Align::Right ? box.right() : box.center().x();
    QVERIFY2(std::abs(shownX - x) < tolerance, qPrintable(QString("x %1, expected %2").arg(shownX).arg(x)));
    QVERIFY2(std::abs(box.top() - top) < tolerance, qPrintable(QString("top %1, expected %2").arg(box.top()).arg(top)));
}

void TestReport::memoLinesFollowEachOther()
{
    const PdfText text = Rendered(sampleReceipt()).text();
    const QList<double> tops = {text.only("Hofladen").mm.top(), text.only("Marktplatz").mm.top(),
                                text.only("Musterstadt").mm.top(), text.only("4711").mm.top()};
    QVERIFY(std::abs(tops[0] - 21.52) < tolerance);
    // Pitch is taken from the first two lines, and each later step must match it within 0.05 mm.
    const double pitch = tops[1] - tops[0];
    // 10 pt Arial: a line is about 4 mm.
    QVERIFY2(pitch > 3.5 && pitch < 4.5, qPrintable(QString::number(pitch)));
    for (int i = 2; i < tops.size(); ++i)
        QVERIFY(std::abs(tops[i] - tops[i - 1] - pitch) < 0.05);
    // Each line is centred on its own.
    const double centre = 5 + 2.91 + 65.09 / 2;
    // The postcode line is two words, so their boxes are united before its centre is taken.
    const QRectF postcodeLine = text.only("12345").mm.united(text.only("Musterstadt").mm);
    QVERIFY(std::abs(postcodeLine.center().x() - centre) < tolerance);
}

void TestReport::wrappingLabelGrows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");   // the lines shown; empty: wrapped, not predicted

    QTest::newRow("one line keeps the design height") << "Danke." << QStringList{"Danke."};
    // No words at all: no tops, no growth, and the footer stays at 100 mm.
    QTest::newRow("empty caption keeps the design height") << "" << QStringList{};
    QTest::newRow("line breaks are honoured") << "Zeile eins\r\nZeile zwei\r\n"
                                              << QStringList{"Zeile eins", "Zeile zwei"};
    // The empty line holds no word, so it does not appear among the tops the test counts.
    QTest::newRow("lone line feeds too") << "eins\nzwei\n\ndrei" << QStringList{"eins", "zwei", "drei"};
    QTest::newRow("design text wraps at blanks") << closingText << QStringList{};
    QTest::newRow("long text grows downward") << (closingText + " ").repeated(5).trimmed() << QStringList{};
}

void TestReport::wrappingLabelGrows()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);

    Layout layout = sampleReceipt();
    layout.label("QRlblBonText").caption = caption;
    const PdfText text = Rendered(layout).text();

    // The closing text's box: 7.38 to 72.73 mm across, from 78.94 mm down.
    const double left = 7.38, right = 72.73, top = 78.94, designHeight = 19.84;
    const Word footer = text.only("Fusszeile");
    // Everything from the closing text's top down to the footer, the footer itself excluded.
    const QList<Word> words = wordsBetween(text, top, footer.mm.top());
    QStringList shown;
    for (const Word& word : words) {
        shown << word.text;
        QVERIFY(word.mm.left() >= left - tolerance && word.mm.right() <= right + tolerance);
    }
    // simplified() turns the line breaks into blanks. This requires every word exactly once, in
    // order, and nothing else in that span.
    QCOMPARE(shown, caption.simplified().split(' ', Qt::SkipEmptyParts));

    const QList<double> tops = distinctTops(words);
    if (!lines.isEmpty())
        QCOMPARE(tops.size(), lines.size());
    // The first line starts at the box's top.
    QVERIFY(tops.isEmpty() || std::abs(tops.first() - top) < tolerance);

    // Every line is centred in the box.
    for (double lineTop : tops) {
        QRectF line;
        for (const Word& word : words) {
            // Builds the line's box from the words within the tolerance of its top.
            if (std::abs(word.mm.top() - lineTop) < tolerance)
                line = line.isNull() ? word.mm : line.united(word.mm);
        }
        QVERIFY(std::abs(line.center().x() - (left + right) / 2) < tolerance);
    }

    // The footer moves down by what the text needs beyond the design height,
    // and never up.
    const double pitch = tops.size() > 1 ? tops[1] - tops[0] : 0;
    // One line or none gives no pitch and so no growth. For example, six lines at a pitch of 4 mm
    // need 24 mm, 4.16 mm beyond 19.84, so the footer is expected at 104.16 mm.
    const double growth = std::max(0.0, tops.size() * pitch - designHeight);
    QVERIFY2(std::abs(footer.mm.top() - (3 + 97.0 + growth)) < tolerance,
             qPrintable(QString("footer at %1, growth %2").arg(footer.mm.top()).arg(growth)));
    // Five copies of the closing text must grow the label by more than 5 mm.
    if (caption.size() > closingText.size())
        QVERIFY(growth > 5);
}

void TestReport::longMemoSpreadsOverPages()
{
    Layout layout = sampleReceipt();
    // Two stretching memos at the same band top, overlapping across, with the right one
    // right-aligned.
    Memo left{.name = "links", .box = {0.3, 61.4, 42.6, 4.5}, .sizing = MemoSizing::Stretch};
    Memo right{.name = "rechts", .box = {24.6, 61.4, 45.2, 4.5}, .alignment = Align::Right,
               .sizing = MemoSizing::Stretch};
    for (int i = 1; i <= 200; ++i) {
        // Zero-padded to three digits, L001 to L200, so each is four characters long, which the
        // filters below rely on.
        left.lines << QString("L%1").arg(i, 3, 10, QLatin1Char('0'));
        right.lines << QString("R%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    layout.items.push_back(left);
    layout.items.push_back(right);
    // Lies below the memos' 61.4 + 4.5 = 65.9 mm design bottom, so it has to move once they
    // stretch.
    layout.items.push_back(Label{.name = "QRlblSumme", .x = 2.38, .top = 67.0, .caption = "Summe"});

    const PdfText text = Rendered(layout).text();
    QVERIFY(text.pages.size() > 3);

    QList<Word> leftWords, rightWords;
    // Every word must stay inside the printable area, from 3 mm down to 170.13 - 10 = 160.13 mm.
    for (const Word& word : text.words) {
        if (word.text.startsWith('L') && word.text.size() == 4)
            leftWords << word;
        if (word.text.startsWith('R') && word.text.size() == 4)
            rightWords << word;
        // Nothing prints into the bottom margin.
        QVERIFY2(word.mm.top() >= 3 - tolerance && word.mm.bottom() <= 170.13 - 10 + tolerance, qPrintable(word.text));
    }
    QCOMPARE(leftWords.size(), 200);
    QCOMPARE(rightWords.size(), 200);
    // Index i pairs with the i-th line only if text.words keeps reading order across pages.
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(leftWords[i].text, QString("L%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(rightWords[i].text, QString("R%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // The two columns stay side by side across page breaks.
        QCOMPARE(rightWords[i].page, leftWords[i].page);
        QVERIFY(std::abs(rightWords[i].mm.top() - leftWords[i].mm.top()) < 0.05);
        // The right column ends at 5 + 24.6 + 45.2 = 74.8 mm on the page.
        QVERIFY(std::abs(rightWords[i].mm.right() - (5 + 24.6 + 45.2)) < tolerance);
    }
    // Pages go on at the top margin.
    for (int i = 1; i < 200; ++i) {
        if (leftWords[i].page != leftWords[i - 1].page)
            QVERIFY(std::abs(leftWords[i].mm.top() - 3) < tolerance);
    }
    // What lay below the memos comes after their last line.
    const Word summe = text.only("Summe");
    QCOMPARE(summe.page, leftWords.last().page);
    // Summe follows the last memo line on the same page instead of keeping its design position.
    QVERIFY(summe.mm.top() > leftWords.last().mm.bottom() - tolerance);
}

void TestReport::textLandsWhereQPainterAlignsIt_data()
{
    QTest::addColumn<Align>("alignment");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");

    QTest::newRow("left") << Align::Left << 10.0 << false;
    QTest::newRow("right") << Align::Right << 10.0 << false;
    QTest::newRow("centre") << Align::Centre << 10.0 << false;
    QTest::newRow("right, 7 pt") << Align::Right << 7.0 << false;
    QTest::newRow("centre, 8 pt bold") << Align::Centre << 8.0 << true;
}

// A text line lands where QPainter's own aligned text puts it in the same
// box, to the last digit that the PDF file holds.
void TestReport::textLandsWhereQPainterAlignsIt()
{
    QFETCH(Align, alignment);
    QFETCH(double, points);
    QFETCH(bool, bold);

    const QStringList lines{"#T-1001 * 100200", "17-09-2018 14:05:09", "12,50 EUR", "Summe: 1234,50 EUR",
                            "Ärger über Öl", "Straße 7"};
    const Font font{.pointSize = points, .bold = bold};
    const Page page{.width = 80, .length = 100, .topMargin = 3.3, .leftMargin = 5.1};
    const Box box{24.6, 17.3, 45.2, 4.5};
    Layout layout;
    layout.page = page;
    layout.band = {.width = 69.8, .height = 80};
    // The engine's memo and the QPainter loop below stack the same lines in the same box; their
    // words must come out identical.
    layout.items = {Memo{.name = "column", .box = box, .alignment = alignment, .font = font, .lines = lines,
                         .sizing = MemoSizing::Stretch, .background = MemoBackground::Lines}};
    const PdfText engine = Rendered(layout).text();

    // The same lines, one below the other in the same boxes, by QPainter.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("qpainter.pdf");
    {
        QPdfWriter writer(pdf);
        // At 1200 dots per inch a millimetre is 1200 / 25.4, about 47.24 device units.
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(page.width, page.length), QPageSize::Millimeter, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QFont qfont(font.family);
        qfont.setPointSizeF(points);
        qfont.setBold(bold);
        // Without hinting, glyph advances are not snapped to device pixels, so word edges can be
        // compared exactly.
        qfont.setHintingPreference(QFont::PreferNoHinting);
        QPainter painter(&writer);
        painter.setFont(qfont);
        const double pxPerMm = 1200 / 25.4;
        // Line height is measured in device units at the writer's resolution, then turned into
        // millimetres.
        const double lineHeight = QFontMetricsF(qfont, &writer).height() * (25.4 / 1200);
        // TextDontClip lets a line wider than the box still draw, spilling past it as aligned.
        const int flags = (alignment == Align::Left    ? Qt::AlignLeft
                           : alignment == Align::Right ? Qt::AlignRight
                                                       : Qt::AlignHCenter)
                          | Qt::AlignTop | Qt::TextDontClip;
        for (int i = 0; i < lines.size(); ++i) {
            // Line i starts i line heights below the box top; the engine's memo has to match this
            // stacking.
            const double top = box.top + i * lineHeight;
            painter.drawText(QRectF((page.leftMargin + box.left) * pxPerMm, (page.topMargin + top) * pxPerMm,
                                    box.width * pxPerMm, lineHeight * pxPerMm),
                             flags, lines[i]);
        }
    }
    const PdfText qpainter = readPdf(pdf);

    // Same word count first, so that the indexes below pair the same words.
    QCOMPARE(engine.words.size(), qpainter.words.size());
    for (int i = 0; i < engine.words.size(); ++i) {
        QCOMPARE(engine.words[i].text, qpainter.words[i].text);
        QCOMPARE(engine.words[i].mm.left(), qpainter.words[i].mm.left());
        QCOMPARE(engine.words[i].mm.top(), qpainter.words[i].mm.top());
        QCOMPARE(engine.words[i].mm.right(), qpainter.words[i].mm.right());
    }
}

void TestReport::pageSize_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<double>("pageWidth");   // 0: as designed
    QTest::addColumn<double>("expected");

    QTest::newRow("80 mm as designed") << false << 0.0 << 79.9;
    QTest::newRow("58 mm as designed") << true << 0.0 << 57.9;
    QTest::newRow("80 mm layout set to 58") << false << 58.0 << 58.0;
    QTest::newRow("58 mm layout set to 80") << true << 80.0 << 80.0;
    QTest::newRow("80 mm layout set to 80") << false << 80.0 << 80.0;
}

void TestReport::pageSize()
{
    QFETCH(bool, narrow);
    QFETCH(double, pageWidth);
    QFETCH(double, expected);

    Layout layout = narrow ? sampleReceipt58() : sampleReceipt();
    if (pageWidth > 0)
        layout.page.width = pageWidth;
    const PdfText text = Rendered(layout).text();
    // One page in every row, whatever the width.
    QCOMPARE(text.pages.size(), 1);
    // PDF page sizes are whole points: within half a point (0.18 mm).
    QVERIFY(std::abs(text.pages.first().width() - expected) < 0.18);
    QVERIFY(std::abs(text.pages.first().height() - 170.13) < 0.18);
}

void TestReport::momentText_data()
{
    QTest::addColumn<bool>("us");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("expected");

    const QDate day(2018, 9, 17);
    QTest::newRow("afternoon") << false << QDateTime(day, QTime(14, 5, 9)) << "17.09.2018 14:05:09";
    // Exactly midnight drops the time.
    QTest::newRow("midnight") << false << QDateTime(day, QTime(0, 0)) << "17.09.2018";
    // One millisecond past midnight keeps the time, although it prints as 00:00:00, so only an
    // exact midnight omits it.
    QTest::newRow("one millisecond past midnight") << false << QDateTime(day, QTime(0, 0, 0, 1))
                                                   << "17.09.2018 00:00:00";
    QTest::newRow("one second past midnight") << false << QDateTime(day, QTime(0, 0, 1))
                                              << "17.09.2018 00:00:01";
    QTest::newRow("last second of the day") << false << QDateTime(day, QTime(23, 59, 59))
                                            << "17.09.2018 23:59:59";
    // US form: month first, no leading zeros, 12-hour clock.
    QTest::newRow("us afternoon") << true << QDateTime(day, QTime(14, 5, 9)) << "9/17/2018 2:05:09 PM";
    QTest::newRow("us midnight") << true << QDateTime(day, QTime(0, 0)) << "9/17/2018";
}

void TestReport::momentText()
{
    QFETCH(bool, us);
    QFETCH(QDateTime, at);
    QFETCH(QString, expected);
    // The locale is passed in, so these rows do not depend on the one set in initTestCase.
    QCOMPARE(report::momentText(at, us ? SystemLocale::us() : SystemLocale::german()), expected);
}

void TestReport::dateTimeFieldAtMidnight()
{
    // Without the time, the date itself ends at the field's right edge.
    const PdfText text = Rendered(sampleReceipt(), QDateTime(QDate(2018, 9, 17), QTime(0, 0))).text();
    const Word date = text.only("17.09.2018");
    // The date's right edge lies at the field's 72.73 mm.
    QVERIFY(std::abs(date.mm.right() - 72.73) < tolerance);
    QVERIFY(text.find("00:00:00").isEmpty());
}

void TestReport::paintOrder_data()
{
    QTest::addColumn<bool>("coverLast");

    QTest::newRow("a later box covers an earlier text") << true;
    QTest::newRow("a later text shows over an earlier box") << false;
}

void TestReport::paintOrder()
{
    QFETCH(bool, coverLast);

    // A row of dark letters, and an empty memo over its right half.
    Layout layout = sampleReceipt();
    // Only the page and band settings remain; items are added below in an order chosen per row.
    layout.items.clear();
    const Label letters{.name = "letters", .x = 0, .top = 10, .font = Font{.pointSize = 20, .bold = true},
                        .caption = "MMMMMMMMMM"};
    // The empty memo spans band x 30 to 69 and y 5 to 25, over the right part of the letters.
    const Memo cover{.name = "cover", .box = {30, 5, 39, 20}};
    // Items paint in list order, so whichever is pushed second ends up on top.
    layout.items.push_back(coverLast ? Item(letters) : Item(cover));
    layout.items.push_back(coverLast ? Item(cover) : Item(letters));
    layout.items.push_back(Image{.name = "picture", .box = {10, 40, 40, 10}, .picture = solidPicture(Qt::black)});

    const QImage page = Rendered(layout).raster();
    QVERIFY(!page.isNull());
    const double left = 5, top = 3;   // the band's corner on the page
    // Left of the cover, band x 1 to 28 mm: the letters show in both rows.
    QVERIFY(darkPixels(page, QRectF(left + 1, top + 10, 27, 6)) > 100);
    // Inside the cover, band x 31 to 68 mm.
    const int covered = darkPixels(page, QRectF(left + 31, top + 10, 37, 6));
    if (coverLast)
        QCOMPARE(covered, 0);
    else
        QVERIFY(covered > 100);

    // The picture fills its box, stretched, and nothing beside it.
    const QRectF picture(left + 10, top + 40, 40, 10);
    // Half a millimetre in from each edge, to skip pixels that the edge may share with the white
    // around it.
    const QRectF inner = picture.adjusted(0.5, 0.5, -0.5, -0.5);
    // The count below assumes 150 dots per inch. 39 mm give int(230.3) = 230 columns and 9 mm give
    // int(53.1) = 53 rows, so at least 12190 dark pixels.
    const double pxPerMm = 150 / 25.4;
    QVERIFY(darkPixels(page, inner) >= int(inner.width() * pxPerMm) * int(inner.height() * pxPerMm));
    // Strips just below the picture (band y 51 to 54) and right of it (x 51 to 61), whose box ends
    // at 50 both ways.
    QCOMPARE(darkPixels(page, QRectF(left + 10, top + 51, 40, 3)), 0);
    QCOMPARE(darkPixels(page, QRectF(left + 51, top + 40, 10, 10)), 0);
}

void TestReport::memoWhiteBehindItsLinesOnly()
{
    // A row of dark letters, and over it a memo whose one right-aligned line
    // of blanks ends at the memo's right edge.
    Layout layout = sampleReceipt();
    layout.items = {
        Label{.name = "letters", .x = 0, .top = 10, .font = Font{.pointSize = 20, .bold = true},
              .caption = "MMMMMMMMMM"},
        Memo{.name = "column", .box = {20, 10, 49, 8}, .alignment = Align::Right,
             .font = Font{.pointSize = 20}, .lines = {QString(10, QLatin1Char(' '))},
             .background = MemoBackground::Lines},
    };

    const QImage page = Rendered(layout).raster();
    QVERIFY(!page.isNull());
    const double left = 5, top = 3;   // the band's corner on the page
    // Ten blanks of Arial 20 pt are 19.6 mm wide: they begin at 49.4 mm, and
    // the letters reach to 58.8 mm. Beside the line, inside the memo's box,
    // the letters show; behind the blanks they are covered.
    QVERIFY(darkPixels(page, QRectF(left + 21, top + 10, 27, 6)) > 100);
    QCOMPARE(darkPixels(page, QRectF(left + 50, top + 10, 8, 6)), 0);
}

void TestReport::fixedMemoCutsAtItsLowerEdge()
{
    Layout layout = sampleReceipt();
    // The address memo keeps its fixed design height of 22.75 mm.
    Memo& address = layout.memo("qrmemAnschrift");
    address.lines.clear();
    for (int i = 1; i <= 12; ++i)
        address.lines << QString("Zeile%1").arg(i);
    // Wider than the box; it comes after the cut anyway.
    address.lines << "Eine sehr lange Anschriftzeile, die nicht in eine Zeile der Box passt";
    // Empties the Datum label so that none of its text reaches the strip checked below the box.
    layout.label("QRlblDatum").caption.clear();

    const Rendered rendered(layout);
    const PdfText text = rendered.text();
    // 22.75 mm hold five lines and part of the sixth; the rest never prints.
    QCOMPARE(text.find("Zeile1").size(), 1);
    QCOMPARE(text.find("Zeile5").size(), 1);
    for (int i = 7; i <= 12; ++i)
        QVERIFY(text.find(QString("Zeile%1").arg(i)).isEmpty());
    QVERIFY(text.find("Anschriftzeile,").isEmpty());

    // Nothing shows between the box's lower edge and the next item.
    const QImage page = rendered.raster();
    // The memo's lower edge on the page: 3 + 18.52 + 22.75 = 44.27 mm.
    const double boxBottom = 3 + 18.52 + 22.75;
    // Ink in the box's last 10 mm shows the lines print up to the edge.
    QVERIFY(darkPixels(page, QRectF(5 + 2.91, boxBottom - 10, 65, 10)) > 0);
    // A 1.3 mm strip right below the edge must be blank, so the cut sixth line leaves no ink past
    // it.
    QCOMPARE(darkPixels(page, QRectF(5, boxBottom + 0.1, 69, 1.3)), 0);

    // A fixed box does not push what lies below it.
    QVERIFY(std::abs(text.only("Mitgliedsnummer").mm.top() - 51.95) < tolerance);
}

void TestReport::loadFromBmp_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no such file
    QTest::addColumn<qint64>("fileSize");      // 0: the content's; larger: zeros follow
    QTest::addColumn<bool>("loads");

    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    // Scaled to 40 x 8 before saving; the loading rows expect that size back.
    solidPicture(Qt::blue).scaled(40, 8).save(&bmpBuffer, "BMP");
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    solidPicture(Qt::blue).scaled(40, 8).save(&pngBuffer, "PNG");
    QByteArray brokenHeader = bmp;
    brokenHeader[14] = char(0xFF);   // size of the info header
    brokenHeader[15] = char(0xFF);

    QTest::newRow("a bitmap") << bmp << qint64(0) << true;
    QTest::newRow("no such file") << QByteArray() << qint64(0) << false;
    QTest::newRow("a PNG named .bmp") << png << qint64(0) << false;
    QTest::newRow("text") << QByteArray("Kein Bild\r\n") << qint64(0) << false;
    QTest::newRow("only the file header") << bmp.left(14) << qint64(0) << false;
    QTest::newRow("cut in the pixels") << bmp.left(bmp.size() / 2) << qint64(0) << false;
    QTest::newRow("broken info header") << brokenHeader << qint64(0) << false;
    // Headers only, with dimensions far beyond what any file of pixel bytes could hold; they must
    // be refused.
    QTest::newRow("2^31 - 1 square at 32 bits, no pixels") << bitmapHeaders(0x7FFFFFFF, 0x7FFFFFFF, 32) << qint64(0)
                                                          << false;
    QTest::newRow("-2^31 rows at 65535 bits") << bitmapHeaders(-0x7FFFFFFF - 1, -0x7FFFFFFF - 1, 0xFFFF) << qint64(0)
                                              << false;
    // The bound itself is allowed: a file of exactly maxBitmapFileBytes loads, and one byte more
    // is refused.
    QTest::newRow("a bitmap, file at the size bound") << bmp << qint64(maxBitmapFileBytes) << true;
    QTest::newRow("a bitmap, file over the size bound") << bmp << qint64(maxBitmapFileBytes + 1) << false;
}

void TestReport::loadFromBmp()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, fileSize);
    QFETCH(bool, loads);

    QTemporaryDir dir;
    const QString path = dir.filePath("logo.bmp");
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        if (fileSize > 0)
            QVERIFY(file.resize(fileSize));   // a hole of zeros, as long as it reads
    }
    Layout layout = sampleReceipt();
    Image& logo = layout.image("QRIMGLogo");
    // A copy of the built-in logo; a failed load must leave the picture just as it was.
    const QImage builtIn = logo.picture;

    QCOMPARE(logo.loadFromBmp(path), loads);
    if (loads) {
        // Loaded at the file's own 40 x 8 size, not fitted to the item's box.
        QCOMPARE(logo.picture.size(), QSize(40, 8));
        QCOMPARE(QColor(logo.picture.pixel(20, 4)), QColor(Qt::blue));
    } else {
        QCOMPARE(logo.picture, builtIn);
    }
}

// A file that is no plain file and never ends is read no further than the
// size bound.
void TestReport::endlessBmpIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.bmp");
    // The link gives a file that reads zeros for ever; this needs a system with /dev/zero.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    Image logo;
    QVERIFY(!logo.loadFromBmp(path));
    // A default Image has a null picture, and a refused load keeps it null.
    QVERIFY(logo.picture.isNull());
}

void TestReport::lookupByName()
{
    Layout layout = sampleReceipt();
    layout.label("QRlblBetrag1").caption = "50,00 EUR";
    layout.memo("qrmemAnschrift").lines = {"Neu"};
    // In sampleReceipt's order, index 7 is QRlblBetrag1 and index 1 is the address memo, so the
    // lookups changed the items themselves.
    QCOMPARE(std::get<Label>(layout.items[7]).caption, QString("50,00 EUR"));
    QCOMPARE(std::get<Memo>(layout.items[1]).lines, QStringList{"Neu"});

    QVERIFY_THROWS_EXCEPTION(DeskError, layout.label("Unbekannt"));
    // A name that exists but belongs to another kind of item is refused like an unknown one.
    QVERIFY_THROWS_EXCEPTION(DeskError, layout.label("QRIMGLogo"));   // an image, not a label
}

void TestReport::sinkReceivesOutput()
{
    QList<std::pair<OutputKind, QString>> seen;
    setOutputSink([&](OutputKind kind, const Layout& layout) {
        // The sink reads the layout during each call, so each entry records the caption as it was
        // then.
        seen.append({kind, layout.label("QRlblBetrag1").caption});
    });
    Layout layout = sampleReceipt();
    print(layout);
    layout.label("QRlblBetrag1").caption = "1,00 EUR";
    print(layout);
    preview(layout);
    // Clears the sink so that later tests print and preview for real.
    setOutputSink({});

    const QList<std::pair<OutputKind, QString>> expected = {
        {OutputKind::Print, "12,50 EUR"}, {OutputKind::Print, "1,00 EUR"}, {OutputKind::Preview, "1,00 EUR"}};
    // Kinds and order: two prints then one preview, with the caption change made after the first
    // print showing in the later two.
    QVERIFY(seen == expected);
}

void TestReport::printWithoutPrinterRaises()
{
    // With a printer present the error path cannot be reached, so the test is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is set up on this machine");
    try {
        print(sampleReceipt());
        QFAIL("printing without a printer went through");
    } catch (const DeskError& error) {
        QCOMPARE(error.message(), QString("Es ist kein Drucker eingerichtet."));
    }
}

void TestReport::previewIsModalAndFitsThePage()
{
    Layout layout = sampleReceipt();
    layout.memo("qrmemAnschrift").sizing = MemoSizing::Stretch;
    // Thirty lines overflow the stretched memo onto a second page, which the preview must count.
    layout.memo("qrmemAnschrift").lines = QStringList(30, "Zeile");   // two pages

    bool seen = false;
    // preview() blocks in the dialog's modal loop. The timer, started before it, fires inside that
    // loop and inspects the dialog from there.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped at once, so the dialog is inspected and closed only once.
        poll.stop();
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        seen = view && view->zoomMode() == QPrintPreviewWidget::FitInView && view->pageCount() == 2
               && !(dialog->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        // Rejecting ends the modal loop, so preview() returns and the test goes on.
        dialog->reject();
    });
    poll.start(20);
    preview(layout);
    QVERIFY(seen);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
