// The daily report of a chosen day: the print button of the daily-report
// window pressed against day files written by hand, with the stand-in
// payment library; print jobs and previews are caught by the output sink, and
// the reports are read back from PDF.
#include "tests/desk/DeskWindows.h"

#include "dailyreport/unitRepTagesbericht.h"
#include "dailyreport/unitRepTagesbericht58.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/unitRepBon.h"
#include "platform/BitmapButton.h"
#include "platform/MonthCalendar.h"
#include "platform/TextList.h"

#include "Faults.h"
#include "PdfText.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

using namespace platform::report;
using namespace pdftext;

Q_DECLARE_METATYPE(platform::report::OutputKind)

namespace {

constexpr double tolerance = 0.5; // mm
const QDate tag(2018, 9, 17);
const QString links = QStringLiteral("QRmemTransaktionenLinks");
const QString rechts = QStringLiteral("QRmemTransaktionenRechts");
const QString datum = QStringLiteral("QRlblDatum");
const QString keineTransaktionen = QStringLiteral("Keine Transaktionen am 17.09.2018 gefunden!");

// Day-file lines as the desk writes them.
const QByteArray zahlung47("47;815;12,5;17-09-2018;14:05:09;EUR;\r\n");
const QByteArray zahlung48("48;100200;50;17-09-2018;15:30:00;EUR;\r\n");
const QStringList links47{QStringLiteral("#47 * 815"), QStringLiteral("17-09-2018 14:05:09"), QStringLiteral(" ")};
const QStringList links48{QStringLiteral("#48 * 100200"), QStringLiteral("17-09-2018 15:30:00"), QStringLiteral(" ")};

QStringList amountLines(const QString& amount)
{
    return {amount, QStringLiteral(" "), QStringLiteral(" ")};
}

// Where a layout puts its band on the page and its texts in the band, in mm.
struct Geometry {
    QPointF band;
    double pageWidth;
    double leftColumn;      // left edge of the left column
    double rightColumn;     // right edge of the right column
    double columnsTop;
    double columnPoints;    // text size of the columns
    QPointF title;          // "Tagestransaktionen vom"
    QPointF date;           // the date label
};

Geometry geometryOf(bool narrow)
{
    if (narrow)
        return {{0, 3}, 58, 1.9, 47.9, 57.4, 7, {1.6, 44.5}, {1.6, 49.5}};
    return {{5, 3}, 80, 0.3, 69.8, 61.4, 10, {1.6, 46.8}, {1.6, 52.1}};
}

bool near(double actual, double expected)
{
    return std::abs(actual - expected) < tolerance;
}

QStringList wordsOf(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString getinfo(const QString& typ, const QString& feld)
{
    return QStringLiteral("getinfo(\"%1\", \"%2\")").arg(typ, feld);
}

// Every text a layout holds: captions and memo lines.
QStringList allTexts(const Layout& layout)
{
    QStringList texts;
    for (const Item& item : layout.items) {
        if (const auto* label = std::get_if<Label>(&item))
            texts << label->caption;
        else if (const auto* memo = std::get_if<Memo>(&item))
            texts << memo->lines;
    }
    return texts;
}

QByteArray bitmapOf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

struct Output {
    OutputKind kind;
    Layout layout;
};

} // namespace

class TestTagesbericht : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workedExamples_data();
    void workedExamples();
    void emptyDayFile();
    void lineFields_data();
    void lineFields();
    void paymentsAfterAnOddDayFile_data();
    void paymentsAfterAnOddDayFile();
    void lineEditedByHandCountsOnce_data();
    void lineEditedByHandCountsOnce();
    void amountNoNumber_data();
    void amountNoNumber();
    void noDayFile_data();
    void noDayFile();
    void unreadableDayFile_data();
    void unreadableDayFile();
    void outputKind_data();
    void outputKind();
    void unknownRollWidth_data();
    void unknownRollWidth();
    void sameDayTwiceGivesTheSameReport();
    void libraryQuestions_data();
    void libraryQuestions();
    void logoFile_data();
    void logoFile();

private:
    TformTagesberichtDrucken* window() const { return formTagesberichtDrucken; }
    void writeDayFile(const QByteArray& bytes, QDate day = tag);
    void press(QDate day = tag);

