// The customer receipt, checked on paper: the two layouts rendered to PDF and
// read back, and bonDrucken driven through the entry window against the
// stand-in payment library, its print jobs caught by the output sink.
#include "core/Startup.h"
#include "core/UnitDialog.h"
#include "core/UnitTcUtils.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "desk/unitRepBon.h"
#include "desk/unitRepBon53.h"
#include "platform/BitmapButton.h"
#include "platform/DeskError.h"
#include "platform/EntryField.h"
#include "platform/Modal.h"
#include "platform/SystemLocale.h"
#include "platform/report/Output.h"

#include "Faults.h"
#include "PdfText.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using namespace platform::report;
using namespace pdftext;

// Q_DECLARE_METATYPE must stand outside any namespace. It lets Align and OutputKind serve as QTest
// data columns and as QFETCH and QCOMPARE values.
Q_DECLARE_METATYPE(platform::report::Align)
Q_DECLARE_METATYPE(platform::report::OutputKind)

namespace {

// A logo "file" that is a pipe.
const QByteArray pipeMark("(pipe)");

// Used both by near and by the band limits in wordsBetween and closingTextGrowsDownward. A word
// whose box measures up to half a millimetre off its design place still counts as in place.
constexpr double tolerance = 0.5;   // mm
// The caption the layouts carry until a closing text file replaces it. closingTextGrowsDownward
// checks that the design caption is exactly this, and closingTextFile expects it when no file
// exists.
const QString designClosingText = QStringLiteral("Vielen Dank für Ihren Einkauf. Dieser erfolgte mit TolvaPay.");
// The five address lines the receipt gets when the simulation file holds no info.user answers, as
// the "demo" row of addressHeader and the copies test expect. filled puts them in directly.
const QStringList demoAddress = {QStringLiteral("Muster-Laden"), QStringLiteral("Marktplatz 1"),
                                 QStringLiteral("12345 Musterstadt"), QStringLiteral("0123 456789"),
                                 QStringLiteral("TID: 4711")};

// Where a layout puts its band and its columns, in mm.
struct Geometry {
    QPointF band;          // the band's top-left corner on the page
    double valueEdge;      // right edge of the values, from the band's left edge
    QRectF logo;           // the logo box in the band
    QRectF address;        // the address box in the band
    QRectF closing;        // the closing text's design box in the band
    // captionsAndTextSize and narrowRollUsesNarrowLayout derive the expected word height from
    // this; for the wide layout, 10 points times 1.117 give 11.17 points.
    double points;         // size of every text
};

// All numbers are mm, and each rectangle is given as left, top, width and height relative to the
// band. The narrow (58) band starts at the page's left edge and the wide (80) one 5 mm in; both
// start 3 mm down. Example: the wide address box spans 2.91 to 68.00, so its centre lies 35.455 mm
// from the band edge, which is 40.455 mm from the page edge.
Geometry geometryOf(bool narrow)
{
    if (narrow)
        return {{0, 3}, 44.71, {6.88, 4.23, 39.95, 15.08}, {2.38, 18.52, 42.33, 22.75}, {2.38, 75.94, 42.07, 15.61}, 8};
    return {{5, 3}, 67.73, {6.88, 4.23, 60.85, 13.23}, {2.91, 18.52, 65.09, 22.75}, {2.38, 75.94, 65.35, 19.84}, 10};
}

Layout layoutOf(bool narrow)
{
    // A fresh design layout with nothing filled in: the narrow one comes from TRepBon53, the wide
    // one from TRepBon.
    return narrow ? TRepBon53() : TRepBon();
}

// A receipt with every field filled as bonDrucken fills it.
Layout filled(bool narrow)
{
    // Items are addressed by their object names. The values are the ones the tests look for, such
    // as 100200 and 4242 at the value edge and EUR as the last word of the amount.
    Layout bon = layoutOf(narrow);
    bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption = QStringLiteral("100200");
    bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption = QStringLiteral("4242");
    bon.label(QStringLiteral("QRlblBetrag1")).caption = QStringLiteral("12,34 EUR");
    bon.memo(QStringLiteral("qrmemAnschrift")).lines = demoAddress;
    // A closing text short enough for one line, so itemPositions finds its single word at the
    // closing box's top.
    bon.label(QStringLiteral("QRlblBonText")).caption = QStringLiteral("Danke!");
    return bon;
}

// The distance from one text line to the next in Arial of the given size,
// as a report measures it.
double linePitchMm(double points)
{
    // The PDF writer draws into a memory buffer and serves only as the paint device the metrics
    // are taken against.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter device(&sink);
    device.setResolution(1200);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The height is in device pixels at 1200 dots per inch, and multiplying by 25.4 / 1200 turns
    // it into mm. Example: 240 pixels give 240 × 25.4 / 1200 = 5.08 mm.
    return QFontMetricsF(font, &device).height() * 25.4 / 1200;
}

// The words whose tops lie within a band of the page, in reading order.
QStringList wordsBetween(const PdfText& text, double top, double bottom)
{
    QStringList found;
    for (const Word& word : text.words) {
        // Both limits are moved up by the tolerance. A word at exactly the band's top that
        // measures slightly high still counts, while a word of the next band, starting at bottom,
        // is left out. Example: top 21.52 and bottom 44.27 take words whose tops lie from 21.02 up
        // to just under 43.77.
        if (word.mm.top() >= top - tolerance && word.mm.top() < bottom - tolerance)
            found << word.text;
    }
    return found;
}

QStringList wordsOf(const QStringList& lines)
{
    // Empty lines and lone blanks give no words, so {"", " ", "TID: "} becomes {"TID:"}. This lets
    // addressHeader compare the printed words with lines that may be empty.
    return lines.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool near(double actual, double expected)
{
    // The test is strict, so a difference of exactly 0.5 mm counts as off.
    return std::abs(actual - expected) < tolerance;
}

QByteArray encoded(const QImage& picture, const char* format)
{
    // Encodes the picture in the named format into a byte array, the form in which logo files are
    // written to disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// The channels lie at least 32 levels apart, more than twice what sameColour allows, so no grey
// can match. A sample thus tells the bitmap from both white paper and the grey built-in logo.
const QColor logoColour(0x20, 0xA0, 0x40);

QImage solidPicture(const QColor& colour)
{
    // A 40 by 8 pixel picture in a single colour, so every point sampled inside its stretched box
    // should show that colour.
    QImage picture(40, 8, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

bool sameColour(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 7 levels, allowing for rounding in rendering; alpha is not
    // compared.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8
           && std::abs(a.blue() - b.blue()) < 8;
}

QString getinfo(const QString& typ, const QString& feld)
{
    // The text form in which calls() lists a library call, e.g. getinfo("user", "TID") for typ
    // user and feld TID. The call-log comparisons depend on this exact spelling.
    return QStringLiteral("getinfo(\"%1\", \"%2\")").arg(typ, feld);
}

QString user(const QString& feld)
{
    return getinfo(QStringLiteral("user"), feld);
}

// One caught print job. The layout is held by value, so each job keeps the layout as it was at the
// sink call and can be inspected after bonDrucken returns.
struct Output {
    OutputKind kind;
    Layout layout;
};

} // namespace

// QTest runs initTestCase once, then init before each test function and each of its data rows, and
// cleanupTestCase at the end. The handlers set in initTestCase feed m_outputs, m_messages and
// m_errors, which the helpers below clear. Tests that pay do so in the entry window first, and the
// later reprint or bonDrucken call works from what that payment kept.
class TestReceipt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // The layouts on paper.
    void itemPositions_data();
    void itemPositions();
    void logoBox_data();
    void logoBox();
    void captionsAndTextSize_data();
    void captionsAndTextSize();
    void pageWidthFollowsSetting_data();
    void pageWidthFollowsSetting();
    void closingTextGrowsDownward_data();
    void closingTextGrowsDownward();

    // bonDrucken through the entry window.
    void amountAndKeptData_data();
    void amountAndKeptData();
    void reprintKeepsPaymentDataButAsksAgain();
    void eachWindowKeepsItsOwnPayment();
    void amountWithDecimalPointIsNoNumber();
    void addressHeader_data();
    void addressHeader();
    void closingTextFile_data();
    void closingTextFile();
    void unreadableClosingTextEndsTheReceipt_data();
    void unreadableClosingTextEndsTheReceipt();
    void closingTextWithinTheBoundPrintsWhole();
    void longClosingTextIsCut_data();
    void longClosingTextIsCut();
    void logoFile_data();
    void logoFile();
    void copies_data();
    void copies();
    void paymentPrintsBonTypCopies_data();
    void paymentPrintsBonTypCopies();
    void narrowRollUsesNarrowLayout();
    void unknownRollWidth_data();
    void unknownRollWidth();

private:
    // Every bonDrucken test drives the desktop window; only eachWindowKeepsItsOwnPayment uses the
    // tablet window as well.
    TformBasisEingabe* entry() const { return formEingabeDesktop; }
    void writeSimulation(const QString& lines);
    QStringList calls() const;
    void forgetCalls();
    void forgetOutput();
    void pay(const QString& amount);
    void reprint();

    // This is also the working folder from initTestCase on, so logo.bmp and tolvaBonText.txt,
    // opened by bare name, are read from here, beside sim.cfg and calls.log.
    QTemporaryDir m_dir;
    // Jobs are kept in the order the sink received them, and copies and
    // eachWindowKeepsItsOwnPayment compare that order.
    QList<Output> m_outputs;
    QStringList m_messages;   // texts of the message window
    QStringList m_errors;     // standard error messages
};

void TestReceipt::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Relative names now resolve inside the temporary folder, the one place where the tests write
    // logo and closing text files.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // German notation gives the amounts their decimal comma, as in "12,50", and makes "12.34" no
    // number in amountWithDecimalPointIsNoNumber.
    platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    // The two variables carry the paths of the simulation file and of the call log that calls()
    // reads.
    qputenv("RIZUZURUZ_SIM", QFile::encodeName(m_dir.filePath(QStringLiteral("sim.cfg"))));
    qputenv("RIZUZURUZ_SIM_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("calls.log"))));
    // Ensures a simulation file exists before the windows are created.
    writeSimulation(QString());

    // Every modal window is closed at once as accepted, so no test waits for a user; for
    // formDialog the message text is recorded first.
    platform::setModalHandler([this](QDialog& window) {
        if (&window == formDialog)
            m_messages << formDialog->lblMeldung->text();
        window.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    // Error messages are collected rather than shown.
    platform::setErrorPresenter([this](const QString& text) { m_errors << text; });
    // Every print and preview job lands in m_outputs instead of reaching a printer.
    setOutputSink([this](OutputKind kind, const Layout& layout) { m_outputs.append({kind, layout}); });
    createWindows();
    // The payments below run in entry windows never shown: their controls
    // are built when the windows are first polished.
    formEingabeDesktop->ensurePolished();
    formEingabeTablet->ensurePolished();
}

void TestReceipt::cleanupTestCase()
{
    // The handlers capture this, so they are removed before the test object goes away.
    setOutputSink({});
    platform::setErrorPresenter({});
    platform::setModalHandler({});
    // Leaves the temporary folder before it is deleted, so the process's working folder does not
    // point into a removed folder.
    QDir::setCurrent(QDir::tempPath());
}

void TestReceipt::init()
{
    // Defaults for each row: the wide roll, and BonTyp 0, under which a payment prints nothing
    // (see row "none" of paymentPrintsBonTypCopies).
    einstellungen_BonGroesse = 80;
    einstellungen_BonTyp = 0;
    // A test may leave a file, a folder or a named pipe at these names. QFile::remove takes away a
    // file or pipe and removeRecursively a folder, and each call does nothing when its kind is
    // absent.
    for (const QString& name : {QStringLiteral("logo.bmp"), QStringLiteral("tolvaBonText.txt")}) {
        QFile::remove(name);
        QDir(name).removeRecursively();
    }
    // Rewriting the file resets the answers and sets the first transaction number back to 4242.
    writeSimulation(QString());
    forgetOutput();
}

// Every receipt prints unless a test asks for the test environment; the
// first payment after each write has the transaction number 4242.
void TestReceipt::writeSimulation(const QString& lines)
{
    // A new file each time, so the library sees the change at once.
    QSaveFile file(m_dir.filePath(QStringLiteral("sim.cfg")));
    // A failing QVERIFY here leaves only this helper; the failure is still recorded for the
    // running test, which goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The base lines come first. copies appends its own info.test.NName line and expects that
    // later line to take effect.
    file.write(QStringLiteral("pay2.next = 4242\ninfo.test.NName = Echtbetrieb\n").toUtf8());
    file.write(lines.toUtf8());
    QVERIFY(file.commit());
}

QStringList TestReceipt::calls() const
{
    // The library calls logged since the last forgetCalls, one entry per call, in order.
    return readCallLog(m_dir.filePath(QStringLiteral("calls.log")));
}

void TestReceipt::forgetCalls()
{
    // Deleting the log makes the next calls() list only the calls that follow.
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
}

// A successful payment of the amount as typed; it keeps the receipt's data.
void TestReceipt::pay(const QString& amount)
{
    entry()->edtBezahlen->setText(amount);
    entry()->btnbezahlen->click();
    // Only a payment that went through clears the field and enables the reprint button, so pay
    // fails the test otherwise. The payment itself prints einstellungen_BonTyp copies.
    QVERIFY(entry()->edtBezahlen->text().isEmpty());
    QVERIFY(entry()->btnBonAusdrucken->isEnabled());
}

// Print jobs, messages and library calls seen so far.
void TestReceipt::forgetOutput()
{
    // Run before each step whose output a test counts, so earlier jobs, messages and calls cannot
    // match by accident.
    m_outputs.clear();
    m_messages.clear();
    m_errors.clear();
    forgetCalls();
}

// "Letzten Bon ausdrucken", with what the payment left behind forgotten.
void TestReceipt::reprint()
{
    // Clearing first leaves only the reprint's jobs and calls, which addressHeader compares entry
    // by entry.
    forgetOutput();
    entry()->btnBonAusdrucken->click();
}

void TestReceipt::itemPositions_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("word");
    QTest::addColumn<Align>("edge");
    QTest::addColumn<double>("x");     // mm from the band's left edge
    QTest::addColumn<double>("top");   // mm from the band's top edge

    const Geometry wide = geometryOf(false);
    // Captions are checked by their left edge, values by their right edge, and centred texts by
    // their centre. Wide "Datum" starts at 2.65, while the other wide captions start at 2.38.
    QTest::newRow("80 Datum") << false << "Datum" << Align::Left << 2.65 << 42.86;
    QTest::newRow("80 date and time") << false << "14:05:09" << Align::Right << 67.73 << 42.86;
    QTest::newRow("80 Mitgliedsnummer") << false << "Mitgliedsnummer" << Align::Left << 2.38 << 48.95;
    QTest::newRow("80 member number") << false << "100200" << Align::Right << 67.73 << 48.95;
    QTest::newRow("80 Transaktionsnummer") << false << "Transaktionsnummer" << Align::Left << 2.38 << 55.03;
    QTest::newRow("80 transaction number") << false << "4242" << Align::Right << 67.73 << 55.03;
    QTest::newRow("80 Betrag") << false << "Betrag" << Align::Left << 2.38 << 65.09;
    QTest::newRow("80 amount and currency") << false << "EUR" << Align::Right << 67.73 << 65.09;
    // Address and closing text are centred in their boxes and start at the box top. For the wide
    // address that is 2.91 + 65.09 / 2 = 35.455 mm from the band edge, with its top at 18.52.
    QTest::newRow("80 address") << false << "Muster-Laden" << Align::Centre << wide.address.center().x()
                                << wide.address.top();
    QTest::newRow("80 closing text") << false << "Danke!" << Align::Centre << wide.closing.center().x()
                                     << wide.closing.top();

    const Geometry narrow = geometryOf(true);
    // Both layouts share every top; the narrow one uses the shortened captions and puts its value
    // edge at 44.71.
    QTest::newRow("58 Datum") << true << "Datum" << Align::Left << 2.38 << 42.86;
    QTest::newRow("58 date and time") << true << "14:05:09" << Align::Right << 44.71 << 42.86;
    QTest::newRow("58 Mitgliedsnr.") << true << "Mitgliedsnr." << Align::Left << 2.38 << 48.95;
    QTest::newRow("58 member number") << true << "100200" << Align::Right << 44.71 << 48.95;
    QTest::newRow("58 Transaktionsnr.") << true << "Transaktionsnr." << Align::Left << 2.38 << 55.03;
    QTest::newRow("58 transaction number") << true << "4242" << Align::Right << 44.71 << 55.03;
    QTest::newRow("58 Betrag") << true << "Betrag" << Align::Left << 2.38 << 65.09;
    QTest::newRow("58 amount and currency") << true << "EUR" << Align::Right << 44.71 << 65.09;
    QTest::newRow("58 address") << true << "Muster-Laden" << Align::Centre << narrow.address.center().x()
                                << narrow.address.top();
    QTest::newRow("58 closing text") << true << "Danke!" << Align::Centre << narrow.closing.center().x()
                                     << narrow.closing.top();
}

void TestReceipt::itemPositions()
{
    QFETCH(bool, narrow);
    QFETCH(QString, word);
    QFETCH(Align, edge);
    QFETCH(double, x);
    QFETCH(double, top);

    const QPointF band = geometryOf(narrow).band;
    // Exactly one match is required, so a word printed twice, or split, fails here.
    const QList<Word> found = Rendered(filled(narrow)).text().find(word);
    QCOMPARE(found.size(), 1);
    const QRectF box = found.first().mm;
    // The edge column picks which side of the word's box is compared.
    const double shownX = edge == Align::Left ? box.left() : edge == Align::Right ? box.right() : box.center().x();
    // Expected places are the band origin plus the offset. For wide "4242" that is a right edge at
    // 5 + 67.73 = 72.73 mm and a top at 3 + 55.03 = 58.03 mm.
    QVERIFY2(near(shownX, band.x() + x), qPrintable(QStringLiteral("x %1, expected %2").arg(shownX).arg(band.x() + x)));
    QVERIFY2(near(box.top(), band.y() + top),
             qPrintable(QStringLiteral("top %1, expected %2").arg(box.top()).arg(band.y() + top)));
}

void TestReceipt::logoBox_data()
{
    QTest::addColumn<bool>("narrow");

    QTest::newRow("80") << false;
    QTest::newRow("58") << true;
}

void TestReceipt::logoBox()
{
    QFETCH(bool, narrow);

    Layout bon = filled(narrow);
    bon.image(QStringLiteral("QRIMGLogo")).picture = solidPicture(logoColour);
    // Without address lines nothing is printed where the samples around the logo fall. In the
    // narrow layout, the sample below the logo (3 + 19.31 + 0.4 = 22.71 mm) lies inside the
    // address box, which starts at 21.52.
    bon.memo(QStringLiteral("qrmemAnschrift")).lines.clear();
    const QImage page = Rendered(bon).raster();
    QVERIFY(!page.isNull());

    // The picture fills its box, stretched, and ends at its edges. The
    // address box, printed after it, covers what reaches into it (58 mm).
    const Geometry geometry = geometryOf(narrow);
    const QRectF onPage = geometry.logo.translated(geometry.band);
    // Narrow: the logo's bottom is at 3 + 19.31 = 22.31 and the address top at 3 + 18.52 = 21.52,
    // so the sampled part ends at 21.52. Wide: the logo's bottom at 20.46 lies above 21.52 and is
    // kept.
    const double shownBottom = std::min(onPage.bottom(), geometry.band.y() + geometry.address.top());
    // The 0.4 mm inset keeps the corner samples off the picture's edge pixels.
    const QRectF inside = QRectF(onPage.topLeft(), QPointF(onPage.right(), shownBottom)).adjusted(0.4, 0.4, -0.4, -0.4);
    for (const QPointF& corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()})
        QVERIFY(sameColour(pixelAt(page, corner), logoColour));
    const QPointF centre = onPage.center();
    // One sample 0.4 mm beyond the middle of each edge must show white paper, so the stretched
    // picture does not spill out of its box.
    for (const QPointF& beyondEdge : {QPointF(onPage.left() - 0.4, centre.y()), QPointF(onPage.right() + 0.4, centre.y()),
                                      QPointF(centre.x(), onPage.top() - 0.4), QPointF(centre.x(), onPage.bottom() + 0.4)})
        QVERIFY(sameColour(pixelAt(page, beyondEdge), Qt::white));
}

void TestReceipt::captionsAndTextSize_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("memberCaption");
    QTest::addColumn<QString>("transactionCaption");
    QTest::addColumn<QStringList>("otherCaptions");

    QTest::newRow("80") << false << "Mitgliedsnummer" << "Transaktionsnummer"
                        << QStringList{"Mitgliedsnr.", "Transaktionsnr."};
    QTest::newRow("58") << true << "Mitgliedsnr." << "Transaktionsnr."
                        << QStringList{"Mitgliedsnummer", "Transaktionsnummer"};
}

void TestReceipt::captionsAndTextSize()
{
    QFETCH(bool, narrow);
    QFETCH(QString, memberCaption);
    QFETCH(QString, transactionCaption);
    QFETCH(QStringList, otherCaptions);

    const PdfText text = Rendered(filled(narrow)).text();
    // Each layout prints its own two captions once and none of the other layout's captions.
    QCOMPARE(text.find(memberCaption).size(), 1);
    QCOMPARE(text.find(transactionCaption).size(), 1);
    for (const QString& other : otherCaptions)
        QVERIFY(text.find(other).isEmpty());

    // Every text is in one size: a word box is as high as Arial's ascent and
    // descent, 1.117 times the size.
    const double expected = geometryOf(narrow).points * 1.117 * ptToMm;
    // Guards against a page read back almost empty, where the loop below would prove nothing.
    QVERIFY(text.words.size() > 15);
    for (const Word& word : text.words) {
        // Each word must be within 10 percent of the expected height.
        QVERIFY2(std::abs(word.mm.height() - expected) < 0.1 * expected,
                 qPrintable(QStringLiteral("%1: %2 mm high, expected %3").arg(word.text).arg(word.mm.height()).arg(expected)));
    }
}

void TestReceipt::pageWidthFollowsSetting_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<int>("bonGroesse");
    QTest::addColumn<OutputKind>("kind");

    QTest::newRow("80 layout, 80 mm, print") << false << 80 << OutputKind::Print;
    QTest::newRow("80 layout, 80 mm, preview") << false << 80 << OutputKind::Preview;
    QTest::newRow("58 layout, 58 mm, print") << true << 58 << OutputKind::Print;
    QTest::newRow("58 layout, 58 mm, preview") << true << 58 << OutputKind::Preview;
    QTest::newRow("80 layout, 58 mm, print") << false << 58 << OutputKind::Print;
    QTest::newRow("58 layout, 80 mm, preview") << true << 80 << OutputKind::Preview;
}

void TestReceipt::pageWidthFollowsSetting()
{
    QFETCH(bool, narrow);
    QFETCH(int, bonGroesse);
    QFETCH(OutputKind, kind);

    // The setting is applied when printing, not taken from the layout, so the mismatched rows
    // still get a page as wide as einstellungen_BonGroesse.
    einstellungen_BonGroesse = bonGroesse;
    Layout bon = filled(narrow);
    if (kind == OutputKind::Print)
        tolvaRepPrint(bon);
    else
        tolvaRepPreview(bon);

    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].kind, kind);
    QCOMPARE(m_outputs[0].layout.page.width, double(bonGroesse));
    const PdfText text = Rendered(m_outputs[0].layout).text();
    QCOMPARE(text.pages.size(), 1);
    // 0.18 mm is about half a point.
    QVERIFY(std::abs(text.pages[0].width() - bonGroesse) < 0.18);   // whole points
    // The page height is the same for both layouts and both widths.
    QVERIFY(std::abs(text.pages[0].height() - 170.13) < 0.18);
    // The band stays where the layout puts it.
    QVERIFY(near(text.only(QStringLiteral("Betrag")).mm.left(), geometryOf(narrow).band.x() + 2.38));
}

