/*
 * Tests for TextList, which turns file bytes into lines and back: BOM detection with a
 * Windows-1252 fallback, line break and NUL handling, CR LF output, save and load round trips,
 * failures that must leave the list or file untouched, and bounded loading of a file's head. Each
 * data-driven slot pairs with its _data function, whose rows QtTest feeds one at a time through
 * QFETCH. Files are written and read in the shared temporary folder m_dir with writeBytes and
 * readBytes. Read failures are forced through the faults helpers.
 */
#include "platform/DeskError.h"
#include "platform/TextList.h"
#include "Faults.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using platform::DeskError;
using platform::TextBound;
using platform::TextEncoding;
using platform::TextList;

// Needed so these types can be table columns for addColumn and QFETCH.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(TextList::Loaded)

namespace {

// Copies the QString's UTF-16 code units as raw memory, two bytes each, so the byte order is the
// host's; on a little-endian host "a" becomes 61 00.
QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Writes each code unit high byte first, so '€' (U+20AC) becomes 20 AC; a surrogate pair is two
// QChars and is written as two units.
QByteArray utf16be(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// A bound small enough to see its edges.
constexpr TextBound smallBound{.lines = 4, .characters = 20};

} // namespace

// QtTest runs the private slots in the order they are declared, and before each slot with a _data
// partner it runs that partner to build the rows.
class TestTextList : public QObject {
    Q_OBJECT

private slots:
    void fromBytes_data();
    void fromBytes();
    void toBytes_data();
    void toBytes();
    void saveAndLoadKeepEncoding_data();
    void saveAndLoadKeepEncoding();
    void loadFailureLeavesListUnchanged_data();
    void loadFailureLeavesListUnchanged();
    void failingSaveLeavesOldFile();
    void largeFileLoads();
    void cutToBound_data();
    void cutToBound();
    void loadHeadFromFile_data();
    void loadHeadFromFile();

private:
    // One folder for the whole test object, so a file name reused by rows or slots, such as
    // kopf.txt, is overwritten each time.
    QTemporaryDir m_dir;
};

void TestTextList::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextEncoding>("encoding");

    const QString euroLine = QStringLiteral("Grüße €");