    std::unique_ptr<DeskWindows> m_desk;
    QList<Output> m_outputs;
    QStringList m_messages; // texts of the message window
};

// A started desk on a German system whose library prints (no test
// environment), a roll of 80 mm, and the daily-report window open.
void TestTagesbericht::init()
{
    m_desk = std::make_unique<DeskWindows>();
    m_desk->writeLibrary(QStringLiteral("info.test.NName = Echtbetrieb\n"));
    einstellungen_BonGroesse = 80;
    m_outputs.clear();
    m_messages.clear();
    m_desk->onModal = [this](QDialog& window) {
        if (&window == formDialog)
            m_messages << formDialog->lblMeldung->text();
        return int(QDialog::Accepted);
    };
    setOutputSink([this](OutputKind kind, const Layout& layout) { m_outputs.append({kind, layout}); });
    window()->show();
}

void TestTagesbericht::cleanup()
{
    m_desk.reset();
}

void TestTagesbericht::writeDayFile(const QByteArray& bytes, QDate day)
{
    writeBytes(transaktionsDateiName(day), bytes);
}

// Chooses the day on the calendar and presses the print button.
void TestTagesbericht::press(QDate day)
{
    window()->ADVSCALDatum->setSelectedDate(day.startOfDay());
    m_desk->clearCalls();
    window()->btnTagesberichtDrucken->click();
}

void TestTagesbericht::workedExamples_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");

    const QStringList one = amountLines(QStringLiteral("12,50 EUR"));
    const QStringList two = one + amountLines(QStringLiteral("50,00 EUR"));
    QTest::newRow("80 mm, one payment") << false << zahlung47 << links47
                                        << one + QStringList{QStringLiteral("Summe: 12,50 EUR")};
    QTest::newRow("80 mm, two payments") << false << zahlung47 + zahlung48 << links47 + links48
                                         << two + QStringList{QStringLiteral("Summe: 62,50 EUR")};
    QTest::newRow("58 mm, two payments") << true << zahlung47 + zahlung48 << links47 + links48
                                         << two + QStringList{QStringLiteral("Summe: 62,50 EUR")};
}

void TestTagesbericht::workedExamples()
{
    QFETCH(bool, narrow);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);

    einstellungen_BonGroesse = narrow ? 58 : 80;
    writeDayFile(file);
    press();

    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].kind, OutputKind::Print);
    const Layout& bericht = m_outputs[0].layout;
    QCOMPARE(bericht.memo(links).lines, left);
    QCOMPARE(bericht.memo(rechts).lines, right);
    QCOMPARE(bericht.label(datum).caption, QStringLiteral("17.09.2018"));
    QVERIFY(!window()->isVisible());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_desk->errors.isEmpty());

    // On paper: the title on one line, the date label in the locale's short
    // date, and the stored dashed date in each payment's line.
    const Geometry g = geometryOf(narrow);
    const Rendered rendered(bericht);
    const PdfText text = rendered.text();
    QCOMPARE(text.pages.size(), 1);
    QVERIFY(near(text.pages[0].width(), g.pageWidth));
    const Word title = text.only(QStringLiteral("Tagestransaktionen"));
    QVERIFY(near(title.mm.left(), g.band.x() + g.title.x()));
    QVERIFY(near(title.mm.top(), g.band.y() + g.title.y()));
    QCOMPARE(textsOf(wordsAt(text, title.mm.top())), (QStringList{QStringLiteral("Tagestransaktionen"), QStringLiteral("vom")}));
    const Word date = text.only(QStringLiteral("17.09.2018"));
    QVERIFY(near(date.mm.left(), g.band.x() + g.date.x()));
    QVERIFY(near(date.mm.top(), g.band.y() + g.date.y()));
    QCOMPARE(text.find(QStringLiteral("17-09-2018")).size(), left.size() / 3);

    // The columns line by line, side by side from the same height: the left
    // lines from the left column's edge, the right ones up to the right
    // column's edge; the total alone on the last line.
    const QImage page = rendered.raster();
    const double pitch = g.columnPoints * 1.117 * ptToMm;
    for (qsizetype i = 0; i < right.size(); ++i) {
        const QList<Word> line = wordsAt(text, g.band.y() + g.columnsTop + i * pitch);
        const QStringList leftWords = wordsOf(left.value(i));
        const QStringList rightWords = wordsOf(right.value(i));
        QCOMPARE(textsOf(line), leftWords + rightWords);
        if (!leftWords.isEmpty())
            QVERIFY(near(line.first().mm.left(), g.band.x() + g.leftColumn));
        if (!rightWords.isEmpty())
            QVERIFY(near(line.last().mm.right(), g.band.x() + g.rightColumn));
        // A left line reaching under the right column stays readable to its
        // end.
        for (const Word& word : line) {
            const QRectF end = word.mm.adjusted(word.mm.width() * 2 / 3, 0, 0, 0);
            QVERIFY2(darkPixels(page, end) > 0, qPrintable(word.text));
        }
    }
}