void TestReceipt::closingTextGrowsDownward_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("caption");   // empty: the design text
    QTest::addColumn<bool>("grows");

    // Six repeats of a 54-character sentence, with the final blank trimmed; both rows using it
    // expect the text to run past the design box.
    const QString longText = QStringLiteral("Danke für Ihren Einkauf bei uns im Hofladen am Markt. ").repeated(6).trimmed();
    QTest::newRow("80 design text") << false << QString() << false;
    QTest::newRow("58 design text") << true << QString() << false;
    QTest::newRow("80 long text") << false << longText << true;
    QTest::newRow("58 long text") << true << longText << true;
}

void TestReceipt::closingTextGrowsDownward()
{
    QFETCH(bool, narrow);
    QFETCH(QString, caption);
    QFETCH(bool, grows);

    Layout bon = filled(narrow);
    // An empty column keeps the layout's own caption, and those rows also check that it equals
    // designClosingText.
    if (caption.isEmpty())
        caption = layoutOf(narrow).label(QStringLiteral("QRlblBonText")).caption;
    bon.label(QStringLiteral("QRlblBonText")).caption = caption;
    if (!grows)
        QCOMPARE(caption, designClosingText);

    const Geometry geometry = geometryOf(narrow);
    const QRectF box = geometry.closing.translated(geometry.band);
    const PdfText text = Rendered(bon).text();
    QList<Word> words;
    // Every word from the closing box's top down is taken, so the closing text must be the last
    // text on the page.
    for (const Word& word : text.words) {
        if (word.mm.top() >= box.top() - tolerance)
            words << word;
    }
    QStringList shown;
    for (const Word& word : words) {
        shown << word.text;
        // Every word stays within the box's sides, and all words are on the first page.
        QVERIFY(word.mm.left() >= box.left() - tolerance && word.mm.right() <= box.right() + tolerance);
        QCOMPARE(word.page, 0);
    }
    // The words must come in caption order after wrapping. The captions hold single blanks only,
    // so splitting gives no empty entries.
    QCOMPARE(shown, caption.split(QLatin1Char(' ')));
    QVERIFY(near(words.first().mm.top(), box.top()));
    // Wrapped at blanks onto more than one line; a long text runs on below
    // the design height instead of being cut off.
    QVERIFY(words.last().mm.top() > words.first().mm.bottom());
    // Only the long text reaches past the bottom of the design box.
    QCOMPARE(words.last().mm.bottom() > box.bottom(), grows);
}

