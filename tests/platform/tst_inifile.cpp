/*
 * Checks the settings file reader and writer against the behaviour the tests pin down: how text
 * becomes an integer, how values are found, trimmed, unquoted and cut when read, which encodings
 * are recognised, and how a write changes only its own line and keeps every other byte. Each test
 * function gets a fresh temporary folder from init(), and settingsWith() or writeBytes() puts the
 * file there before an IniFile is made on its path. Write tests compare the raw bytes afterwards
 * and then read back through a new IniFile, so each result must also hold for a later reader. The
 * hooks from Faults.h make file system calls fail or run code partway through a write, and they
 * are set up inside a faults::Scope.
 */
#include "platform/DeskError.h"
#include "platform/IniFile.h"
#include "Faults.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using platform::DeskError;
using platform::IniFile;
using platform::parseIniInteger;

namespace {

// Section name the tests pass; the file may spell it in other case, as
// namesCompareCaseInsensitively shows.
const QString kSection = QStringLiteral("DiridAvuzeru");
// The UTF-8 byte order mark, which the writer puts first when it turns a file into UTF-8 and keeps
// where the file already starts with it.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Key and value of each write, in order.
using Writes = QList<std::pair<QString, QString>>;

// Encodes text as UTF-16 code units in the given byte order, two bytes per QChar and no byte order
// mark, so any mark must be in the text itself. For example U+0142 becomes 42 01 little endian and
// 01 42 big endian; a character outside the basic plane is two QChar surrogates and so four bytes.
QByteArray utf16(const QString& text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // High and low byte of the 16-bit unit; char() keeps the bit pattern whether char is
        // signed or not.
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // Little endian puts the low byte first, big endian the high byte.
        bytes.append(order == QSysInfo::LittleEndian ? low : high);
        bytes.append(order == QSysInfo::LittleEndian ? high : low);
    }
    return bytes;
}

} // namespace

// Qt Test object: each private slot is one test, and a slot ending in _data supplies the rows for
// the slot of the same name without that ending.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each of its data rows, so every row
    // starts in an empty folder.
    void init();

    void parseInteger_data();
    void parseInteger();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readString_data();
    void readString();
    void readAsWindows_data();
    void readAsWindows();
    void namesCompareCaseInsensitively();
    void missingFileGivesDefaults();
    void readEncoding_data();
    void readEncoding();

    // Write tests follow; each checks the exact bytes on disk after the write, not only what
    // reading returns.
    void writeKeepsOtherLines();
    void writeCreatesFile();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void writeKeepsEveryOtherByte_data();
    void writeKeepsEveryOtherByte();
    void refusedWrite_data();
    void refusedWrite();
    void failedLookNeverReplacesTheFile_data();
    void failedLookNeverReplacesTheFile();

private:
    // A settings file holding `content` under [DiridAvuzeru].
    IniFile settingsWith(const QByteArray& content);

    // Temporary folder of the current test, held by pointer so init() can replace it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    // The previous QTemporaryDir is destroyed here and, with autoRemove on by default, deletes its
    // folder together with the last test's file.
    m_dir = std::make_unique<QTemporaryDir>();
}

// Builds the file from raw bytes, so the content is read as the file's own lines; for content
// BonGroesse=58 the file is [DiridAvuzeru] CR LF BonGroesse=58 CR LF.
IniFile TestIniFile::settingsWith(const QByteArray& content)
{
    // Every test uses the same file name; the folder is fresh, so nothing is left from an earlier
    // row.
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, "[DiridAvuzeru]\r\n" + content + "\r\n");
    return IniFile(path);
}

