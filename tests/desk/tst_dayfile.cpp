// The day file: its bytes, its name, the day it belongs to, and the lines it
// keeps when the list and the file disagree or a write fails.
#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "desk/Nachtragsliste.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "DayFileReport.h"
#include "Faults.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <functional>
#include <sys/stat.h>

namespace {

const QDate tagA(2018, 9, 16);
const QDate tagB(2018, 9, 17);
const QTime nachmittag(14, 5, 9);

// One payment of `tag` at 14:05:09 whose line is told apart by its id.
void zahlen(const QString& id, const QDate& tag, const QString& waehrung = QStringLiteral("EUR"))
{
    const QDateTime moment(tag, nachmittag);
    transaktionSpeichern(id, QStringLiteral("100200"), QStringLiteral("12,5"), moment, moment, waehrung);
}

// The line that zahlen() writes on a German system.
QString zeile(const QString& id, const QDate& tag, const QString& waehrung = QStringLiteral("EUR"))
{
    return id + QStringLiteral(";100200;12,5;") + tag.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(";14:05:09;")
        + waehrung + QLatin1Char(';');
}

// The lines of a day file written in Windows-1252, each ending in CR LF.
QStringList zeilenDerDatei(const QString& pfad)
{
    const QByteArray bytes = readBytes(pfad);
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("(no CR LF at the end)")};
    QString text = QString::fromLatin1(bytes);
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Lines in a file form: each followed by CR LF, after the BOM of `encoding`.
QByteArray datei(const QStringList& zeilen, QStringConverter::Encoding encoding = QStringConverter::Latin1)
{
    QStringEncoder encoder(encoding, encoding == QStringConverter::Latin1 ? QStringConverter::Flag::Default
                                                                         : QStringConverter::Flag::WriteBom);
    return encoder(zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray ansiDatei(const QStringList& zeilen)
{
    return datei(zeilen);
}

// A step of a day-file story: a payment, or the file of a day replaced or
// deleted by hand while the desk runs.
struct Schritt {
    enum Art { Zahlung, Ersetzen, Loeschen } art;
    QDate tag;
    QString id;
    QString waehrung;
    QByteArray bytes;
};

Schritt zahlung(const QString& id, const QDate& tag, const QString& waehrung = QStringLiteral("EUR"))
{
    return {Schritt::Zahlung, tag, id, waehrung, {}};
}

Schritt vonHand(const QDate& tag, const QByteArray& bytes)
{
    return {Schritt::Ersetzen, tag, {}, {}, bytes};
}

Schritt geloescht(const QDate& tag)
{
    return {Schritt::Loeschen, tag, {}, {}, {}};
}

using Schritte = QList<Schritt>;
using Dateien = QMap<QDate, QByteArray>;

// Today's file at the start: its bytes, none, or a folder in its place.
const QByteArray keineDatei("(none)");
const QByteArray unlesbar("(unreadable)");

} // namespace

Q_DECLARE_METATYPE(Schritte)
Q_DECLARE_METATYPE(Dateien)
Q_DECLARE_METATYPE(faults::Fault)

class TestDayFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("zustand"))));
        qunsetenv("RIZUZURUZ_SIM");
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
        ausstehendeZeilenVergessen();
        Initialisierung();
    }

    void cleanup()
    {
        ausstehendeZeilenVergessen();
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    void firstPaymentOfADayCreatesTheFileWithThatLine_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("German") << true << "Transaktion vom 17-09-2018.txt"
                                << QByteArray("T-1001;100200;12,5;17-09-2018;14:05:09;EUR;\r\n");
        QTest::newRow("US") << false << "Transaktion vom 9-17-2018.txt"
                            << QByteArray("T-1001;100200;12.5;9-17-2018;2:05:09 PM;EUR;\r\n");
    }

    void firstPaymentOfADayCreatesTheFileWithThatLine()
    {
        QFETCH(bool, german);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        platform::SystemLocale::setCurrent(german ? platform::SystemLocale::german() : platform::SystemLocale::us());
        const QString summe = german ? QStringLiteral("12,5") : QStringLiteral("12.5");
        const QDateTime moment(tagB, nachmittag);

        transaktionSpeichern(QStringLiteral("T-1001"), QStringLiteral("100200"), summe, moment, moment, QStringLiteral("EUR"));

        // Beside it only the lock that desks sharing the folder take to write.
        QCOMPARE(QDir(transaktionsPfad).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".sperre"), name}));
        QCOMPARE(readBytes(transaktionsPfad + name), bytes);
        QCOMPARE(transaktionFile->lines, QStringList{QString::fromLatin1(bytes.chopped(2))});
    }

    void threePaymentsGiveThreeLinesInOrder()
    {
        const QStringList ids{QStringLiteral("T-1"), QStringLiteral("T-2"), QStringLiteral("T-3")};
        for (const QString& id : ids)
            zahlen(id, tagB, QStringLiteral("€"));

        // Windows-1252 without BOM: "€" is the single byte 0x80.
        QCOMPARE(readBytes(transaktionsDateiName(tagB)),
                 QByteArray("T-1;100200;12,5;17-09-2018;14:05:09;\x80;\r\n"
                            "T-2;100200;12,5;17-09-2018;14:05:09;\x80;\r\n"
                            "T-3;100200;12,5;17-09-2018;14:05:09;\x80;\r\n"));
    }

    // The date of a line is `tag`, its time `zeit`: a payment whose two
    // clock readings straddle midnight stays on the earlier day.
    void runAcrossMidnight()
    {
        zahlen(QStringLiteral("A-1"), tagA);
        transaktionSpeichern(QStringLiteral("A-2"), QStringLiteral("100200"), QStringLiteral("7"),
                             QDateTime(tagA, QTime(23, 59, 59, 999)), QDateTime(tagB, QTime(0, 0)), QStringLiteral("EUR"));
        zahlen(QStringLiteral("B-1"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagA)),
                 (QStringList{zeile(QStringLiteral("A-1"), tagA), QStringLiteral("A-2;100200;7;16-09-2018;00:00:00;EUR;")}));
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)), QStringList{zeile(QStringLiteral("B-1"), tagB)});
        QCOMPARE(transaktionFile->lines, QStringList{zeile(QStringLiteral("B-1"), tagB)});
    }

    void encodingOfTheFileLoadedAtStartIsKept_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << int(QStringConverter::Utf8);
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << int(QStringConverter::Utf16BE);
    }

    void encodingOfTheFileLoadedAtStartIsKept()
    {
        QFETCH(QByteArray, bom);
        QFETCH(int, encoding);
        auto encode = [encoding](const QString& text) {
            QStringEncoder encoder{QStringConverter::Encoding(encoding)};
            return QByteArray(encoder(text));
        };
        const QString alt = QStringLiteral("T-0;100200;5;01-01-2018;09:00:00;€;");
        const QDate heute = heuteStarten([&](const QDate& tag) {
            writeBytes(transaktionsDateiName(tag), bom + encode(alt + QStringLiteral("\r\n")));
        });
        const QDate morgen = heute.addDays(1);

        zahlen(QStringLiteral("T-1"), heute, QStringLiteral("€"));
        zahlen(QStringLiteral("T-2"), morgen, QStringLiteral("€"));

        auto mitEuro = [](const QString& id, const QDate& tag) {
            return zeile(id, tag).replace(QStringLiteral("EUR"), QStringLiteral("€")) + QStringLiteral("\r\n");
        };
        QCOMPARE(readBytes(transaktionsDateiName(heute)),
                 bom + encode(alt + QStringLiteral("\r\n") + mitEuro(QStringLiteral("T-1"), heute)));
        QCOMPARE(readBytes(transaktionsDateiName(morgen)), bom + encode(mitEuro(QStringLiteral("T-2"), morgen)));
    }

    // The file's bytes stay and the new line is appended in the file's own
    // encoding; where the file lost lines of the list (by hand), they come
    // back in their places, a line of the list changed by hand gives way to
    // the list's again, and every other line the file holds stays. No line
    // is ever dropped or doubled, and the list always holds the lines of the
    // file last written as a reader gets them back.
    void linesAreNeitherDroppedNorDoubled_data()
    {
        QTest::addColumn<QByteArray>("beimStart");   // today's file when the desk starts
        QTest::addColumn<Schritte>("schritte");
        QTest::addColumn<Dateien>("danach");

        const QDate h = QDate::currentDate();
        const QDate v = h.addDays(-1);
        auto z = [](const char* id, const QDate& tag, const QString& waehrung = QStringLiteral("EUR")) {
            return zeile(QString::fromLatin1(id), tag, waehrung);
        };
        const QString zl = QStringLiteral("zł");

        QTest::newRow("characters the encoding cannot hold")
            << keineDatei
            << Schritte{zahlung("T-1", h, zl), zahlung("T-2", h, zl), zahlung("T-3", h, zl), zahlung("T-4", h, zl)}
            << Dateien{{h, ansiDatei({z("T-1", h, "z?"), z("T-2", h, "z?"), z("T-3", h, "z?"), z("T-4", h, "z?")})}};
        // A line of the file that the list lacks, with the number of the one
        // line of the list that the file lacks, is that line changed by hand.
        QTest::newRow("a line edited by hand is replaced by the list's")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h),
                        vonHand(h, ansiDatei({z("T-1", h).replace("12,5", "99"), z("T-2", h)})), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h), z("T-3", h)})}};
        QTest::newRow("a line cut short by hand, its number whole")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), vonHand(h, ansiDatei({"T-1;100200;1", z("T-2", h)})),
                        zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h), z("T-3", h)})}};
        QTest::newRow("a line cut inside its number stays, the list's comes back")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), vonHand(h, ansiDatei({"T-", z("T-2", h)})), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), "T-", z("T-2", h), z("T-3", h)})}};
        // A line that the desk took from the file (another desk's) and that
        // is then changed by hand is left to the desk that wrote it; one
        // deleted by hand comes back all the same.
        QTest::newRow("another desk's line, edited by hand, stays as edited")
            << keineDatei
            << Schritte{zahlung("T-1", h), vonHand(h, ansiDatei({z("T-1", h), z("X-1", h)})), zahlung("T-2", h),
                        vonHand(h, ansiDatei({z("T-1", h), z("X-1", h).replace("12,5", "99"), z("T-2", h)})),
                        zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("X-1", h).replace("12,5", "99"), z("T-2", h), z("T-3", h)})}};
        QTest::newRow("another desk's line, deleted by hand, comes back")
            << keineDatei
            << Schritte{zahlung("T-1", h), vonHand(h, ansiDatei({z("T-1", h), z("X-1", h)})), zahlung("T-2", h),
                        vonHand(h, ansiDatei({z("T-1", h), z("T-2", h)})), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("X-1", h), z("T-2", h), z("T-3", h)})}};
        // Two lines of the list lack the number: neither stands for the other.
        QTest::newRow("a number twice in the list, both lines changed by hand")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-1", h, "CHF"),
                        vonHand(h, ansiDatei({z("T-1", h, "XXX"), z("T-1", h, "YYY")})), zahlung("T-2", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-1", h, "CHF"), z("T-1", h, "XXX"), z("T-1", h, "YYY"),
                                      z("T-2", h)})}};
        // The list compares its lines as they read back from the file's new
        // encoding, in which "Łódź" cannot be held.
        const QString lodz = QStringLiteral("Notiz Łódź");
        QTest::newRow("a file saved anew by hand in another encoding")
            << datei({lodz, z("T-0", h)}, QStringConverter::Utf16LE)
            << Schritte{vonHand(h, platform::TextList{{lodz, z("T-0", h)}, platform::TextEncoding::Ansi}.toBytes()),
                        zahlung("T-1", h), zahlung("T-2", h)}
            << Dateien{{h, platform::TextList{{lodz, z("T-0", h), z("T-1", h), z("T-2", h)}, platform::TextEncoding::Ansi}
                               .toBytes()}};
        QTest::newRow("a line deleted by hand, another desk's line after it")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), zahlung("T-3", h),
                        vonHand(h, ansiDatei({z("T-2", h), z("T-3", h), z("X-1", h)})), zahlung("T-4", h),
                        zahlung("T-5", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h), z("T-3", h), z("X-1", h), z("T-4", h), z("T-5", h)})}};
        QTest::newRow("a line deleted by hand comes back")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), zahlung("T-3", h),
                        vonHand(h, ansiDatei({z("T-1", h), z("T-3", h)})), zahlung("T-4", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h), z("T-3", h), z("T-4", h)})}};
        QTest::newRow("a day file deleted by hand starts afresh")
            << keineDatei << Schritte{zahlung("T-1", h), zahlung("T-2", h), geloescht(h), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-3", h)})}};
        const QByteArray mitNul = ansiDatei({z("T-1", h), z("T-2", h)}) + QByteArray("\0\r\n", 3)
            + ansiDatei({z("T-3", h), z("T-4", h)});
        QTest::newRow("a NUL in today's file at start")
            << mitNul << Schritte{zahlung("T-5", h), zahlung("T-6", h)}
            << Dateien{{h, mitNul + ansiDatei({z("T-5", h), z("T-6", h)})}};
        QTest::newRow("a file with a BOM, unreadable at start")
            << unlesbar << Schritte{vonHand(h, datei({z("A-1", h, zl)}, QStringConverter::Utf8)), zahlung("T-1", h, zl)}
            << Dateien{{h, datei({z("A-1", h, zl), z("T-1", h, zl)}, QStringConverter::Utf8)}};
        QTest::newRow("a file unreadable at start")
            << unlesbar << Schritte{vonHand(h, ansiDatei({z("X-1", h), z("X-2", h)})), zahlung("T-1", h)}
            << Dateien{{h, ansiDatei({z("X-1", h), z("X-2", h), z("T-1", h)})}};
        QTest::newRow("the clock set back to a day whose file exists")
            << keineDatei
            << Schritte{zahlung("T-1", h), vonHand(v, datei({z("V-0", v, zl)}, QStringConverter::Utf16LE)),
                        zahlung("V-1", v, zl), zahlung("T-2", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h)})},
                       {v, datei({z("V-0", v, zl), z("V-1", v, zl)}, QStringConverter::Utf16LE)}};
        QTest::newRow("a run across midnight")
            << keineDatei << Schritte{zahlung("V-1", v), zahlung("V-2", v), zahlung("T-1", h)}
            << Dateien{{v, ansiDatei({z("V-1", v), z("V-2", v)})}, {h, ansiDatei({z("T-1", h)})}};
        const QByteArray ohneZeilenende = z("X-1", h).toLatin1();
        QTest::newRow("a last line without its line break")
            << ohneZeilenende << Schritte{zahlung("T-1", h), zahlung("T-2", h)}
            << Dateien{{h, ohneZeilenende + "\r\n" + ansiDatei({z("T-1", h), z("T-2", h)})}};
        const QByteArray nurLf = (z("X-1", h) + QLatin1Char('\n') + z("X-2", h) + QLatin1Char('\n')).toLatin1();
        QTest::newRow("lines ending in LF only")
            << nurLf << Schritte{zahlung("T-1", h)} << Dateien{{h, nurLf + ansiDatei({z("T-1", h)})}};
    }

    void linesAreNeitherDroppedNorDoubled()
    {
        QFETCH(QByteArray, beimStart);
        QFETCH(Schritte, schritte);
        QFETCH(Dateien, danach);
        geschichte(beimStart, schritte, danach);
    }

    // Where no lock can be had, the file is never replaced: lines of the list
    // that the file lost go to its end with the new one, and a line changed
    // by hand stays as it is, without the list's beside it.
    void linesWithoutTheLock_data()
    {
        QTest::addColumn<QByteArray>("beimStart");
        QTest::addColumn<Schritte>("schritte");
        QTest::addColumn<Dateien>("danach");

        const QDate h = QDate::currentDate();
        auto z = [](const char* id, const QDate& tag) { return zeile(QString::fromLatin1(id), tag); };
        QTest::newRow("a line deleted by hand goes to the end")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), zahlung("T-3", h),
                        vonHand(h, ansiDatei({z("T-1", h), z("T-3", h)})), zahlung("T-4", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-3", h), z("T-2", h), z("T-4", h)})}};
        QTest::newRow("a line edited by hand stays")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h),
                        vonHand(h, ansiDatei({z("T-1", h).replace("12,5", "99"), z("T-2", h)})), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h).replace("12,5", "99"), z("T-2", h), z("T-3", h)})}};
        QTest::newRow("a day file deleted by hand starts afresh")
            << keineDatei << Schritte{zahlung("T-1", h), zahlung("T-2", h), geloescht(h), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-3", h)})}};
    }

    void linesWithoutTheLock()
    {
        QFETCH(QByteArray, beimStart);
        QFETCH(Schritte, schritte);
        QFETCH(Dateien, danach);
        const faults::Scope scope;
        keineSperre();
        geschichte(beimStart, schritte, danach);
    }

    // An append that would cross a page boundary of the file replaces it
    // whole where the lock is held, so that no kill can leave it half done;
    // without the lock it is appended all the same, never replaced.
    void appendAcrossAPage_data()
    {
        QTest::addColumn<bool>("gesperrt");
        QTest::newRow("with the lock: replaced") << true;
        QTest::newRow("without the lock: appended") << false;
    }

    void appendAcrossAPage()
    {
        QFETCH(bool, gesperrt);
        const faults::Scope scope;
        if (!gesperrt)
            keineSperre();
        const QByteArray fast = QByteArray(4096 - 10, 'x') + "\r\n";
        const QDate heute = heuteStarten([&](const QDate& tag) { writeBytes(transaktionsDateiName(tag), fast); });
        const ino_t vorher = inode(transaktionsDateiName(heute));

        zahlen(QStringLiteral("T-1"), heute);

        QCOMPARE(readBytes(transaktionsDateiName(heute)), fast + ansiDatei({zeile(QStringLiteral("T-1"), heute)}));
        QCOMPARE(inode(transaktionsDateiName(heute)) != vorher, gesperrt);
    }

    // A Windows share mounted through smbnetfs can neither rename without
    // replacing nor make hard links, and a rename of a file that is still
    // open removes the file at the new name, then fails. Every payment there
    // is confirmed all the same, and the daily report reads each once: in a
    // new day file, when the lock replaces the file as an append would cross
    // its first page, and when a line deleted by hand comes back.
    void paymentsOnASmbnetfsShare_data()
    {
        QTest::addColumn<QByteArray>("beimStart");
        QTest::addColumn<Schritte>("schritte");
        QTest::addColumn<QStringList>("ids");   // the report's payments at the end

        const QDate h = QDate::currentDate();
        QStringList bisUeberDieSeite;
        Schritte zahlungen;
        for (int n = 1; n <= 100; ++n) {
            bisUeberDieSeite << QStringLiteral("T-%1").arg(n);
            zahlungen << zahlung(bisUeberDieSeite.last(), h);
        }
        QTest::newRow("a new day file") << keineDatei << Schritte{zahlung("T-1", h), zahlung("T-2", h)}
                                        << QStringList{"T-1", "T-2"};
        QTest::newRow("an append that crosses the first page") << QByteArray() << zahlungen << bisUeberDieSeite;
        QTest::newRow("a line deleted by hand, then a replace")
            << QByteArray()
            << Schritte{zahlung("T-1", h), zahlung("T-2", h), zahlung("T-3", h),
                        vonHand(h, ansiDatei({zeile(QStringLiteral("T-1"), h), zeile(QStringLiteral("T-3"), h)})),
                        zahlung("T-4", h)}
            << QStringList{"T-1", "T-2", "T-3", "T-4"};
    }

    void paymentsOnASmbnetfsShare()
    {
        QFETCH(QByteArray, beimStart);
        QFETCH(Schritte, schritte);
        QFETCH(QStringList, ids);
        const faults::Scope scope;
        faults::playSmbnetfs("Transaktion vom");
        const QDate heute = heuteStarten([&](const QDate& tag) {
            if (beimStart != keineDatei)
                writeBytes(transaktionsDateiName(tag), beimStart);
        });
        if (heute != QDate::currentDate() || schritte.first().tag != heute)
            QSKIP("the day changed between the table and the start");

        QStringList gescheitert;
        for (const Schritt& schritt : schritte) {
            if (schritt.art == Schritt::Ersetzen) {
                writeBytes(transaktionsDateiName(heute), schritt.bytes);
                continue;
            }
            try {
                zahlen(schritt.id, heute);
            } catch (const platform::DeskError& e) {
                gescheitert << schritt.id + QStringLiteral(": ") + e.message();
            }
        }

        QCOMPARE(reportedIds(transaktionsDateiName(heute)).join(QLatin1Char(' ')), ids.join(QLatin1Char(' ')));
        QCOMPARE(gescheitert, QStringList());
        QCOMPARE(QDir(transaktionsPfad).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
                 QStringList());
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    // Half a UTF-16 character at the file's end would pair with the first
    // new byte: no append can keep the file's lines. Without the lock the
    // write fails and the line is kept; with it again, the file is written
    // whole with both lines.
    void fileThatNoBytesCanFollow()
    {
        const QByteArray halb = datei({zeile(QStringLiteral("X-1"), QDate::currentDate())}, QStringConverter::Utf16LE) + "7";
        const QDate heute = heuteStarten([&](const QDate& tag) { writeBytes(transaktionsDateiName(tag), halb); });
        {
            const faults::Scope scope;
            keineSperre();
            try {
                zahlen(QStringLiteral("T-1"), heute);
                QFAIL("the write did not fail");
            } catch (const platform::FileError& e) {
                QCOMPARE(e.fault(), platform::FileFault::NoAppendWithoutLock);
            }
            QCOMPARE(readBytes(transaktionsDateiName(heute)), halb);
            QCOMPARE(nachtragsliste::lesen().value(transaktionsDateiName(heute)), QStringList{zeile(QStringLiteral("T-1"), heute)});
        }

        zahlen(QStringLiteral("T-2"), heute);

        QCOMPARE(readBytes(transaktionsDateiName(heute)),
                 datei({zeile(QStringLiteral("X-1"), heute), zeile(QStringLiteral("T-1"), heute),
                        zeile(QStringLiteral("T-2"), heute)},
                       QStringConverter::Utf16LE));
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    void failedWriteIsWrittenWithTheNextWrite_data()
    {
        QTest::addColumn<bool>("ordnerKaputt");
        QTest::newRow("day-file folder replaced by a file") << true;
        QTest::newRow("folder at the day file's name") << false;
    }

    void failedWriteIsWrittenWithTheNextWrite()
    {
        QFETCH(bool, ordnerKaputt);
        zahlen(QStringLiteral("A-0"), tagA.addDays(-1));
        const QStringList listeVorher = transaktionFile->lines;

        sperren(tagA, ordnerKaputt);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("A-1"), tagA));
        QCOMPARE(transaktionFile->lines, listeVorher);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("A-2"), tagA));
        freigeben(tagA, ordnerKaputt);

        // The next write is on another day; the failed day's file never existed.
        zahlen(QStringLiteral("B-1"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagA)),
                 (QStringList{zeile(QStringLiteral("A-1"), tagA), zeile(QStringLiteral("A-2"), tagA)}));
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)), QStringList{zeile(QStringLiteral("B-1"), tagB)});
        QCOMPARE(transaktionFile->lines, QStringList{zeile(QStringLiteral("B-1"), tagB)});
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));

        // The list still belongs to day B: its line deleted there by hand comes back.
        writeBytes(transaktionsDateiName(tagB), QByteArray());
        zahlen(QStringLiteral("B-2"), tagB);
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("B-1"), tagB), zeile(QStringLiteral("B-2"), tagB)}));
    }

    void failedWriteOfTheSameDayIsWrittenWithItsNextPayment()
    {
        zahlen(QStringLiteral("T-1"), tagB);
        QVERIFY(QFile::remove(transaktionsDateiName(tagB)));
        sperren(tagB, false);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("T-2"), tagB));
        freigeben(tagB, false);

        zahlen(QStringLiteral("T-3"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("T-2"), tagB), zeile(QStringLiteral("T-3"), tagB)}));
    }

    void dayThatStillFailsKeepsItsLineForLater()
    {
        sperren(tagA, false);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("A-1"), tagA));
        zahlen(QStringLiteral("B-1"), tagB); // day A still fails: no error for it here
        QVERIFY(QFileInfo(transaktionsDateiName(tagA)).isDir());
        freigeben(tagA, false);

        zahlen(QStringLiteral("B-2"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagA)), QStringList{zeile(QStringLiteral("A-1"), tagA)});
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("B-1"), tagB), zeile(QStringLiteral("B-2"), tagB)}));
    }

    // A line that could not be written outlives the desk: the next start
    // writes it, once, also when a desk ended after writing it but before
    // it could cross it off its list.
    void keptLineIsWrittenAtTheNextStart_data()
    {
        QTest::addColumn<bool>("schonGeschrieben");
        QTest::addColumn<bool>("leseFehler");   // the day file's first read at the start fails
        QTest::newRow("line not yet written") << false << false;
        QTest::newRow("line written, list not yet updated") << true << false;
        QTest::newRow("line written, list not yet updated, file unreadable once") << true << true;
    }

    void keptLineIsWrittenAtTheNextStart()
    {
        QFETCH(bool, schonGeschrieben);
        QFETCH(bool, leseFehler);
        const QDate heute = heuteStarten([](const QDate&) {});
        zahlen(QStringLiteral("T-1"), heute);
        sperren(heute, true);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("T-2"), heute, QStringLiteral("zł")));
        freigeben(heute, true);
        writeBytes(transaktionsDateiName(heute), ansiDatei({zeile(QStringLiteral("T-1"), heute)}));
        if (schonGeschrieben)
            writeBytes(transaktionsDateiName(heute),
                       ansiDatei({zeile(QStringLiteral("T-1"), heute), zeile(QStringLiteral("T-2"), heute, "z?")}));

        ausstehendeZeilenVergessen();   // the desk ends
        heuteStarten([](const QDate&) {});
        const faults::Scope scope;
        if (leseFehler)
            faults::add({faults::Call::OpenRead, "Transaktion vom", EIO});
        ausstehendeZeilenNachtragen();

        const QStringList beide{zeile(QStringLiteral("T-1"), heute), zeile(QStringLiteral("T-2"), heute, "z?")};
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(heute)), beide);
        QCOMPARE(QFile::exists(nachtragsliste::dateiName()), leseFehler);
        if (leseFehler) {   // kept until the file can be read: the next payment finds its line there
            zahlen(QStringLiteral("T-3"), heute);
            QCOMPARE(zeilenDerDatei(transaktionsDateiName(heute)), beide + QStringList{zeile(QStringLiteral("T-3"), heute)});
            QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
        }
        QCOMPARE(transaktionFile->lines, zeilenDerDatei(transaktionsDateiName(heute)));
    }

    // A look at the day file that fails is no missing file, and one that
    // is made while the desk writes is not replaced: the payment whose write
    // fails is kept and written with the next one, and no line is lost or
    // doubled. Each fault strikes once, during the payment T-12 (after
    // eleven) or T-1 (into no file).
    void failedLookIsNeverAnAbsentFile_data()
    {
        using faults::Call;
        QTest::addColumn<int>("vorher");
        QTest::addColumn<faults::Fault>("fehler");
        QTest::addColumn<bool>("gemeldet");     // the payment under the fault reports a failure
        QTest::addColumn<QStringList>("danach");   // the ids in the file after one more payment, N-1

        QStringList elf;
        for (int n = 1; n <= 12; ++n)
            elf << QStringLiteral("T-%1").arg(n);
        const QStringList zwoelf = elf + QStringList{QStringLiteral("N-1")};
        const auto andererSchreiber = [] { writeBytes(transaktionsDateiName(tagB), ansiDatei({zeile(QStringLiteral("X-1"), tagB)})); };

        QTest::newRow("any look fails with EIO") << 11 << faults::Fault{Call::Any, "Transaktion vom", EIO} << true
                                                 << zwoelf;
        QTest::newRow("any look fails with ESTALE") << 11 << faults::Fault{Call::Any, "Transaktion vom", ESTALE}
                                                    << true << zwoelf;
        QTest::newRow("the data's sync fails") << 11 << faults::Fault{Call::Fdatasync, "Transaktion vom", EIO}
                                              << true << zwoelf;
        QTest::newRow("the close after the write fails")
            << 11 << faults::Fault{Call::Close, "Transaktion vom", EIO, 1} << true << zwoelf;
        QTest::newRow("the file is made by another writer meanwhile")
            << 0 << faults::Fault{Call::Rename, "Transaktion vom", 0, 0, 1, andererSchreiber} << false
            << QStringList{QStringLiteral("X-1"), QStringLiteral("T-1"), QStringLiteral("N-1")};
    }

    void failedLookIsNeverAnAbsentFile()
    {
        QFETCH(int, vorher);
        QFETCH(faults::Fault, fehler);
        QFETCH(bool, gemeldet);
        QFETCH(QStringList, danach);
        for (int n = 1; n <= vorher; ++n)
            zahlen(QStringLiteral("T-%1").arg(n), tagB);

        {
            const faults::Scope scope;
            faults::add(fehler);
            const QString id = QStringLiteral("T-%1").arg(vorher + 1);
            if (gemeldet)
                QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(id, tagB));
            else
                zahlen(id, tagB);
            QVERIFY(faults::hits(0) > 0);
        }
        zahlen(QStringLiteral("N-1"), tagB);

        QStringList ids;
        for (const QString& z : zeilenDerDatei(transaktionsDateiName(tagB)))
            ids << z.section(QLatin1Char(';'), 0, 0);
        QCOMPARE(ids, danach);
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    // The list of kept lines is read before it is rewritten: one that
    // cannot be read at the start keeps its lines for a later start, also
    // when this run keeps and writes lines of its own.
    void unreadableListOfKeptLinesIsKept()
    {
        sperren(tagA, false);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("A-1"), tagA));
        freigeben(tagA, false);
        ausstehendeZeilenVergessen();   // the desk ends

        {
            const faults::Scope scope;
            faults::add({faults::Call::OpenRead, "nachzutragen", EIO});
            heuteStarten([](const QDate&) {});
            ausstehendeZeilenNachtragen();
        }
        sperren(tagB, false);
        QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("B-1"), tagB));
        freigeben(tagB, false);
        zahlen(QStringLiteral("B-2"), tagB);
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("B-1"), tagB), zeile(QStringLiteral("B-2"), tagB)}));
        QVERIFY(!QFile::exists(transaktionsDateiName(tagA)));

        ausstehendeZeilenVergessen();
        heuteStarten([](const QDate&) {});
        ausstehendeZeilenNachtragen();
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagA)), QStringList{zeile(QStringLiteral("A-1"), tagA)});
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    // What stands at a day file's name decides nothing on its own: a pipe
    // there blocks neither the start nor a payment (the payment is kept), and
    // a symbolic link is written through, so that it stays a link and its
    // target gets every line.
    void oddFileAtTheDayFilesName_data()
    {
        QTest::addColumn<QString>("art");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("symbolic link") << QStringLiteral("link");
    }

    void oddFileAtTheDayFilesName()
    {
        QFETCH(QString, art);
        const QString ziel = m_dir->filePath(QStringLiteral("ziel.txt"));
        const QDate heute = heuteStarten([&](const QDate& tag) {
            const QByteArray name = QFile::encodeName(transaktionsDateiName(tag));
            if (art == QLatin1String("pipe")) {
                QCOMPARE(::mkfifo(name.constData(), 0644), 0);
            } else {
                writeBytes(ziel, ansiDatei({zeile(QStringLiteral("X-1"), tag)}));
                QCOMPARE(::symlink("../../ziel.txt", name.constData()), 0);
            }
        });
        const QString name = transaktionsDateiName(heute);

        if (art == QLatin1String("pipe")) {
            QVERIFY(transaktionFile->lines.isEmpty());
            QVERIFY_THROWS_EXCEPTION(platform::DeskError, zahlen(QStringLiteral("T-1"), heute));
            QVERIFY(QFile::exists(nachtragsliste::dateiName()));
            return;
        }
        QStringList erwartet{zeile(QStringLiteral("X-1"), heute)};
        for (int n = 1; n <= 150; ++n) {
            zahlen(QStringLiteral("T-%1").arg(n), heute);
            erwartet << zeile(QStringLiteral("T-%1").arg(n), heute);
        }
        QVERIFY(QFileInfo(name).isSymLink());
        QCOMPARE(zeilenDerDatei(ziel), erwartet);
    }

    // When the line cannot be kept on disk either, the failure says so; the
    // line is still written should a write succeed before the desk ends.
    void lineThatCannotBeKeptRaisesItsOwnError()
    {
        writeBytes(m_dir->filePath(QStringLiteral("zustand")), "kein Ordner");
        sperren(tagB, false);
        QVERIFY_THROWS_EXCEPTION(ZeileNichtGesichert, zahlen(QStringLiteral("T-1"), tagB));
        freigeben(tagB, false);

        zahlen(QStringLiteral("T-2"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("T-1"), tagB), zeile(QStringLiteral("T-2"), tagB)}));
    }

    // The first kept line makes the state folder: each folder it makes is
    // synced into the folder above before the line counts as kept, and a
    // failed sync there leaves the line not kept, as a failed append does,
    // and the folder not made, so that the next kept line syncs it anew. A
    // file system that cannot sync folders is passed over.
    void keptLineWaitsForItsNewFoldersOnDisk_data()
    {
        QTest::addColumn<QString>("ordner");   // whose sync fails, below the test's folder
        QTest::addColumn<int>("errnum");
        QTest::addColumn<bool>("gemerkt");
        QTest::newRow("the sync of the state home fails") << "zustand" << EIO << false;
        QTest::newRow("the sync of the folder above it fails") << "" << EIO << false;
        QTest::newRow("the file system cannot sync folders") << "zustand" << EINVAL << true;
    }

    void keptLineWaitsForItsNewFoldersOnDisk()
    {
        QFETCH(QString, ordner);
        QFETCH(int, errnum);
        QFETCH(bool, gemerkt);
        const QString pfad = ordner.isEmpty() ? m_dir->path() : m_dir->filePath(ordner);
        sperren(tagB, false);
        {
            const faults::Scope scope;
            faults::add({faults::Call::Fsync, QFile::encodeName(pfad) + '\n', errnum});
            bool nichtGesichert = false;
            try {
                zahlen(QStringLiteral("T-1"), tagB);
                QFAIL("the write did not fail");
            } catch (const ZeileNichtGesichert&) {
                nichtGesichert = true;
            } catch (const platform::DeskError&) {
            }
            QCOMPARE(faults::hits(0), 1);
            QCOMPARE(nichtGesichert, !gemerkt);
            QCOMPARE(QFile::exists(nachtragsliste::dateiName()), gemerkt);
            QCOMPARE(QFileInfo::exists(platform::deskStateFolder()), gemerkt);
        }
        freigeben(tagB, false);

        zahlen(QStringLiteral("T-2"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("T-1"), tagB), zeile(QStringLiteral("T-2"), tagB)}));
    }

    // A new day file is stored only once the folders above it are on disk:
    // they are synced again with its first line, and where that fails the
    // line is in the file but is kept all the same, and the write fails; the
    // next write finds it there and forgets it. A file system that cannot
    // sync folders is passed over.
    void newDayFileWaitsForTheFoldersAbove_data()
    {
        QTest::addColumn<bool>("arbeitsordner");   // whose sync fails: the working folder, else the computer's
        QTest::addColumn<int>("errnum");
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("the computer's folder cannot be synced") << false << EIO << false;
        QTest::newRow("the working folder cannot be synced") << true << EIO << false;
        QTest::newRow("the file system cannot sync folders") << false << EINVAL << true;
    }

    void newDayFileWaitsForTheFoldersAbove()
    {
        QFETCH(bool, arbeitsordner);
        QFETCH(int, errnum);
        QFETCH(bool, gespeichert);
        const QString ordner = arbeitsordner ? QDir::currentPath() : computerOrdner();
        QVERIFY(QDir().mkpath(platform::deskStateFolder()));   // the kept line needs no new folder
        {
            const faults::Scope scope;
            faults::add({faults::Call::Fsync, QFile::encodeName(ordner) + '\n', errnum, 0, INT_MAX});
            bool gescheitert = false;
            try {
                zahlen(QStringLiteral("T-1"), tagB);
            } catch (const ZeileNichtGesichert&) {
                QFAIL("the line was not kept");
            } catch (const platform::WrittenButNotDurable&) {
                gescheitert = true;
            }
            QCOMPARE(gescheitert, !gespeichert);
            QVERIFY(faults::hits(0) >= 1);
            QCOMPARE(nachtragsliste::lesen().value(transaktionsDateiName(tagB)),
                     gespeichert ? QStringList() : QStringList{zeile(QStringLiteral("T-1"), tagB)});
        }

        zahlen(QStringLiteral("T-2"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("T-1"), tagB), zeile(QStringLiteral("T-2"), tagB)}));
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    void separatorsInsideAFieldBecomeBlanks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("mitglied");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("line");

        QTest::newRow("semicolon") << "T;1" << "100200" << "EUR" << "T 1;100200;12,5;17-09-2018;14:05:09;EUR;";
        QTest::newRow("CR LF") << "T-1" << "100\r\n200" << "EUR" << "T-1;100  200;12,5;17-09-2018;14:05:09;EUR;";
        QTest::newRow("lone CR and LF") << "T\r1" << "100200" << "E\nUR" << "T 1;100200;12,5;17-09-2018;14:05:09;E UR;";
        QTest::newRow("NUL") << QStringLiteral("T-1%1").arg(QChar(0)) << "100200" << "EUR"
                             << "T-1 ;100200;12,5;17-09-2018;14:05:09;EUR;";
        QTest::newRow("empty fields") << "" << "" << "" << ";;12,5;17-09-2018;14:05:09;;";
    }

    void separatorsInsideAFieldBecomeBlanks()
    {
        QFETCH(QString, id);
        QFETCH(QString, mitglied);
        QFETCH(QString, waehrung);
        QFETCH(QString, line);
        const QDateTime moment(tagB, nachmittag);

        transaktionSpeichern(id, mitglied, QStringLiteral("12,5"), moment, moment, waehrung);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)), QStringList{line});
    }