void TestReceipt::amountAndKeptData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("printed");

    // Typed amounts come back with two decimals and a decimal comma. A trailing comma counts as no
    // decimals, so "12," becomes "12,00".
    QTest::newRow("two decimals") << "12,34" << "12,34";
    QTest::newRow("one decimal") << "12,5" << "12,50";
    QTest::newRow("whole number") << "50" << "50,00";
    QTest::newRow("ends in its comma") << "12," << "12,00";
    QTest::newRow("nothing before the comma") << "0," << "0,00";
}

void TestReceipt::amountAndKeptData()
{
    QFETCH(QString, typed);
    QFETCH(QString, printed);

    // The currency answer Tolva replaces the default EUR, and the member answer gives the 100200
    // checked below.
    writeSimulation(QStringLiteral("info.waehrung.egal = Tolva\ninfo.member.TID = 100200\n"));
    // With BonTyp 1 the payment itself prints one copy, the one checked here, so no reprint is
    // needed.
    einstellungen_BonTyp = 1;
    pay(typed);

    QCOMPARE(m_outputs.size(), 1);
    const Layout& bon = m_outputs[0].layout;
    QCOMPARE(bon.label(QStringLiteral("QRlblBetrag1")).caption, printed + QStringLiteral(" Tolva"));

    const Geometry wide = geometryOf(false);
    const double valueEdge = wide.band.x() + wide.valueEdge;
    const PdfText text = Rendered(bon).text();
    const Word amount = text.only(printed);
    const Word currency = text.only(QStringLiteral("Tolva"));
    QVERIFY(near(currency.mm.right(), valueEdge));
    QVERIFY(near(amount.mm.top(), wide.band.y() + 65.09));
    QVERIFY(near(currency.mm.top(), wide.band.y() + 65.09));
    // Amount and currency are one caption printed as two words, and the amount must end to the
    // left of where the currency starts.
    QVERIFY(amount.mm.right() < currency.mm.left());   // a blank between them
    QVERIFY(near(text.only(QStringLiteral("100200")).mm.right(), valueEdge));
    QVERIFY(near(text.only(QStringLiteral("4242")).mm.right(), valueEdge));
}