// A day file without lines still gives a report: no date, no payment, the
// total of nothing without a currency.
void TestTagesbericht::emptyDayFile()
{
    writeDayFile(QByteArray());
    press();

    QCOMPARE(m_outputs.size(), 1);
    const Layout& bericht = m_outputs[0].layout;
    QCOMPARE(bericht.label(datum).caption, QString());
    QCOMPARE(bericht.memo(links).lines, QStringList());
    QCOMPARE(bericht.memo(rechts).lines, QStringList{QStringLiteral("Summe: 0,00 ")});
    QVERIFY(!window()->isVisible());

    const PdfText text = Rendered(bericht).text();
    QCOMPARE(text.find(QStringLiteral("Tagestransaktionen")).size(), 1);
    QVERIFY(text.find(QStringLiteral("17.09.2018")).isEmpty());
    const Word summe = text.only(QStringLiteral("Summe:"));
    QCOMPARE(textsOf(wordsAt(text, summe.mm.top())), (QStringList{QStringLiteral("Summe:"), QStringLiteral("0,00")}));
}

// How a line falls into its six fields: each ";" ends one, what follows the
// sixth is dropped, and missing fields stay empty.
void TestTagesbericht::lineFields_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");

    const QStringList right47 = amountLines(QStringLiteral("12,50 EUR")) + QStringList{QStringLiteral("Summe: 12,50 EUR")};
    QTest::newRow("text after the sixth field") << QByteArray("47;815;12,5;17-09-2018;14:05:09;EUR;geheim;mehr\r\n")
                                                << links47 << right47;
    QTest::newRow("last field without its ;") << QByteArray("47;815;12,5;17-09-2018;14:05:09;EUR") << links47
                                              << right47;
    QTest::newRow("three fields") << QByteArray("47;815;7\r\n")
                                  << QStringList{QStringLiteral("#47 * 815"), QStringLiteral(" "), QStringLiteral(" ")}
                                  << amountLines(QStringLiteral("7,00 ")) + QStringList{QStringLiteral("Summe: 7,00 ")};
    QTest::newRow("different currencies")
        << zahlung47 + QByteArray("48;100200;50;17-09-2018;15:30:00;CHF;\r\n") << links47 + links48
        << amountLines(QStringLiteral("12,50 EUR")) + amountLines(QStringLiteral("50,00 CHF"))
               + QStringList{QStringLiteral("Summe: 62,50 CHF")};
    // Zeros that a power loss left at the end of the file, with payments
    // written after them: they hide none of them.
    QTest::newRow("a run of zeros between payments")
        << zahlung47 + zahlung48 + zahlung47 + QByteArray(43, '\0') + zahlung48 + zahlung47 + zahlung48
        << links47 + links48 + links47 + links48 + links47 + links48
        << amountLines(QStringLiteral("12,50 EUR")) + amountLines(QStringLiteral("50,00 EUR"))
               + amountLines(QStringLiteral("12,50 EUR")) + amountLines(QStringLiteral("50,00 EUR"))
               + amountLines(QStringLiteral("12,50 EUR")) + amountLines(QStringLiteral("50,00 EUR"))
               + QStringList{QStringLiteral("Summe: 187,50 EUR")};
    QTest::newRow("negative amount, Windows-1252 currency")
        << zahlung47 + QByteArray("48;100200;-2,5;17-09-2018;15:30:00;\x80;\r\n") << links47 + links48
        << amountLines(QStringLiteral("12,50 EUR")) + amountLines(QStringLiteral("-2,50 €"))
               + QStringList{QStringLiteral("Summe: 10,00 €")};
}