    // EF BB BF selects UTF-8 and is not part of the text, and the final CR LF adds no empty line.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF") + euroLine.toUtf8() + "\r\nb\r\n"
                              << QStringList { euroLine, "b" } << TextEncoding::Utf8;
    // Only the leading BOM is taken as a marker; the second one stays in the text as U+FEFF.
    QTest::newRow("utf8 bom, second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx")
                                                  << QStringList { QStringLiteral("\uFEFFx") } << TextEncoding::Utf8;
    QTest::newRow("utf16le bom") << QByteArray("\xFF\xFE") + utf16le(euroLine + "\r\nb")
                                 << QStringList { euroLine, "b" } << TextEncoding::Utf16LE;
    QTest::newRow("utf16be bom") << QByteArray("\xFE\xFF") + utf16be(euroLine + "\nb\n")
                                 << QStringList { euroLine, "b" } << TextEncoding::Utf16BE;
    // The emoji is a surrogate pair and stays as two code units in one line.
    QTest::newRow("utf16 surrogate pair") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("a\U0001F600"))
                                          << QStringList { QStringLiteral("a\U0001F600") } << TextEncoding::Utf16LE;
    // A BOM with nothing after it still sets the encoding but gives no lines.
    QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << QStringList {} << TextEncoding::Utf8;

    // Without a BOM the bytes are read as Windows-1252: FC is ü, 80 is € and 9F is Ÿ, while 81,
    // 8D, 8F, 90 and 9D come out as the C1 controls with the same numbers.
    QTest::newRow("no bom is windows-1252") << QByteArray("Gr\xFC\xDF" "e \x80 \x81\x8D\x8F\x90\x9D \x9F")
                                            << QStringList { QStringLiteral("Grüße € \u0081\u008D\u008F\u0090\u009D Ÿ") }
                                            << TextEncoding::Ansi;
    // There is no guessing of UTF-8: C3 A4 stays two Windows-1252 characters.
    QTest::newRow("no bom, utf-8 bytes still windows-1252") << QByteArray("\xC3\xA4")
                                                            << QStringList { QStringLiteral("Ã¤") } << TextEncoding::Ansi;
    // BOM bytes count only at the very start.
    QTest::newRow("bom-like bytes later are text") << QByteArray("a\xEF\xBB\xBF")
                                                   << QStringList { QStringLiteral("aï»¿") } << TextEncoding::Ansi;

    // Each of CR LF, lone CR and lone LF ends one line, and one break at the end of the text adds
    // no empty line.
    QTest::newRow("lf only") << QByteArray("a\nb\nc") << QStringList { "a", "b", "c" } << TextEncoding::Ansi;
    QTest::newRow("cr only") << QByteArray("a\rb\rc\r") << QStringList { "a", "b", "c" } << TextEncoding::Ansi;
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << QStringList { "a", "b", "c", "d" } << TextEncoding::Ansi;
    // LF followed by CR is not a pair, so it makes two breaks and an empty line between them.
    QTest::newRow("lf then cr is two breaks") << QByteArray("a\n\rb") << QStringList { "a", "", "b" } << TextEncoding::Ansi;
    // CR CR LF reads as a lone CR and then a CR LF.
    QTest::newRow("cr cr lf is two breaks") << QByteArray("a\r\r\nb") << QStringList { "a", "", "b" } << TextEncoding::Ansi;
    QTest::newRow("trailing break") << QByteArray("a\r\n") << QStringList { "a" } << TextEncoding::Ansi;
    QTest::newRow("trailing lone cr") << QByteArray("a\r") << QStringList { "a" } << TextEncoding::Ansi;
    // Only the last break is dropped, so the second CR LF leaves one empty line.
    QTest::newRow("two trailing breaks") << QByteArray("a\r\n\r\n") << QStringList { "a", "" } << TextEncoding::Ansi;
    // A text that is just one break is one empty line, while an empty text has no lines at all.
    QTest::newRow("only a break") << QByteArray("\r\n") << QStringList { "" } << TextEncoding::Ansi;
    QTest::newRow("empty") << QByteArray() << QStringList {} << TextEncoding::Ansi;

    // A NUL hides nothing: the zeros that a power loss can leave in a file
    // are dropped, and the lines around them stay.
    QTest::newRow("nul dropped in ansi text") << QByteArray("ab\r\ncd\0ef\r\ngh", 13)
                                              << QStringList { "ab", "cdef", "gh" } << TextEncoding::Ansi;
    QTest::newRow("nul first") << QByteArray("\0ab", 3) << QStringList { "ab" } << TextEncoding::Ansi;
    // Forty-three zeros between two lines vanish without leaving an empty line.
    QTest::newRow("run of zeros between lines") << QByteArray("a;\r\n") + QByteArray(43, '\0') + "b;\r\nc;\r\n"
                                                << QStringList { "a;", "b;", "c;" } << TextEncoding::Ansi;
    // In UTF-16 a NUL is a zero code unit (two zero bytes); it is dropped, so "b" and "c" end up
    // on one line.
    QTest::newRow("nul dropped in utf16 text") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("a\r\nb")) + QByteArray(2, '\0') + utf16le("c")
                                               << QStringList { "a", "bc" } << TextEncoding::Utf16LE;
    // Zero bytes ahead of the BOM are skipped before detection, so FE FF is still found; the
    // following 00 61 is then read as the big-endian 'a'.
    QTest::newRow("zeros before a bom") << QByteArray("\0\0\xFE\xFF\0a", 6) << QStringList { "a" } << TextEncoding::Utf16BE;
    // The zero is dropped first, which leaves EF BB BF whole and detected as UTF-8.
    QTest::newRow("zero inside a bom") << QByteArray("\xEF\0\xBB\xBF" "a", 5) << QStringList { "a" } << TextEncoding::Utf8;
    QTest::newRow("nul dropped in utf8 text") << QByteArray("\xEF\xBB\xBF" "a\0b", 6) << QStringList { "ab" } << TextEncoding::Utf8;

    // Bad bytes, including the cut-off C3 at the end, each become U+FFFD.
    QTest::newRow("invalid utf8") << QByteArray("\xEF\xBB\xBF" "a\xFF" "b\xC3")
                                  << QStringList { QStringLiteral("a\uFFFDb\uFFFD") } << TextEncoding::Utf8;
    // "A\0" is one full little-endian unit; the lone "B" left over is dropped.
    QTest::newRow("odd utf16 byte dropped") << QByteArray("\xFF\xFE" "A\0B", 5)
                                            << QStringList { "A" } << TextEncoding::Utf16LE;
    // One byte after the BOM is not a full code unit, so no lines are left, but the encoding still
    // comes from the BOM.
    QTest::newRow("utf16 bom with one byte") << QByteArray("\xFE\xFF" "A")
                                             << QStringList {} << TextEncoding::Utf16BE;
}

void TestTextList::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(TextEncoding, encoding);

    const TextList list = TextList::fromBytes(bytes);
    QCOMPARE(list.lines, lines);
    QCOMPARE(list.encoding, encoding);
}