void TestReceipt::reprintKeepsPaymentDataButAsksAgain()
{
    // Paid with the default answers; under BonTyp 0 nothing prints yet.
    pay(QStringLiteral("12,5"));
    // After the payment, the answers change and a logo and a closing text file are added.
    writeSimulation(QStringLiteral("info.waehrung.egal = Tolva\ninfo.member.TID = 999\n"
                                   "info.user.NName = Neuer Laden\n"));
    const QImage logo = solidPicture(logoColour);
    writeBytes(QStringLiteral("logo.bmp"), encoded(logo, "BMP"));
    writeBytes(QStringLiteral("tolvaBonText.txt"), "Bis bald!\r\n");
    reprint();

    // The reprint keeps member number, transaction number and amount from the payment. Currency,
    // shop name, closing text and logo come from the new answers and files, so the amount reads
    // "12,50 Tolva", not EUR.
    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].kind, OutputKind::Print);
    const Layout& bon = m_outputs[0].layout;
    QCOMPARE(bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption, QStringLiteral("100200"));
    QCOMPARE(bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption, QStringLiteral("4242"));
    QCOMPARE(bon.label(QStringLiteral("QRlblBetrag1")).caption, QStringLiteral("12,50 Tolva"));
    QCOMPARE(bon.memo(QStringLiteral("qrmemAnschrift")).lines.value(0), QStringLiteral("Neuer Laden"));
    // The file content is taken as it is, including its CR LF.
    QCOMPARE(bon.label(QStringLiteral("QRlblBonText")).caption, QStringLiteral("Bis bald!\r\n"));
    QCOMPARE(bon.image(QStringLiteral("QRIMGLogo")).picture.size(), logo.size());
}