void TestTagesbericht::lineFields()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);

    writeDayFile(file);
    press();

    QCOMPARE(m_outputs.size(), 1);
    const Layout& bericht = m_outputs[0].layout;
    QCOMPARE(bericht.memo(links).lines, left);
    QCOMPARE(bericht.memo(rechts).lines, right);
    for (const QString& printed : allTexts(bericht))
        QVERIFY(!printed.contains(QStringLiteral("geheim")) && !printed.contains(QStringLiteral("mehr")));
}

// Today's file as a power loss, another program or a hand may leave it, the
// desk started on it, three payments: the report of the day shows the
// file's earlier lines as a reader saw them before, then the three payments,
// just as the report of a clean file of those lines does.
void TestTagesbericht::paymentsAfterAnOddDayFile_data()
{
    QTest::addColumn<QByteArray>("file");

    const auto in = [](QStringConverter::Encoding encoding, const QByteArray& lines) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(QString::fromLatin1(lines)));
    };
    const QByteArray drei = zahlung47 + zahlung48 + zahlung47;
    const QByteArray ohneZeilenende = zahlung48.chopped(2);
    const QByteArray nullen(43, '\0');
    QTest::newRow("zeros at the end") << drei + nullen;
    QTest::newRow("zeros between lines") << zahlung47 + QByteArray(4096, '\0') + zahlung48;
    QTest::newRow("no line break at the end") << ohneZeilenende;
    QTest::newRow("no line break, then zeros") << ohneZeilenende + nullen;
    QTest::newRow("zeros only") << QByteArray(4096, '\0');
    QTest::newRow("UTF-8, zeros at the end") << in(QStringConverter::Utf8, drei) + nullen;
    QTest::newRow("UTF-8, a character cut short at the end") << in(QStringConverter::Utf8, ohneZeilenende) + "\xE2\x82";
    QTest::newRow("UTF-8, the mark after zeros") << nullen + in(QStringConverter::Utf8, drei);
    QTest::newRow("UTF-16 LE, an odd run of zeros at the end") << in(QStringConverter::Utf16LE, drei) + nullen;
    QTest::newRow("UTF-16 LE, half a code unit at the end") << in(QStringConverter::Utf16LE, drei) + "7";
    QTest::newRow("UTF-16 LE, a zero before the mark") << QByteArray(1, '\0') + in(QStringConverter::Utf16LE, zahlung47);
    QTest::newRow("UTF-16 BE, zeros before the mark, no line break")
        << QByteArray(3, '\0') + in(QStringConverter::Utf16BE, ohneZeilenende);
    QTest::newRow("UTF-16 BE, zeros at the end") << in(QStringConverter::Utf16BE, drei) + QByteArray(4096, '\0');
}

void TestTagesbericht::paymentsAfterAnOddDayFile()
{
    QFETCH(QByteArray, file);
    const QDate heute = QDate::currentDate();
    writeDayFile(file, heute);
    Initialisierung();   // the desk starts again on that file
    QStringList zeilen = platform::TextList::fromBytes(file).lines;
    for (const char* id : {"N-1", "N-2", "N-3"}) {
        const QDateTime jetzt(heute, QTime(14, 5, 9));
        transaktionSpeichern(QString::fromLatin1(id), QStringLiteral("100200"), QStringLiteral("1,5"), jetzt, jetzt,
                             QStringLiteral("EUR"));
        zeilen << QStringLiteral("%1;100200;1,5;%2;14:05:09;EUR;").arg(QString::fromLatin1(id), datumText(heute));
    }
    writeDayFile(platform::TextList{zeilen, platform::TextEncoding::Utf8}.toBytes());
    press(heute);
    window()->show();
    press();
    if (QDate::currentDate() != heute)
        QSKIP("the day changed during the test");

    QCOMPARE(m_desk->errors, QStringList());
    QCOMPARE(m_outputs.size(), 2);
    QCOMPARE(m_outputs[0].layout.memo(links).lines.size(), 3 * zeilen.size());
    for (const QString& memo : {links, rechts})
        QCOMPARE(m_outputs[0].layout.memo(memo).lines, m_outputs[1].layout.memo(memo).lines);
}