// Every line is written with CR LF, the last one too; Ansi gets no BOM, and the three Unicode
// encodings get theirs.
void TestTextList::toBytes_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    const QStringList lines { QStringLiteral("ä€"), QString() };
    // In Windows-1252 ä is E4 and € is 80; the empty second line still gets its own CR LF.
    QTest::newRow("ansi") << TextEncoding::Ansi << lines << QByteArray("\xE4\x80\r\n\r\n");
    // Characters with no Windows-1252 byte become '?': Ł, the emoji (one '?' for the whole pair)
    // and U+0080, whose byte 80 is already taken by €; U+0081 goes back to byte 81.
    QTest::newRow("ansi, unmappable is ?") << TextEncoding::Ansi
                                           << QStringList { QStringLiteral("Łx\U0001F600\u0080\u0081") }
                                           << QByteArray("?x??\x81\r\n");
    QTest::newRow("utf8") << TextEncoding::Utf8 << lines << QByteArray("\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\r\n\r\n");
    QTest::newRow("utf16le") << TextEncoding::Utf16LE << lines
                             << QByteArray("\xFF\xFE\xE4\x00\xAC\x20\r\0\n\0\r\0\n\0", 14);
    QTest::newRow("utf16be") << TextEncoding::Utf16BE << lines
                             << QByteArray("\xFE\xFF\x00\xE4\x20\xAC\0\r\0\n\0\r\0\n", 14);
    // An empty UTF-8 list is written as the BOM alone, and an empty Ansi list as no bytes at all.
    QTest::newRow("empty utf8 list is only the bom") << TextEncoding::Utf8 << QStringList {} << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("empty ansi list is empty") << TextEncoding::Ansi << QStringList {} << QByteArray();
}

void TestTextList::toBytes()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);

    TextList list;
    list.lines = lines;
    list.encoding = encoding;
    QCOMPARE(list.toBytes(), bytes);
}

// The originals end with LF, CR or no break at all, so saving has to turn each line end into CR
// LF.
void TestTextList::saveAndLoadKeepEncoding_data()
{
    QTest::addColumn<QByteArray>("original");

    QTest::newRow("ansi") << QByteArray("1;M1;12,5;17-09-2018;14:05:09;Gr\xFC" "n;\n");
    QTest::newRow("utf8") << QByteArray("\xEF\xBB\xBF" "1;M1;12,5;17-09-2018;14:05:09;\xC5\x81" "ad;\r");
    QTest::newRow("utf16le") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("1;M1;12,5;17-09-2018;14:05:09;€;"));
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF") + utf16be(QStringLiteral("1;M1;12,5;17-09-2018;14:05:09;€;\n"));
}

// A day file as it is used: loaded, one line appended, saved; the file keeps
// its encoding and BOM, and every line ends with CR LF.
void TestTextList::saveAndLoadKeepEncoding()
{
    QFETCH(QByteArray, original);
    // The data tag goes into the name, so each row writes its own file.
    const QString path = m_dir.filePath(QStringLiteral("Transaktion vom %1.txt").arg(QTest::currentDataTag()));
    writeBytes(path, original);

    TextList list;
    list.loadFromFile(path);
    const TextEncoding loadedEncoding = list.encoding;
    list.lines.append(QStringLiteral("2;M2;50;17-09-2018;14:06:00;Grün €;"));
    list.saveToFile(path);

    // The expected bytes come from decoding the original, adding the new line and encoding again,
    // which shows that a save writes exactly what toBytes gives for the loaded encoding.
    TextList expected = TextList::fromBytes(original);
    expected.lines.append(list.lines.last());
    QCOMPARE(readBytes(path), expected.toBytes());

    TextList reloaded;
    reloaded.loadFromFile(path);
    QCOMPARE(reloaded.encoding, loadedEncoding);
    QCOMPARE(reloaded.lines, list.lines);
    // A CR LF written in the file's own encoding, two bytes per character for UTF-16.
    const QByteArray crlf = loadedEncoding == TextEncoding::Utf16LE ? QByteArray("\r\0\n\0", 4)
        : loadedEncoding == TextEncoding::Utf16BE                    ? QByteArray("\0\r\0\n", 4)
                                                                     : QByteArray("\r\n");
    QVERIFY(readBytes(path).endsWith(crlf));
}