void TestReceipt::eachWindowKeepsItsOwnPayment()
{
    TformBasisEingabe* tablet = formEingabeTablet;
    // A fresh tablet window has no payment to reprint.
    QVERIFY(!tablet->btnBonAusdrucken->isEnabled());
    pay(QStringLiteral("12,34"));
    // Paying in the desktop window leaves the tablet's button disabled.
    QVERIFY(!tablet->btnBonAusdrucken->isEnabled());

    tablet->edtBezahlen->setText(QStringLiteral("7"));
    // The second payment gets 4243, because the simulation's counter runs on from 4242 across
    // windows.
    tablet->btnbezahlen->click();
    QVERIFY(tablet->btnBonAusdrucken->isEnabled());
    // Clears the output and reprints the desktop payment first, then the tablet's.
    reprint();
    tablet->btnBonAusdrucken->click();

    // Each window prints its own amount and transaction number.
    QCOMPARE(m_outputs.size(), 2);
    QCOMPARE(m_outputs[0].layout.label(QStringLiteral("QRlblBetrag1")).caption, QStringLiteral("12,34 EUR"));
    QCOMPARE(m_outputs[0].layout.label(QStringLiteral("QRlblTransaktionsnummer1")).caption, QStringLiteral("4242"));
    QCOMPARE(m_outputs[1].layout.label(QStringLiteral("QRlblBetrag1")).caption, QStringLiteral("7,00 EUR"));
    QCOMPARE(m_outputs[1].layout.label(QStringLiteral("QRlblTransaktionsnummer1")).caption, QStringLiteral("4243"));
}