// Rows for parseIniInteger, accepted forms first, then texts that give no value. Accepted are
// leading spaces, one optional sign, then decimal digits or a prefix 0x, 0X, $, x or X followed by
// hex digits in either case, and the number must use up the whole text.
void TestIniFile::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("value");
    // An empty optional marks a text parseIniInteger rejects.
    const std::optional<qint32> none;

    QTest::newRow("decimal") << "58" << std::optional<qint32>(58);
    QTest::newRow("leading blanks") << "  58" << std::optional<qint32>(58);
    QTest::newRow("leading zeros") << "0058" << std::optional<qint32>(58);
    QTest::newRow("plus") << "+7" << std::optional<qint32>(7);
    QTest::newRow("minus") << "-1" << std::optional<qint32>(-1);
    QTest::newRow("0x") << "0x3A" << std::optional<qint32>(58);
    QTest::newRow("0X lower digits") << "0Xff" << std::optional<qint32>(255);
    QTest::newRow("dollar") << "$ff" << std::optional<qint32>(255);
    QTest::newRow("x") << "x1F" << std::optional<qint32>(31);
    QTest::newRow("X") << "X1f" << std::optional<qint32>(31);
    QTest::newRow("minus 0x") << "-0x10" << std::optional<qint32>(-16);
    QTest::newRow("blank then minus dollar") << " -$10" << std::optional<qint32>(-16);
    QTest::newRow("max") << "2147483647" << std::optional<qint32>(2147483647);
    QTest::newRow("min") << "-2147483648" << std::optional<qint32>(std::numeric_limits<qint32>::min());
    QTest::newRow("hex max") << "$7FFFFFFF" << std::optional<qint32>(2147483647);
    // -$80000000 gives the minimum although $80000000 alone is out of range, so the range holds
    // for the signed value, not for the digits alone.
    QTest::newRow("hex min") << "-$80000000" << std::optional<qint32>(std::numeric_limits<qint32>::min());
    QTest::newRow("zero") << "0" << std::optional<qint32>(0);

    // One beyond either limit gives no value rather than a wrapped number.
    QTest::newRow("above max") << "2147483648" << none;
    QTest::newRow("below min") << "-2147483649" << none;
    QTest::newRow("hex above max") << "$80000000" << none;
    // Far beyond 64 bits, so an overflow during accumulation must also end in no value.
    QTest::newRow("far too long") << "99999999999999999999999" << none;
    QTest::newRow("trailing text") << "58mm" << none;
    // Blanks are skipped only before the number, never after it.
    QTest::newRow("trailing blank") << "58 " << none;
    QTest::newRow("decimal comma") << "5,8" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blanks only") << "   " << none;
    QTest::newRow("sign only") << "-" << none;
    QTest::newRow("blank after sign") << "- 5" << none;
    QTest::newRow("two signs") << "--5" << none;
    QTest::newRow("prefix only") << "0x" << none;
    QTest::newRow("dollar only") << "$" << none;
    // Without a prefix the digits are decimal, so A is no digit.
    QTest::newRow("hex digit without prefix") << "3A" << none;
    QTest::newRow("two prefixes") << "$0x1" << none;
    QTest::newRow("word") << "ja" << none;
    // Only the space character counts as a leading blank here; a tab is rejected.
    QTest::newRow("tab is no blank") << "\t5" << none;
    // Only ASCII digits count; U+0665, a digit of another script, is rejected.
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0665") << none;
}

void TestIniFile::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, value);
    // Comparing optionals checks presence as well as value.
    QCOMPARE(parseIniInteger(text), value);
}

// Rows of file content and the integer readInteger returns with default 80. A value
// parseIniInteger rejects, or a missing, empty or commented-out key, gives the default.
void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint32>("value");

    QTest::newRow("plain") << QByteArray("BonGroesse=58") << 58;
    QTest::newRow("hex") << QByteArray("BonGroesse=0x3A") << 58;
    QTest::newRow("leading blank") << QByteArray("BonGroesse= 58") << 58;
    // Blanks around key and value are trimmed before the value is parsed.
    QTest::newRow("blanks around key and value") << QByteArray("  BonGroesse  =  58  ") << 58;
    // A pair of double quotes around the value is removed before parsing.
    QTest::newRow("quoted") << QByteArray("BonGroesse=\"58\"") << 58;
    QTest::newRow("negative") << QByteArray("BonGroesse=-58") << -58;
    // Rejected text yields no partial number: 58mm gives the default 80, not 58.
    QTest::newRow("trailing text") << QByteArray("BonGroesse=58mm") << 80;
    QTest::newRow("out of range") << QByteArray("BonGroesse=2147483648") << 80;
    QTest::newRow("empty") << QByteArray("BonGroesse=") << 80;
    QTest::newRow("missing key") << QByteArray("BonTyp=2") << 80;
    QTest::newRow("commented out") << QByteArray(";BonGroesse=58") << 80;
    // With a key twice in the section, the first line wins.
    QTest::newRow("first of two") << QByteArray("BonGroesse=58\r\nBonGroesse=80") << 58;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(qint32, value);
    QCOMPARE(settingsWith(content).readInteger(kSection, QStringLiteral("BonGroesse"), 80), value);
}