// Only a file that the system says does not exist is missing; whatever
// else cannot be read raises, and a pipe or a device is refused without
// waiting for it.
void TestTextList::loadFailureLeavesListUnchanged_data()
{
    QTest::addColumn<QString>("path");
    // reason holds the end of the expected error text; an empty value means the load must return
    // Missing instead of throwing.
    QTest::addColumn<QString>("reason");   // empty: missing
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    // The check means a pipe already in m_dir does not make mkfifo fail.
    if (!QFile::exists(pipe))
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("fehlt.txt")) << QString();
    // A folder in the path that does not exist counts as missing, like a missing file.
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("fehlt/datei.txt")) << QString();
    QTest::newRow("folder") << m_dir.path() << QStringLiteral("Unter diesem Namen besteht ein Ordner");
    QTest::newRow("pipe") << pipe << QStringLiteral("Unter diesem Namen besteht keine gewöhnliche Datei");
    // Reading /dev/zero would never end, so the device has to be refused without reading it.
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("Unter diesem Namen besteht keine gewöhnliche Datei");
    // eio.txt does not exist; the fault added in the test makes opening it fail with EIO, which is
    // not a missing file.
    QTest::newRow("a look that fails") << m_dir.filePath(QStringLiteral("eio.txt"))
                                       << QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
}

void TestTextList::loadFailureLeavesListUnchanged()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    TextList list;
    list.lines = QStringList { "alt" };
    list.encoding = TextEncoding::Utf16BE;
    const faults::Scope scope;
    // Injects an EIO failure when eio.txt is opened for reading, registered while the
    // faults::Scope above is in place.
    faults::add({ faults::Call::OpenRead, "eio.txt", EIO, 0, 2 });

    // Both loaders run on the same list, so after the first failure the second must still find the
    // old content.
    for (const bool head : { false, true }) {
        try {
            // A missing file returns Missing; every other case must throw a DeskError whose
            // message names the path and the reason. A return with a reason set, or a throw with
            // an empty reason, fails the row.
            const TextList::Loaded loaded = head ? list.loadHeadFromFile(path, smallBound) : list.loadFromFile(path);
            QCOMPARE(loaded, TextList::Loaded::Missing);
            QVERIFY(reason.isEmpty());
        } catch (const DeskError& e) {
            QCOMPARE(e.message(), QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, reason));
        }
        // The list keeps its old line and encoding whether the load returned or threw.
        QCOMPARE(list.lines, QStringList { "alt" });
        QCOMPARE(list.encoding, TextEncoding::Utf16BE);
    }
}

void TestTextList::failingSaveLeavesOldFile()
{
    // The target's name is taken by a folder: the rename fails after the data
    // was written, and the folder with its content stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("belegt.txt"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("belegt.txt")));
    writeBytes(path + QStringLiteral("/inhalt"), "alt");

    TextList list;
    list.lines = QStringList { "neu" };
    QVERIFY_THROWS_EXCEPTION(DeskError, list.saveToFile(path));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(readBytes(path + QStringLiteral("/inhalt")), QByteArray("alt"));
    // Hidden is included so that a dot-named temporary file left behind would show up; the folder
    // must contain no files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

void TestTextList::largeFileLoads()
{
    // \xFC is decoded as Windows-1252 ü, as the check on the first line expects.
    const QByteArray line("1234567890;M123;12,5;17-09-2018;14:05:09;Gr\xFCn;\r\n");
    const QString path = m_dir.filePath(QStringLiteral("gross.txt"));
    // 200,000 lines ending in CR LF, then 4 << 20 = 4,194,304 'x' with no break, so there are
    // 200,001 lines and the last one is 4 MiB long.
    writeBytes(path, line.repeated(200000) + QByteArray(4 << 20, 'x'));

    TextList list;
    list.loadFromFile(path);
    QCOMPARE(list.lines.size(), 200001);
    QCOMPARE(list.lines.first(), QStringLiteral("1234567890;M123;12,5;17-09-2018;14:05:09;Grün;"));
    QCOMPARE(list.lines.last().size(), 4 << 20);
}

void TestTextList::cutToBound_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("kept");

    // Breaks do not count as characters: 5 + 5 + 0 + 10 = 20, exactly the bound, so nothing is
    // cut.
    const QStringList exactlyAtBound { "abcde", "fghij", "", "klmnopqrst" };
    QTest::newRow("within both") << QStringList { "ab", "cd" } << QStringList { "ab", "cd" };
    QTest::newRow("exactly at both") << exactlyAtBound << exactlyAtBound;
    // Five lines holding four characters in all; only the line bound of 4 removes the fifth, empty
    // line.
    QTest::newRow("one line too many") << QStringList { "a", "b", "c", "d", "" } << QStringList { "a", "b", "c", "d" };
    // 15 characters in the first line leave room for 5 of the second.
    QTest::newRow("characters end inside a line") << QStringList { "abcdefghijklmno", "pqrstuvwxyz" }
                                                  << QStringList { "abcdefghijklmno", "pqrst" };
    // The bound is reached at the end of the second line, so "u" is dropped and no empty line is
    // left behind.
    QTest::newRow("characters end with a line") << QStringList { "abcdefghij", "klmnopqrst", "u" }
                                                << QStringList { "abcdefghij", "klmnopqrst" };
    QTest::newRow("one endless line") << QStringList { QString(100000, QLatin1Char('x')) }
                                      << QStringList { QString(20, QLatin1Char('x')) };
    // The 20th code unit would be the first half of the emoji, so the whole pair is dropped and 19
    // characters remain.
    QTest::newRow("surrogate pair not split") << QStringList { QStringLiteral("abcdefghijklmnopqrs\U0001F600") }
                                              << QStringList { "abcdefghijklmnopqrs" };
    // 18 letters and the pair make exactly 20 code units, so the pair is kept and "x" is dropped.
    QTest::newRow("surrogate pair at the end kept") << QStringList { QStringLiteral("abcdefghijklmnopqr\U0001F600"), "x" }
                                                    << QStringList { QStringLiteral("abcdefghijklmnopqr\U0001F600") };
}