void TestReceipt::amountWithDecimalPointIsNoNumber()
{
    // The entry takes a decimal point; the receipt reads the kept text in the
    // locale's notation, where it is no number.
    einstellungen_BonTyp = 1;
    // The payment goes through, as pay checks, but the copy that BonTyp 1 asks for stops with this
    // error and produces no job.
    pay(QStringLiteral("12.34"));
    const QStringList expected{QStringLiteral("'12.34' ist kein gültiger Gleitkommawert.")};
    QCOMPARE(m_errors, expected);
    QVERIFY(m_outputs.isEmpty());

    // The reprint reads the same kept text and fails the same way once more.
    reprint();
    QCOMPARE(m_errors, expected);
    QVERIFY(m_outputs.isEmpty());
}

void TestReceipt::addressHeader_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("asked");   // between the currency and the test question

    const QString nname = QStringLiteral("NName");
    const QString strasse = QStringLiteral("Strasse");
    const QString plz = QStringLiteral("PLZ");
    const QString ort = QStringLiteral("Ort");
    const QString telefon = QStringLiteral("TELEFON");
    const QString tid = QStringLiteral("TID");
    // The order in which the library is asked when no answer holds its key: each field twice, with
    // PLZ and Ort asked as a pair twice.
    const QStringList allAsked{user(nname), user(nname), user(strasse), user(strasse), user(plz), user(ort),
                               user(plz), user(ort), user(telefon), user(telefon), user(tid), user(tid)};

    QTest::newRow("demo") << QString() << demoAddress << allAsked;
    // An answer that holds its own key, ignoring case ("Hauptstrasse" holds "Strasse"), drops its
    // line and is not asked a second time.
    QTest::newRow("street with ss") << "info.user.Strasse = Hauptstrasse 1\n"
                                    << QStringList{"Muster-Laden", "12345 Musterstadt", "0123 456789", "TID: 4711"}
                                    << QStringList{user(nname), user(nname), user(strasse), user(plz), user(ort),
                                                   user(plz), user(ort), user(telefon), user(telefon), user(tid),
                                                   user(tid)};
    // "Hauptstraße" does not hold "Strasse", so its line prints.
    QTest::newRow("street with ß") << "info.user.Strasse = Hauptstraße 1\n"
                                   << QStringList{"Muster-Laden", "Hauptstraße 1", "12345 Musterstadt",
                                                  "0123 456789", "TID: 4711"}
                                   << allAsked;
    // "Dortmund" holds "ort", so the postcode-and-town line drops and the second PLZ and Ort pair
    // is not asked.
    QTest::newRow("town holding ort") << "info.user.Ort = Dortmund\n"
                                      << QStringList{"Muster-Laden", "Marktplatz 1", "0123 456789", "TID: 4711"}
                                      << QStringList{user(nname), user(nname), user(strasse), user(strasse),
                                                     user(plz), user(ort), user(telefon), user(telefon), user(tid),
                                                     user(tid)};
    // A postcode holding "plz" drops the same line without Ort being asked at all.
    QTest::newRow("postcode holding plz") << "info.user.PLZ = plz fehlt\n"
                                          << QStringList{"Muster-Laden", "Marktplatz 1", "0123 456789", "TID: 4711"}
                                          << QStringList{user(nname), user(nname), user(strasse), user(strasse),
                                                         user(plz), user(telefon), user(telefon), user(tid),
                                                         user(tid)};
    QTest::newRow("every answer holding its key")
        << "info.user.NName = nname\ninfo.user.Strasse = STRASSE\ninfo.user.PLZ = Plz\n"
           "info.user.TELEFON = Telefon fehlt\ninfo.user.TID = tid?\n"
        << QStringList{}
        << QStringList{user(nname), user(strasse), user(plz), user(telefon), user(tid)};
    // Empty answers keep their lines. The postcode-and-town line joins two empty answers around a
    // blank, and TID keeps its prefix "TID: ".
    QTest::newRow("empty answers")
        << "info.user.NName =\ninfo.user.Strasse =\ninfo.user.PLZ =\ninfo.user.Ort =\n"
           "info.user.TELEFON =\ninfo.user.TID =\n"
        << QStringList{"", "", " ", "", "TID: "} << allAsked;
}

void TestReceipt::addressHeader()
{
    QFETCH(QString, answers);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, asked);

    writeSimulation(answers);
    pay(QStringLiteral("12,34"));
    reprint();

    // The exact list: currency first, then the address questions, and the test environment
    // question last.
    QCOMPARE(calls(), QStringList{getinfo(QStringLiteral("waehrung"), QStringLiteral("egal"))} + asked
                          + QStringList{getinfo(QStringLiteral("test"), QStringLiteral("NName"))});
    QCOMPARE(m_outputs.size(), 1);
    const Layout& bon = m_outputs[0].layout;
    QCOMPARE(bon.memo(QStringLiteral("qrmemAnschrift")).lines, lines);

    // On paper: each line in its place below the one before, an empty line
    // keeping its place; nothing else in the box.
    const PdfText text = Rendered(bon).text();
    const QRectF box = geometryOf(false).address.translated(geometryOf(false).band);
    QCOMPARE(wordsBetween(text, box.top(), box.bottom()), wordsOf(lines));
    const double pitch = linePitchMm(10);
    // Line i must lie in the slot from top + i·pitch to top + (i+1)·pitch. In "empty answers" the
    // TID line falls in the fifth slot, so the empty lines above it kept their room.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList words = wordsOf({lines[i]});
        if (!words.isEmpty())
            QCOMPARE(wordsBetween(text, box.top() + i * pitch, box.top() + (i + 1) * pitch), words);
    }
    // The rest of the receipt is as always.
    QVERIFY(near(text.only(QStringLiteral("Datum")).mm.top(), box.top() - 18.52 + 42.86));
    QVERIFY(near(text.only(QStringLiteral("EUR")).mm.top(), box.top() - 18.52 + 65.09));
    // The design closing text still prints, and its last word is found once.
    QCOMPARE(text.find(QStringLiteral("TolvaPay.")).size(), 1);
}

void TestReceipt::closingTextFile_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<QString>("caption");

    // Each line comes back ending in CR LF, including a last line the file leaves open. With no
    // file the design text stays, while an empty file gives an empty caption.
    QTest::newRow("no file: the design text") << QByteArray() << designClosingText;
    QTest::newRow("ANSI") << QByteArray("Sch\xF6nen Tag!\r\nGr\xFC\xDF Gott, 5 \x80 Rabatt\r\n")
                          << QStringLiteral("Schönen Tag!\r\nGrüß Gott, 5 € Rabatt\r\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFSch\xC3\xB6nen Tag!\r\nGr\xC3\xBC\xC3\x9F Gott")
                                    << QStringLiteral("Schönen Tag!\r\nGrüß Gott\r\n");
    QTest::newRow("UTF-8 without BOM is ANSI") << QByteArray("Sch\xC3\xB6nen Tag!")
                                               << QStringLiteral("SchÃ¶nen Tag!\r\n");
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0", 10)
                                       << QStringLiteral("Grüß\r\n");
    QTest::newRow("UTF-16BE with BOM") << QByteArray("\xFE\xFF\0G\0r\0\xFC\0\xDF", 10)
                                       << QStringLiteral("Grüß\r\n");
    QTest::newRow("empty file") << QByteArray("") << QString();
}