// Each value is run with both defaults, so the rows show where the default counts: any nonzero
// number is true, zero in any form is false, and text that is no number, or an empty value, gives
// the default.
void TestIniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("result");

    for (const bool def : { false, true }) {
        // The suffix keeps row names unique across the two passes.
        const QByteArray suffix = def ? " (default true)" : " (default false)";
        QTest::newRow("1" + suffix) << QByteArray("1") << def << true;
        QTest::newRow("2" + suffix) << QByteArray("2") << def << true;
        QTest::newRow("-1" + suffix) << QByteArray("-1") << def << true;
        QTest::newRow("0" + suffix) << QByteArray("0") << def << false;
        QTest::newRow("0x0" + suffix) << QByteArray("0x0") << def << false;
        // Words are not numbers, so even true gives the default.
        QTest::newRow("ja" + suffix) << QByteArray("ja") << def << def;
        QTest::newRow("true" + suffix) << QByteArray("true") << def << def;
        QTest::newRow("empty" + suffix) << QByteArray("") << def << def;
    }
}

void TestIniFile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, def);
    QFETCH(bool, result);
    const IniFile ini = settingsWith("BetragModus=" + value);
    QCOMPARE(ini.readBool(kSection, QStringLiteral("BetragModus"), def), result);
}

// Rows of content and what readString returns with default vorgabe. Unquoted values are trimmed, a
// matching pair of double quotes is removed and keeps the blanks inside, and an empty result gives
// the default.
void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("value");

    // 3000 characters, more than the 2047 the reader keeps.
    const QByteArray longText = QByteArray("0123456789").repeated(300);
    QTest::newRow("plain") << QByteArray("Ueberweisungstext=Einkauf Markt") << QStringLiteral("Einkauf Markt");
    QTest::newRow("blanks trimmed") << QByteArray("Ueberweisungstext =  Einkauf  ") << QStringLiteral("Einkauf");
    QTest::newRow("quotes keep blanks") << QByteArray("Ueberweisungstext=\" Einkauf \"") << QStringLiteral(" Einkauf ");
    // A lone opening quote has no partner and stays part of the value.
    QTest::newRow("one quote stays") << QByteArray("Ueberweisungstext=\"Einkauf") << QStringLiteral("\"Einkauf");
    // Only the first = splits key from value, and a ; after it starts no comment.
    QTest::newRow("equals inside value") << QByteArray("Ueberweisungstext=a=b") << QStringLiteral("a=b");
    QTest::newRow("semicolon inside value") << QByteArray("Ueberweisungstext=a;b") << QStringLiteral("a;b");
    QTest::newRow("empty gives default") << QByteArray("Ueberweisungstext=") << QStringLiteral("vorgabe");
    QTest::newRow("empty quotes give default") << QByteArray("Ueberweisungstext=\"\"") << QStringLiteral("vorgabe");
    // Longer values are cut to their first 2047 characters; one of exactly 2047 is kept whole.
    QTest::newRow("cut at 2047") << "Ueberweisungstext=" + longText << QString::fromLatin1(longText.left(2047));
    QTest::newRow("2047 kept whole") << "Ueberweisungstext=" + longText.left(2047) << QString::fromLatin1(longText.left(2047));
    // The key stands only under [Anderes]; the lookup in DiridAvuzeru ends at that header and
    // gives the default.
    QTest::newRow("key in another section")
        << QByteArray("BonTyp=1\r\n[Anderes]\r\nUeberweisungstext=fremd") << QStringLiteral("vorgabe");
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, value);
    const IniFile ini = settingsWith(content);
    QCOMPARE(ini.readString(kSection, QStringLiteral("Ueberweisungstext"), QStringLiteral("vorgabe")), value);
}