// Today's amount of one payment changed by hand in the file while the desk
// runs, then one more payment: the report counts that payment once, with
// the desk's amount where the lock is held (the desk writes its line again)
// and with the hand's where it is not (the desk only appends).
void TestTagesbericht::lineEditedByHandCountsOnce_data()
{
    QTest::addColumn<bool>("gesperrt");
    QTest::addColumn<QString>("betrag");   // of T-1 on the report
    QTest::addColumn<QString>("summe");
    QTest::newRow("with the lock") << true << "1,00 EUR" << "Summe: 4,50 EUR";
    QTest::newRow("without the lock") << false << "9,00 EUR" << "Summe: 12,50 EUR";
}

void TestTagesbericht::lineEditedByHandCountsOnce()
{
    QFETCH(bool, gesperrt);
    QFETCH(QString, betrag);
    QFETCH(QString, summe);
    const faults::Scope scope;
    if (!gesperrt)
        faults::add({faults::Call::Lock, "/.sperre\n", ENOLCK, 0, INT_MAX});
    const QDate heute = QDate::currentDate();
    const auto zeile = [&](const char* id, const char* amount) {
        return QStringLiteral("%1;100200;%2;%3;14:05:09;EUR;").arg(QLatin1String(id), QLatin1String(amount), datumText(heute));
    };
    writeDayFile(platform::TextList{{zeile("T-1", "1"), zeile("T-2", "2")}, platform::TextEncoding::Ansi}.toBytes(), heute);
    Initialisierung();
    writeDayFile(platform::TextList{{zeile("T-1", "9"), zeile("T-2", "2")}, platform::TextEncoding::Ansi}.toBytes(), heute);
    const QDateTime jetzt(heute, QTime(14, 5, 9));
    transaktionSpeichern(QStringLiteral("N-1"), QStringLiteral("100200"), QStringLiteral("1,5"), jetzt, jetzt,
                         QStringLiteral("EUR"));
    press(heute);
    if (QDate::currentDate() != heute)
        QSKIP("the day changed during the test");

    QCOMPARE(m_desk->errors, QStringList());
    QCOMPARE(m_outputs.size(), 1);
    const Layout& bericht = m_outputs[0].layout;
    QCOMPARE(bericht.memo(links).lines.filter(QStringLiteral("#")),
             (QStringList{QStringLiteral("#T-1 * 100200"), QStringLiteral("#T-2 * 100200"), QStringLiteral("#N-1 * 100200")}));
    QCOMPARE(bericht.memo(rechts).lines.filter(QStringLiteral("EUR")),
             (QStringList{betrag, QStringLiteral("2,00 EUR"), QStringLiteral("1,50 EUR"), summe}));
}

// An amount that is no number in the locale ends the press with the
// conversion error: nothing printed, the window stays open, no message of
// its own.
void TestTagesbericht::amountNoNumber_data()
{
    QTest::addColumn<QString>("amount");

    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("decimal point") << "12.5";
}

void TestTagesbericht::amountNoNumber()
{
    QFETCH(QString, amount);

    writeDayFile(zahlung47 + "48;100200;" + amount.toLatin1() + ";17-09-2018;15:30:00;EUR;\r\n");
    press();

    QCOMPARE(m_desk->errors, QStringList{QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(amount)});
    QVERIFY(m_outputs.isEmpty());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(window()->isVisible());
}