void TestTextList::cutToBound()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, kept);
    // cutToBound reports true exactly when it changed the list, so the expected result comes from
    // comparing the row's input and output.
    const bool cut = lines != kept;
    QCOMPARE(platform::cutToBound(lines, smallBound), cut);
    QCOMPARE(lines, kept);
}

void TestTextList::loadHeadFromFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<TextList::Loaded>("loaded");

    // The widest text within the bound in each encoding: characters of three
    // UTF-8 bytes, every line ending in CR LF.
    const QString widest = QStringLiteral("€€€€€\r\n").repeated(smallBound.lines);
    const QStringList widestLines(smallBound.lines, QStringLiteral("€€€€€"));
    QTest::newRow("UTF-8 at the bound") << QByteArray("\xEF\xBB\xBF") + widest.toUtf8() << widestLines
                                        << TextEncoding::Utf8 << TextList::Loaded::Whole;
    QTest::newRow("UTF-16LE at the bound") << QByteArray("\xFF\xFE") + utf16le(widest) << widestLines
                                           << TextEncoding::Utf16LE << TextList::Loaded::Whole;
    // The "x" after the last CR LF starts a fifth line, which the line bound removes, so the
    // result is Head.
    QTest::newRow("UTF-16BE, a line more") << QByteArray("\xFE\xFF") + utf16be(widest + "x") << widestLines
                                           << TextEncoding::Utf16BE << TextList::Loaded::Head;
    // The leading "x" makes 21 characters, so the last line loses one €: 6 + 5 + 5 + 4 = 20.
    QTest::newRow("UTF-8, a character more") << QByteArray("\xEF\xBB\xBF") + (QStringLiteral("x") + widest).toUtf8()
                                             << QStringList { "x€€€€€", "€€€€€", "€€€€€", "€€€€" }
                                             << TextEncoding::Utf8 << TextList::Loaded::Head;
    QTest::newRow("ANSI, a few lines") << QByteArray("Danke!\r\nTsch\xFCss\r\n") << QStringList { "Danke!", "Tschüss" }
                                       << TextEncoding::Ansi << TextList::Loaded::Whole;
    // 272,000 bytes, yet only 14 + 6 = 20 characters fit, so just two lines remain, the second cut
    // to "Zeile ".
    QTest::newRow("ANSI, 17,000 lines") << QByteArray("Zeile mit Text\r\n").repeated(17000)
                                        << QStringList { "Zeile mit Text", "Zeile " } << TextEncoding::Ansi << TextList::Loaded::Head;
    // The zeros are dropped and "Danke" fits the bound, yet the result must be Head, not Whole.
    QTest::newRow("zeros after the text") << QByteArray("Danke") + QByteArray(10000, '\0')
                                                          << QStringList { "Danke" } << TextEncoding::Ansi << TextList::Loaded::Head;
}

void TestTextList::loadHeadFromFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(TextEncoding, encoding);
    QFETCH(TextList::Loaded, loaded);
    const QString path = m_dir.filePath(QStringLiteral("kopf.txt"));
    writeBytes(path, bytes);

    TextList list;
    // A fresh list is loaded each time, so the lines and encoding checked come only from kopf.txt
    // as written for this row.
    QCOMPARE(list.loadHeadFromFile(path, smallBound), loaded);
    QCOMPARE(list.lines, lines);
    QCOMPARE(list.encoding, encoding);
}

QTEST_GUILESS_MAIN(TestTextList)
#include "tst_textlist.moc"