// Rows where the reader must return what Windows returns for the same bytes: broken section lines,
// lines without =, single quotes, which bytes count as blanks, and NUL bytes.
void TestIniFile::readAsWindows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");   // the text Windows reads; "vorgabe" for the default

    const QByteArray head("[DiridAvuzeru]\r\n");
    // A header missing its ] names no section, so the key below it is not in DiridAvuzeru.
    QTest::newRow("section line without ]") << QByteArray("[DiridAvuzeru\r\nBonGroesse=58\r\n") << "BonGroesse"
                                            << "vorgabe";
    // A [ line without ] inside a section does not end it, so the key after it is still found.
    QTest::newRow("stray [ line inside the section") << head + "[Notiz\r\nBonGroesse=58\r\n" << "BonGroesse" << "58";
    // The name runs to the last ] on the line, here DiridAvuzeru] ; alt [x, which is not the
    // section asked for.
    QTest::newRow("section name up to the last ]")
        << QByteArray("[DiridAvuzeru] ; alt [x]\r\nBonGroesse=58\r\n") << "BonGroesse" << "vorgabe";
    // The bare BonGroesse line counts as the key with an empty value; being first it hides
    // BonGroesse=58, and empty gives the default.
    QTest::newRow("line without = is the key, empty") << head + "BonGroesse\r\nBonGroesse=58\r\n" << "BonGroesse"
                                                      << "vorgabe";
    // Single quotes are removed like double ones, but only as a matching pair.
    QTest::newRow("single quotes around a number") << head + "BonGroesse='58'\r\n" << "BonGroesse" << "58";
    QTest::newRow("single quotes around a text") << head + "Ueberweisungstext='Spende'\r\n" << "Ueberweisungstext"
                                                 << "Spende";
    QTest::newRow("unlike quotes stay") << head + "Ueberweisungstext='Spende\"\r\n" << "Ueberweisungstext"
                                        << "'Spende\"";
    // Byte A0 reads as U+00A0 in Windows-1252 and is kept rather than trimmed.
    QTest::newRow("non-breaking space is no blank") << head + "BonGroesse=\xA0" "1\xA0\r\n" << "BonGroesse"
                                                    << "\u00A0" "1\u00A0";
    // Bytes 1A, 0B, 09 and 0C around key and value are trimmed as blanks.
    QTest::newRow("ascii white space and ctrl-z are blanks")
        << head + "\x1A" "BonGroesse\x0B=\t\x0C" "1\x1A\r\n" << "BonGroesse" << "1";
    // The explicit length keeps the NUL inside the array, where a C string would end.
    QTest::newRow("keys after a NUL are read") << head + QByteArray("X=1\0\r\nBonGroesse=2\r\n", 19) << "BonGroesse"
                                               << "2";
    // The value ends at the NUL, so ab is read and cd dropped.
    QTest::newRow("a NUL ends the value") << head + QByteArray("Ueberweisungstext=ab\0cd\r\n", 25)
                                          << "Ueberweisungstext" << "ab";
}

// Writes the bytes as given, without settingsWith's header, because several rows test the header
// line itself.
void TestIniFile::readAsWindows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, bytes);
    QCOMPARE(IniFile(path).readString(kSection, key, QStringLiteral("vorgabe")), value);
}

// Section and key names match in any case, and blanks inside the brackets are ignored: [
// diridavuzeru ] answers to DIRIDAVUZERU. [Vorher] holds the same key, so 58 shows the lookup
// stays in the right section.
void TestIniFile::namesCompareCaseInsensitively()
{
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, "[Vorher]\r\nbongroesse=1\r\n[ diridavuzeru ]\r\nbongroesse=58\r\n");
    IniFile ini(path);
    QCOMPARE(ini.readInteger(QStringLiteral("DIRIDAVUZERU"), QStringLiteral("BonGroesse"), 80), 58);

    // A write in other case replaces the same line.
    ini.writeInteger(kSection, QStringLiteral("BonGroesse"), 80);
    // The rewritten line takes the key as spelled in the call, while the header keeps its own
    // spelling.
    QCOMPARE(readBytes(path), QByteArray("[Vorher]\r\nbongroesse=1\r\n[ diridavuzeru ]\r\nBonGroesse=80\r\n"));
}

// Reading a file that is absent gives each reader's default and never creates the file.
void TestIniFile::missingFileGivesDefaults()
{
    const IniFile ini(m_dir->filePath(QStringLiteral("fehlt.ini")));
    QCOMPARE(ini.readString(kSection, QStringLiteral("ErstelltVon"), QString()), QString());
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("BonGroesse"), 80), 80);
    QCOMPARE(ini.readBool(kSection, QStringLiteral("TagestransaktionenDialog"), true), true);
    QVERIFY(!QFile::exists(ini.path()));

    // A folder in place of the file reads as a missing file.
    QCOMPARE(IniFile(m_dir->path()).readInteger(kSection, QStringLiteral("BonGroesse"), 80), 80);
}