// Without a day file: the message names the day in the locale's short date,
// nothing is printed, and the window stays open for another day.
void TestTagesbericht::noDayFile_data()
{
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("message");

    QTest::newRow("German") << false << keineTransaktionen;
    QTest::newRow("US") << true << "Keine Transaktionen am 9/17/2018 gefunden!";
}

void TestTagesbericht::noDayFile()
{
    QFETCH(bool, us);
    QFETCH(QString, message);

    if (us)
        platform::SystemLocale::setCurrent(platform::SystemLocale::us());
    const QDate andererTag = tag.addDays(1);
    writeDayFile(zahlung48, andererTag);
    press();

    QCOMPARE(m_messages, QStringList{message});
    QVERIFY(m_outputs.isEmpty());
    QVERIFY(m_desk->errors.isEmpty());
    QVERIFY(window()->isVisible());

    press(andererTag);
    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].layout.memo(links).lines, links48);
    QVERIFY(!window()->isVisible());
}

// A day file that cannot be read, or even looked at, or that is no regular
// file: its own message, then the window's, and nothing waits for a pipe.
void TestTagesbericht::unreadableDayFile_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("folder at its name") << "folder";
    QTest::newRow("pipe at its name") << "pipe";
    QTest::newRow("a look fails") << "look";
}

void TestTagesbericht::unreadableDayFile()
{
    QFETCH(QString, art);
    const QByteArray name = QFile::encodeName(transaktionsDateiName(tag));
    const faults::Scope scope;
    if (art == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(transaktionsDateiName(tag)));
    else if (art == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    else
        faults::add({faults::Call::Any, "Transaktion vom", EIO, 0, 1000});
    press();

    QCOMPARE(m_messages, (QStringList{QStringLiteral("Fehler beim Lesen der Transaktionen!"), keineTransaktionen}));
    QVERIFY(m_outputs.isEmpty());
    QVERIFY(m_desk->errors.isEmpty());
    QVERIFY(window()->isVisible());
}

// The test environment previews, exactly by its name; anything else prints.
// Either way a report was produced, and the window closes.
void TestTagesbericht::outputKind_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<OutputKind>("kind");

    QTest::newRow("Testumgebung") << "Testumgebung" << OutputKind::Preview;
    QTest::newRow("lower case") << "testumgebung" << OutputKind::Print;
    QTest::newRow("live system") << "Echtbetrieb" << OutputKind::Print;
    QTest::newRow("empty") << "" << OutputKind::Print;
}

void TestTagesbericht::outputKind()
{
    QFETCH(QString, answer);
    QFETCH(OutputKind, kind);

    m_desk->writeLibrary(QStringLiteral("info.test.NName = ") + answer + QLatin1Char('\n'));
    writeDayFile(zahlung47);
    press();

    QCOMPARE(m_outputs.size(), 1);
    QCOMPARE(m_outputs[0].kind, kind);
    QCOMPARE(m_outputs[0].layout.memo(links).lines, links47);
    QVERIFY(!window()->isVisible());
}

// A roll width of neither 58 nor 80 mm: a message, no report, and the
// library is not asked.
void TestTagesbericht::unknownRollWidth_data()
{
    QTest::addColumn<int>("width");

    QTest::newRow("70") << 70;
    QTest::newRow("0") << 0;
}

void TestTagesbericht::unknownRollWidth()
{
    QFETCH(int, width);

    einstellungen_BonGroesse = width;
    writeDayFile(zahlung47);
    press();

    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Kein Tagesbericht gedruckt: Die Bongröße %1 mm gibt es nicht (58 oder 80 mm).")
                             .arg(width)});
    QVERIFY(m_outputs.isEmpty());
    QCOMPARE(m_desk->calls(), QStringList());
    QVERIFY(window()->isVisible());
}