void TestReceipt::closingTextFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);

    if (!content.isNull())
        writeBytes(QStringLiteral("tolvaBonText.txt"), content);
    pay(QStringLiteral("12,34"));
    reprint();

    QCOMPARE(m_outputs.size(), 1);
    const Layout& bon = m_outputs[0].layout;
    QCOMPARE(bon.label(QStringLiteral("QRlblBonText")).caption, caption);
    const PdfText text = Rendered(bon).text();
    const double top = geometryOf(false).closing.translated(geometryOf(false).band).top();
    // The words from the closing box's top down to 170 mm must be the caption's words; simplified
    // turns the line breaks into blanks.
    QCOMPARE(wordsBetween(text, top, 170), caption.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// A closing text that cannot be read, or even looked at, or that is no
// regular file ends the receipt with the error; nothing waits for a pipe.
void TestReceipt::unreadableClosingTextEndsTheReceipt_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("folder at its name") << "folder";
    QTest::newRow("pipe at its name") << "pipe";
    QTest::newRow("a look fails") << "look";
}

void TestReceipt::unreadableClosingTextEndsTheReceipt()
{
    QFETCH(QString, art);
    pay(QStringLiteral("12,34"));
    const faults::Scope scope;
    // The first two rows put a folder or a named pipe where the file is expected.
    if (art == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(QStringLiteral("tolvaBonText.txt")));
    else if (art == QLatin1String("pipe"))
        QCOMPARE(::mkfifo("tolvaBonText.txt", 0644), 0);
    else
        faults::add({faults::Call::Any, "tolvaBonText.txt", EIO});
    reprint();
    // Exactly one error, naming the file, and no job.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors[0].contains(QStringLiteral("tolvaBonText.txt")));
    QVERIFY(m_outputs.isEmpty());
}

void TestReceipt::longClosingTextIsCut_data()
{
    // The rows, with their fileSize column, come from addLongTextRows.
    addLongTextRows();
}

// A huge text prints only up to the closing text's bound.
void TestReceipt::longClosingTextIsCut()
{
    QFETCH(qint64, fileSize);
    writeLongText(QStringLiteral("tolvaBonText.txt"), fileSize);
    pay(QStringLiteral("12,34"));
    reprint();

    QString caption;
    // The expected caption is the head of the long text within bonTextGrenze's line and character
    // limits, each line ended by CR LF.
    for (const QString& line : longTextHead(bonTextGrenze.lines, bonTextGrenze.characters))
        caption += line + QStringLiteral("\r\n");
    QCOMPARE(m_outputs.size(), 1);
    const Layout& bon = m_outputs[0].layout;
    QCOMPARE(bon.label(QStringLiteral("QRlblBonText")).caption, caption);

    // Some ten pages of roll, not the nine hundred of the whole file; the cut
    // line is the last one printed.
    const PdfText text = Rendered(bon).text();
    QVERIFY2(text.pages.size() <= 10, qPrintable(QString::number(text.pages.size())));
    // trimmed strips the CR LF from the caption's last word, which must also be the last word on
    // paper.
    QCOMPARE(text.words.last().text, caption.split(QLatin1Char(' ')).last().trimmed());
}

// A long closing text that a shop may really write prints whole, every
// line of it, over as many pages as it takes.
void TestReceipt::closingTextWithinTheBoundPrintsWhole()
{
    QStringList lines;
    // Each line is 50 characters including its three-digit number, "001" to "200", so the 200
    // lines make the 10000 characters checked below, not counting line ends.
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("%1 Angebot der Woche: frisches Brot, Eier, Honig!").arg(i, 3, 10, QLatin1Char('0'));
    QCOMPARE(lines.join(QString()).size(), 10000);
    // Written as single-byte text with CR LF line endings.
    writeBytes(QStringLiteral("tolvaBonText.txt"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    pay(QStringLiteral("12,34"));
    reprint();

    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].layout.label(QStringLiteral("QRlblBonText")).caption,
             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const PdfText text = Rendered(m_outputs[0].layout).text();
    // All 200 lines print, each with its "Angebot" once.
    QCOMPARE(text.find(QStringLiteral("Angebot")).size(), 200);
    QCOMPARE(text.words.last().text, QStringLiteral("Honig!"));
}

void TestReceipt::logoFile_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<bool>("loads");

    const QByteArray bmp = encoded(solidPicture(logoColour), "BMP");
    // Only a complete bitmap loads; a PNG under the .bmp name, half a bitmap, plain text and a
    // pipe all leave the built-in logo in place.
    QTest::newRow("a bitmap") << bmp << true;
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("a PNG named .bmp") << encoded(solidPicture(logoColour), "PNG") << false;
    QTest::newRow("cut in the pixels") << bmp.left(bmp.size() / 2) << false;
    QTest::newRow("text") << QByteArray("kein Bild\r\n") << false;
    // pipeMark tells logoFile to create a named pipe rather than write file content.
    QTest::newRow("a pipe") << pipeMark << false;
}

void TestReceipt::logoFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);

    if (content == pipeMark)
        QCOMPARE(::mkfifo("logo.bmp", 0644), 0);
    else if (!content.isNull())
        writeBytes(QStringLiteral("logo.bmp"), content);
    pay(QStringLiteral("12,34"));
    reprint();

    // A logo that fails to load raises no error, unlike an unreadable closing text file.
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_outputs.size(), 1);
    const QImage& picture = m_outputs[0].layout.image(QStringLiteral("QRIMGLogo")).picture;
    const QImage builtIn = TRepBon().image(QStringLiteral("QRIMGLogo")).picture;
    // The picture equals the built-in one exactly when the file did not load.
    QCOMPARE(picture == builtIn, !loads);
    QCOMPARE(builtIn.size(), QSize(355, 70));

    // The built-in logo is grey; the bitmap's colour shows all over the box.
    const QImage page = Rendered(m_outputs[0].layout).raster();
    const QRectF box = geometryOf(false).logo.translated(geometryOf(false).band);
    // The box centre, and a point 0.5 mm inside its top-left corner, show the bitmap's colour only
    // when the file loaded.
    QCOMPARE(sameColour(pixelAt(page, box.center()), logoColour), loads);
    QCOMPARE(sameColour(pixelAt(page, box.topLeft() + QPointF(0.5, 0.5)), logoColour), loads);
}