// Rows with the same text in four encodings, each to be read back as that text; without a mark the
// reader must tell UTF-8 from Windows-1252 by the bytes alone.
void TestIniFile::readEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value");

    const QString text = QStringLiteral("Spende für Grüße € ½");
    const QByteArray head("[DiridAvuzeru]\r\nUeberweisungstext=");
    // The text as Windows-1252 bytes, one byte per character.
    QTest::newRow("windows-1252 without bom") << head + "Spende f\xFCr Gr\xFC\xDF" "e \x80 \xBD\r\n" << text;
    QTest::newRow("utf-8 without bom") << head + text.toUtf8() << text;
    QTest::newRow("utf-8 with bom") << "\xEF\xBB\xBF" + head + text.toUtf8() << text;

    // The UTF-16 row encodes the whole file, header included, since the mark governs every byte
    // after it; size() * 2 is the byte length of the code units.
    const QString whole = QString::fromLatin1(head) + text + QStringLiteral("\r\n");
    QTest::newRow("utf-16le with bom")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(whole.utf16()), whole.size() * 2) << text;
}

void TestIniFile::readEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, bytes);
    QCOMPARE(IniFile(path).readString(kSection, QStringLiteral("Ueberweisungstext"), QString()), value);
}

// Writes into a file with LF endings, a comment, an indented key and a second section. A present
// key's line is rewritten trimmed in place, new keys go after the section's last key line and
// before its blank line, and a new section goes at the end.
void TestIniFile::writeKeepsOtherLines()
{
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path,
               "; Einstellungen\n"
               "[DiridAvuzeru]\n"
               "BonTyp=1\n"
               "  BonGroesse = 58\n"
               "\n"
               "[Anderes]\n"
               "BonTyp=7\n");
    IniFile ini(path);
    ini.writeInteger(kSection, QStringLiteral("BonGroesse"), 80);
    ini.writeBool(kSection, QStringLiteral("BetragModus"), true);
    ini.writeInteger(kSection, QStringLiteral("DialogEinstellungen"), -3);
    ini.writeBool(QStringLiteral("Neu"), QStringLiteral("TagestransaktionenDialog"), false);
    ini.writeString(QStringLiteral("Neu"), QStringLiteral("ErstelltVon"), QStringLiteral("diridavuzeru_plus"));

    // The lines keep their LF; new lines end in CR LF.
    QCOMPARE(readBytes(path), QByteArray("; Einstellungen\n"
                                         "[DiridAvuzeru]\n"
                                         "BonTyp=1\n"
                                         "BonGroesse=80\n"
                                         "BetragModus=1\r\n"
                                         "DialogEinstellungen=-3\r\n"
                                         "\n"
                                         "[Anderes]\n"
                                         "BonTyp=7\n"
                                         "[Neu]\r\n"
                                         "TagestransaktionenDialog=0\r\n"
                                         "ErstelltVon=diridavuzeru_plus\r\n"));
    // The key of the same name under [Anderes] was left alone.
    QCOMPARE(ini.readInteger(QStringLiteral("Anderes"), QStringLiteral("BonTyp"), 0), 7);
}

// Writing an empty string makes the file with header and a bare key=, yet reading it gives the
// default, since an empty value reads as missing.
void TestIniFile::writeCreatesFile()
{
    IniFile ini(m_dir->filePath(QStringLiteral("diridavuzeru.ini")));
    ini.writeString(kSection, QStringLiteral("Ueberweisungstext"), QString());
    QCOMPARE(readBytes(ini.path()), QByteArray("[DiridAvuzeru]\r\nUeberweisungstext=\r\n"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("Ueberweisungstext"), QStringLiteral("vorgabe")), QStringLiteral("vorgabe"));
}