// Each press starts from a fresh layout: nothing of the first report is
// carried into the second.
void TestTagesbericht::sameDayTwiceGivesTheSameReport()
{
    writeDayFile(zahlung47 + zahlung48);
    press();
    window()->show();
    press();

    QCOMPARE(m_outputs.size(), 2);
    for (const QString& memo : {links, rechts, QStringLiteral("qrmemAnschrift")})
        QCOMPARE(m_outputs[1].layout.memo(memo).lines, m_outputs[0].layout.memo(memo).lines);
    QCOMPARE(m_outputs[1].layout.label(datum).caption, m_outputs[0].layout.label(datum).caption);

    const PdfText first = Rendered(m_outputs[0].layout).text();
    const PdfText second = Rendered(m_outputs[1].layout).text();
    QCOMPARE(second.words.size(), first.words.size());
    for (qsizetype i = 0; i < first.words.size(); ++i) {
        QCOMPARE(second.words[i].text, first.words[i].text);
        QVERIFY(near(second.words[i].mm.top(), first.words[i].mm.top()));
    }
}

// The address header by the receipt's rule, then, only for a day file that
// was read, the question for the test environment.
void TestTagesbericht::libraryQuestions_data()
{
    QTest::addColumn<bool>("dayFile");

    QTest::newRow("day file") << true;
    QTest::newRow("no day file") << false;
}

void TestTagesbericht::libraryQuestions()
{
    QFETCH(bool, dayFile);

    m_desk->writeLibrary(QStringLiteral("info.test.NName = Echtbetrieb\ninfo.user.Strasse = Hauptstrasse 1\n"));
    if (dayFile)
        writeDayFile(zahlung47);
    press();

    auto user = [](const char* feld) { return getinfo(QStringLiteral("user"), QString::fromLatin1(feld)); };
    QStringList asked{user("NName"), user("NName"), user("Strasse"), user("PLZ"),     user("Ort"),
                      user("PLZ"),   user("Ort"),   user("TELEFON"), user("TELEFON"), user("TID"), user("TID")};
    if (dayFile)
        asked << getinfo(QStringLiteral("test"), QStringLiteral("NName"));
    QCOMPARE(m_desk->calls(), asked);

    QCOMPARE(m_outputs.size(), dayFile ? 1 : 0);
    if (dayFile)
        QCOMPARE(m_outputs[0].layout.memo(QStringLiteral("qrmemAnschrift")).lines,
                 (QStringList{QStringLiteral("Muster-Laden"), QStringLiteral("12345 Musterstadt"),
                              QStringLiteral("0123 456789"), QStringLiteral("TID: 4711")}));
}

// "logo.bmp" in the working folder replaces the built-in logo when it loads;
// anything else keeps the built-in one, without a message.
void TestTagesbericht::logoFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("loads");

    QImage green(40, 8, QImage::Format_RGB32);
    green.fill(QColor(0x20, 0xA0, 0x40));
    const QByteArray bitmap = bitmapOf(green);
    QTest::newRow("no file") << QByteArray() << false << false;
    QTest::newRow("a directory") << QByteArray() << true << false;
    QTest::newRow("no bitmap") << QByteArray("kein Bild") << false << false;
    QTest::newRow("bitmap cut short") << bitmap.left(bitmap.size() / 2) << false << false;
    QTest::newRow("a bitmap") << bitmap << false << true;
}

void TestTagesbericht::logoFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QFETCH(bool, loads);

    if (directory)
        QVERIFY(QDir().mkdir(QStringLiteral("logo.bmp")));
    else if (!content.isNull())
        writeBytes(QStringLiteral("logo.bmp"), content);
    writeDayFile(zahlung47);
    press();

    QCOMPARE(m_outputs.size(), 1);
    const QImage logo = m_outputs[0].layout.image(QStringLiteral("QRIMGLogo")).picture;
    if (loads) {
        QCOMPARE(logo.size(), QSize(40, 8));
        QCOMPARE(logo.pixelColor(0, 0), QColor(0x20, 0xA0, 0x40));
    } else {
        QCOMPARE(logo, eingebautesLogo());
        QCOMPARE(logo.size(), QSize(355, 70));
        QCOMPARE(logo.format(), QImage::Format_Indexed8);
    }
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_desk->errors.isEmpty());
}

QTEST_MAIN(TestTagesbericht)
#include "tst_tagesbericht.moc"