void TestReceipt::copies_data()
{
    QTest::addColumn<QString>("testAnswer");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QList<OutputKind>>("outputs");

    const QList<OutputKind> none;
    const QList<OutputKind> print{OutputKind::Print};
    const QList<OutputKind> twice{OutputKind::Print, OutputKind::Print};
    const QList<OutputKind> preview{OutputKind::Preview};
    // Outside the test environment anzahl copies print, and none for zero or below.
    QTest::newRow("none") << "Echtbetrieb" << 0 << none;
    QTest::newRow("one") << "Echtbetrieb" << 1 << print;
    QTest::newRow("two print jobs") << "Echtbetrieb" << 2 << twice;
    QTest::newRow("negative") << "Echtbetrieb" << -1 << none;
    // "Testumgebung" gives one preview for any nonzero anzahl, negative included, and nothing for
    // zero. The lower-case answer does not match, so it prints normally.
    QTest::newRow("test environment, none") << "Testumgebung" << 0 << none;
    QTest::newRow("test environment, one") << "Testumgebung" << 1 << preview;
    QTest::newRow("test environment, two: one preview") << "Testumgebung" << 2 << preview;
    QTest::newRow("test environment, negative") << "Testumgebung" << -1 << preview;
    QTest::newRow("test environment in lower case prints") << "testumgebung" << 2 << twice;
}

void TestReceipt::copies()
{
    QFETCH(QString, testAnswer);
    QFETCH(int, anzahl);
    QFETCH(QList<OutputKind>, outputs);

    writeSimulation(QStringLiteral("info.test.NName = %1\n").arg(testAnswer));
    pay(QStringLiteral("12,34"));
    forgetOutput();
    // bonDrucken returns false in every row.
    QCOMPARE(entry()->bonDrucken(anzahl), false);

    QList<OutputKind> kinds;
    for (const Output& output : m_outputs) {
        kinds << output.kind;
        QCOMPARE(output.layout.label(QStringLiteral("QRlblBetrag1")).caption, QStringLiteral("12,34 EUR"));
        QCOMPARE(output.layout.memo(QStringLiteral("qrmemAnschrift")).lines, demoAddress);
    }
    QCOMPARE(kinds, outputs);

    // The receipt is filled even when nothing is printed; the test
    // environment is asked for only when something is to be printed.
    const QStringList asked = calls();
    QCOMPARE(asked.value(0), getinfo(QStringLiteral("waehrung"), QStringLiteral("egal")));
    // TID is asked twice, as for the demo address, so the receipt is filled even for zero copies.
    QCOMPARE(asked.count(user(QStringLiteral("TID"))), 2);
    // The test environment question comes only when anzahl is not zero.
    QCOMPARE(asked.contains(getinfo(QStringLiteral("test"), QStringLiteral("NName"))), anzahl != 0);
    QVERIFY(m_messages.isEmpty());
}

void TestReceipt::paymentPrintsBonTypCopies_data()
{
    QTest::addColumn<int>("bonTyp");

    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

void TestReceipt::paymentPrintsBonTypCopies()
{
    QFETCH(int, bonTyp);

    // The payment prints BonTyp copies at once, all of them print jobs, with "7" shown as "7,00
    // EUR".
    einstellungen_BonTyp = bonTyp;
    pay(QStringLiteral("7"));
    QCOMPARE(m_outputs.size(), bonTyp);
    for (const Output& output : m_outputs) {
        QCOMPARE(output.kind, OutputKind::Print);
        QCOMPARE(output.layout.label(QStringLiteral("QRlblBetrag1")).caption, QStringLiteral("7,00 EUR"));
    }
}

void TestReceipt::narrowRollUsesNarrowLayout()
{
    einstellungen_BonGroesse = 58;
    pay(QStringLiteral("12,34"));
    reprint();

    QCOMPARE(m_outputs.size(), 1);
    const Layout& bon = m_outputs[0].layout;
    // The 58 mm setting picks the narrow layout: a 58 mm page with a 47.89 mm band.
    QCOMPARE(bon.page.width, 58.0);
    QCOMPARE(bon.band.width, 47.89);
    const PdfText text = Rendered(bon).text();
    QVERIFY(std::abs(text.pages.value(0).width() - 58) < 0.18);
    const Geometry narrow = geometryOf(true);
    QVERIFY(near(text.only(QStringLiteral("Mitgliedsnr.")).mm.left(), narrow.band.x() + 2.38));
    QVERIFY(near(text.only(QStringLiteral("Transaktionsnr.")).mm.left(), narrow.band.x() + 2.38));
    QVERIFY(near(text.only(QStringLiteral("EUR")).mm.right(), narrow.band.x() + narrow.valueEdge));
    QVERIFY(near(text.only(QStringLiteral("100200")).mm.right(), narrow.band.x() + narrow.valueEdge));
    // The narrow layout's 8 points give 8 × 1.117 = 8.936 points of box height, converted to mm.
    const double eightPoint = 8 * 1.117 * ptToMm;
    QVERIFY(std::abs(text.only(QStringLiteral("Betrag")).mm.height() - eightPoint) < 0.1 * eightPoint);
}

void TestReceipt::unknownRollWidth_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QStringList>("messages");

    // This message shows only for a width other than 58 or 80 when there is something to print.
    QTest::newRow("to print") << 1
                              << QStringList{"Kein Bon gedruckt: Die Bongröße 70 mm gibt es nicht (58 oder 80 mm)."};
    QTest::newRow("none to print") << 0 << QStringList{};
}

void TestReceipt::unknownRollWidth()
{
    QFETCH(int, anzahl);
    QFETCH(QStringList, messages);

    pay(QStringLiteral("12,34"));
    forgetOutput();
    // Set after the payment, so only the bonDrucken call below meets this width.
    einstellungen_BonGroesse = 70;
    // With anzahl 0 nothing is printed and no message shows.
    entry()->bonDrucken(anzahl);
    QVERIFY(m_outputs.isEmpty());
    QCOMPARE(m_messages, messages);
    // The message goes through the message window, not the error presenter.
    QVERIFY(m_errors.isEmpty());
}

// QTEST_MAIN creates the application object the windows need and runs the slots in declaration
// order.
QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