// Rows of a value and the bytes the new file must start with. A value that fits Windows-1252 is
// written in it without a mark; one character outside it makes the whole file UTF-8 with a mark.
void TestIniFile::writeRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("fileStart");

    QTest::newRow("umlauts and euro in windows-1252")
        << QStringLiteral("Spende für Grüße € 1,50") << QByteArray("[DiridAvuzeru]\r\nUeberweisungstext=Spende f\xFCr Gr\xFC\xDF" "e \x80 1,50\r\n");
    // U+1F600 lies outside the basic plane, so its surrogate pair must come out as one four-byte
    // UTF-8 sequence.
    QTest::newRow("outside windows-1252 in utf-8")
        << QStringLiteral("Łódź € \U0001F600") << QByteArray("\xEF\xBB\xBF[DiridAvuzeru]\r\nUeberweisungstext=") + QStringLiteral("Łódź € \U0001F600").toUtf8();
}

void TestIniFile::writeRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, fileStart);
    IniFile ini(m_dir->filePath(QStringLiteral("diridavuzeru.ini")));

    ini.writeString(kSection, QStringLiteral("Ueberweisungstext"), value);
    // On failure the file's bytes are printed in hex.
    QVERIFY2(readBytes(ini.path()).startsWith(fileStart), readBytes(ini.path()).toHex(' '));
    QCOMPARE(ini.readString(kSection, QStringLiteral("Ueberweisungstext"), QString()), value);

    // A later write of plain text keeps the value intact.
    ini.writeInteger(kSection, QStringLiteral("BonGroesse"), 58);
    QCOMPARE(ini.readString(kSection, QStringLiteral("Ueberweisungstext"), QString()), value);
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("BonGroesse"), 80), 58);
}