private:
    // Starts the desk on today's file `beimStart`, takes the steps, and
    // compares the files with `danach` and the list with the last file
    // written, as a reader gets it.
    void geschichte(const QByteArray& beimStart, const Schritte& schritte, const Dateien& danach)
    {
        const QDate heute = heuteStarten([&](const QDate& tag) {
            if (beimStart == unlesbar)
                QVERIFY(QDir().mkpath(transaktionsDateiName(tag)));
            else if (beimStart != keineDatei)
                writeBytes(transaktionsDateiName(tag), beimStart);
        });
        if (danach.contains(heute.addDays(1)) || !danach.contains(heute))
            QSKIP("the day changed between the table and the start");

        QString zuletzt;
        for (const Schritt& schritt : schritte) {
            const QString name = transaktionsDateiName(schritt.tag);
            if (schritt.art == Schritt::Zahlung) {
                zahlen(schritt.id, schritt.tag, schritt.waehrung);
                zuletzt = name;
                continue;
            }
            QDir().rmdir(name);
            QFile::remove(name);
            if (schritt.art == Schritt::Ersetzen)
                writeBytes(name, schritt.bytes);
        }

        for (auto it = danach.cbegin(); it != danach.cend(); ++it)
            QCOMPARE(readBytes(transaktionsDateiName(it.key())), it.value());
        QCOMPARE(transaktionFile->lines, platform::TextList::fromBytes(readBytes(zuletzt)).lines);
    }

    // No lock can be had on the day files' folder, as on a share without a
    // lock manager.
    static void keineSperre()
    {
        faults::add({faults::Call::Lock, "/.sperre\n", ENOLCK, 0, INT_MAX});
    }

    static ino_t inode(const QString& pfad)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(pfad).constData(), &info) == 0 ? info.st_ino : 0;
    }

    // Runs Initialisierung after `vorbereiten` has set up the files of the
    // day it will load; repeated when the day changes meanwhile.
    static QDate heuteStarten(const std::function<void(const QDate&)>& vorbereiten)
    {
        for (;;) {
            const QDate heute = QDate::currentDate();
            vorbereiten(heute);
            Initialisierung();
            if (QDate::currentDate() == heute)
                return heute;
        }
    }

    // Makes writing the file of `tag` fail, also for root: the day-file
    // folder becomes a file, or a folder stands at the file's name.
    static void sperren(const QDate& tag, bool ordner)
    {
        if (ordner) {
            QVERIFY(QDir(transaktionsPfad).removeRecursively());
            writeBytes(transaktionsPfad.chopped(1), "kein Ordner");
        } else {
            QVERIFY(QDir().mkdir(transaktionsDateiName(tag)));
        }
    }

    static void freigeben(const QDate& tag, bool ordner)
    {
        if (ordner) {
            QVERIFY(QFile::remove(transaktionsPfad.chopped(1)));
            QVERIFY(QDir().mkdir(transaktionsPfad));
        } else {
            QVERIFY(QDir().rmdir(transaktionsDateiName(tag)));
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestDayFile)
#include "tst_dayfile.moc"