// Rows of the file before, a list of writeString calls, the exact bytes after, and what a new
// reader sees for each written key. They cover when the encoding changes, invalid, odd and NUL
// bytes that must survive, and values quoted or flattened so reading returns them unchanged.
void TestIniFile::writeKeepsEveryOtherByte_data()
{
    QTest::addColumn<QByteArray>("before");   // null: no file
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("readBack");   // of each written key, read afresh

    const QByteArray head("[DiridAvuzeru]\r\n");
    const QString mojibake = QStringLiteral("Spende fÃ¼r Verein");   // Windows-1252 bytes C3 BC: valid UTF-8
    const Writes purposeThenProgram{ { "Ueberweisungstext", mojibake }, { "ErstelltVon", "diridavuzeru_plus" } };
    const QByteArray purposeThenProgramLines
        = "Ueberweisungstext=" + mojibake.toUtf8() + "\r\nErstelltVon=diridavuzeru_plus\r\n";

    // In a file of plain ASCII, the Windows-1252 bytes C3 BC of the mojibake would make the file
    // read as UTF-8 ü, so the writer switches the file to UTF-8 with a mark.
    QTest::newRow("text that would read as UTF-8 in Windows-1252, then the next key")
        << head + "BonTyp=1\r\n" << purposeThenProgram << kUtf8Bom + head + "BonTyp=1\r\n" + purposeThenProgramLines
        << QStringList{ mojibake, "diridavuzeru_plus" };
    QTest::newRow("the same into a new file")
        << QByteArray() << purposeThenProgram << kUtf8Bom + head + purposeThenProgramLines
        << QStringList{ mojibake, "diridavuzeru_plus" };
    // The file already holds byte FC, which is invalid UTF-8, so it still reads as Windows-1252
    // after C3 BC is added and stays in that encoding.
    QTest::newRow("windows-1252 kept where the file still reads as windows-1252")
        << head + "ErstelltVon=M\xFCller\r\n" << Writes{ { "Ueberweisungstext", mojibake } }
        << head + "ErstelltVon=M\xFCller\r\nUeberweisungstext=Spende f\xC3\xBCr Verein\r\n" << QStringList{ mojibake };
    // Ł has no Windows-1252 byte, so the whole file, Müller's byte included, is re-encoded as
    // UTF-8 with a mark.
    QTest::newRow("windows-1252 becomes utf-8 with bom for a character outside it")
        << head + "ErstelltVon=M\xFCller\r\n" << Writes{ { "Ueberweisungstext", "Łódź" } }
        << kUtf8Bom + head + QStringLiteral("ErstelltVon=Müller\r\nUeberweisungstext=Łódź\r\n").toUtf8()
        << QStringList{ "Łódź" };
    // A file already read as UTF-8 stays UTF-8 and gets no mark.
    QTest::newRow("utf-8 without bom stays utf-8")
        << head + QStringLiteral("ErstelltVon=Müller\r\n").toUtf8() << Writes{ { "Ueberweisungstext", "Grüße" } }
        << head + QStringLiteral("ErstelltVon=Müller\r\nUeberweisungstext=Grüße\r\n").toUtf8() << QStringList{ "Grüße" };
    // The invalid bytes FF FE are copied unchanged; BonTyp=1, no longer last, gains its CR LF,
    // while the new last line again ends without a break.
    QTest::newRow("utf-8 with bom keeps invalid bytes and the missing last line break")
        << kUtf8Bom + head + "Notiz=\xFF\xFE\r\nBonTyp=1" << Writes{ { "BonTyp", "2" }, { "Ueberweisungstext", "zł" } }
        << kUtf8Bom + head + "Notiz=\xFF\xFE\r\nBonTyp=2\r\n" + QStringLiteral("Ueberweisungstext=zł").toUtf8()
        << QStringList{ "2", "zł" };
    // Both UTF-16 byte orders, each ending in a stray odd byte no code unit can hold, which must
    // still follow the rewritten text.
    for (const auto order : { QSysInfo::LittleEndian, QSysInfo::BigEndian }) {
        const QString before = QStringLiteral("\uFEFF[DiridAvuzeru]\r\nBonTyp=1\r\n");
        const QString after = QStringLiteral("\uFEFF[DiridAvuzeru]\r\nBonTyp=2\r\nUeberweisungstext=zł\r\n");
        QTest::newRow(order == QSysInfo::LittleEndian ? "utf-16le with an odd last byte" : "utf-16be with an odd last byte")
            << utf16(before, order) + "X" << Writes{ { "BonTyp", "2" }, { "Ueberweisungstext", "zł" } }
            << utf16(after, order) + "X" << QStringList{ "2", "zł" };
    }
    // The NUL line and the key after it are kept as they were.
    QTest::newRow("keys after a NUL stay")
        << head + "BonTyp=1\r\n" + QByteArray("\0\r\nBonGroesse=58\r\n", 16) << Writes{ { "BonTyp", "2" } }
        << head + "BonTyp=2\r\n" + QByteArray("\0\r\nBonGroesse=58\r\n", 16) << QStringList{ "2" };
    // A key after the NUL is still in the section for reading, so its line is the one replaced.
    QTest::newRow("a key after a NUL is replaced where it stands")
        << head + "BonTyp=1\r\n" + QByteArray("\0\r\nBonGroesse=58\r\n", 16) << Writes{ { "BonGroesse", "80" } }
        << head + "BonTyp=1\r\n" + QByteArray("\0\r\nBonGroesse=80\r\n", 16) << QStringList{ "80" };
    // A bare key line, which reading takes as the key, is the one replaced.
    QTest::newRow("a key line without = is replaced")
        << head + "BonGroesse\r\nBonTyp=1\r\n" << Writes{ { "BonGroesse", "58" } }
        << head + "BonGroesse=58\r\nBonTyp=1\r\n" << QStringList{ "58" };
    // A new section after a last line without break gets a CR LF before its header, and its own
    // last line again has none.
    QTest::newRow("new section after a missing last line break")
        << QByteArray("[Anderes]\r\nX=1") << Writes{ { "BonTyp", "2" } }
        << QByteArray("[Anderes]\r\nX=1\r\n[DiridAvuzeru]\r\nBonTyp=2") << QStringList{ "2" };
    // Outer blanks or outer double quotes make the writer quote the value; reading removes one
    // pair, so "alt" stored as ""alt"" reads back with its quotes.
    QTest::newRow("values that reading would change are quoted")
        << head << Writes{ { "Ueberweisungstext", " Einkauf " }, { "ErstelltVon", "\"alt\"" } }
        << head + "Ueberweisungstext=\" Einkauf \"\r\nErstelltVon=\"\"alt\"\"\r\n"
        << QStringList{ " Einkauf ", "\"alt\"" };
    // A value in single quotes, which Windows would unquote, or ending in byte 1A, which it would
    // trim, is quoted as well.
    QTest::newRow("values that windows would unquote or trim are quoted")
        << head << Writes{ { "Ueberweisungstext", "'Spende'" }, { "ErstelltVon", "alt\x1A" } }
        << head + "Ueberweisungstext=\"'Spende'\"\r\nErstelltVon=\"alt\x1A\"\r\n" << QStringList{ "'Spende'", "alt\x1A" };
    // CR and LF in a value become spaces, so a CR LF BonTyp=9 is stored on one line as a  BonTyp=9
    // and adds no BonTyp key.
    QTest::newRow("a line break in a value adds no key")
        << head + "BonTyp=1\r\n" << Writes{ { "Ueberweisungstext", "a\r\nBonTyp=9" } }
        << head + "BonTyp=1\r\nUeberweisungstext=a  BonTyp=9\r\n" << QStringList{ "a  BonTyp=9" };
}

void TestIniFile::writeKeepsEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(Writes, writes);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, readBack);
    const QString path = m_dir->filePath(QStringLiteral("diridavuzeru.ini"));
    // A null before means no file; an empty but non-null array would write an empty file.
    if (!before.isNull())
        writeBytes(path, before);

    IniFile ini(path);
    // Every write goes through the same IniFile, so each one works on the result of the one
    // before.
    for (const auto& [key, value] : writes)
        ini.writeString(kSection, key, value);
    QCOMPARE(readBytes(path), after);

    // A new IniFile reads the file afresh, so readBack shows what the bytes hold.
    const IniFile fresh(path);
    for (qsizetype i = 0; i < writes.size(); ++i)
        QCOMPARE(fresh.readString(kSection, writes[i].first, QStringLiteral("vorgabe")), readBack[i]);
}

// Paths no write can create: one inside a folder that does not exist, and one whose name is taken
// by the folder the test makes.
void TestIniFile::refusedWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QStringLiteral("fehlt/diridavuzeru.ini");
    QTest::newRow("name taken by a folder") << QStringLiteral("ordner");
}

void TestIniFile::refusedWrite()
{
    QFETCH(QString, name);
    // The folder is made for both rows; only the second row points the IniFile at it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ordner")));
    IniFile ini(m_dir->filePath(name));
    try {
        ini.writeBool(kSection, QStringLiteral("BetragModus"), true);
        QFAIL("no error raised");
    } catch (const DeskError& e) {
        // The message names the full file path.
        QCOMPARE(e.message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(ini.path()));
    }
    // The failed write made no missing folder on its way.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("fehlt"))));
}

// A look at the settings file that fails is no missing file: the write fails
// and the file keeps every key. A file that another program makes between
// the look and the write is read and changed, not replaced.
void TestIniFile::failedLookNeverReplacesTheFile_data()
{
    QTest::addColumn<int>("errnum");   // of any look at the file; 0: it is made meanwhile
    QTest::newRow("look fails with EIO") << EIO;
    QTest::newRow("look fails with ESTALE") << ESTALE;
    QTest::newRow("made meanwhile") << 0;
}

void TestIniFile::failedLookNeverReplacesTheFile()
{
    QFETCH(int, errnum);
    IniFile ini(m_dir->filePath(QStringLiteral("diridavuzeru.ini")));
    const QByteArray stored("[DiridAvuzeru]\r\nBonTyp=2\r\nBonGroesse=58\r\n");
    // Faults added below apply while scope lives.
    const faults::Scope scope;
    if (errnum != 0) {
        writeBytes(ini.path(), stored);
        // Every call on the file fails with errnum, so the writer cannot tell whether the file
        // exists; it must throw rather than treat it as missing and write a new file.
        faults::add({ faults::Call::Any, "diridavuzeru.ini", errnum });
        QVERIFY_THROWS_EXCEPTION(DeskError, ini.writeBool(kSection, QStringLiteral("BetragModus"), true));
    } else {
        // No file exists when the write starts; at the rename onto the settings file the hook
        // writes the stored content, as another program would.
        faults::add({ faults::Call::Rename, "diridavuzeru.ini", 0, 0, 1, [&] { writeBytes(ini.path(), stored); } });
        ini.writeBool(kSection, QStringLiteral("BetragModus"), true);
    }

    // The fault rule at index 0 was hit once in either case.
    QCOMPARE(faults::hits(0), 1);
    // A failed look leaves the stored bytes untouched; a file made meanwhile keeps its keys and
    // gains the new one at the end of the section.
    QCOMPARE(readBytes(ini.path()), errnum != 0 ? stored : stored + "BetragModus=1\r\n");
}

// These tests need no GUI, so they run with a QCoreApplication.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
