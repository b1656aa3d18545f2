// The day file: its bytes, its name, the day it belongs to, and the lines it
// keeps when the list and the file disagree or a write fails.
#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "desk/Nachtragsliste.h"
#include "platform/DeskError.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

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

        QCOMPARE(QDir(transaktionsPfad).entryList(QDir::Files | QDir::Hidden), QStringList{name});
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

    // While the list is exactly its file, the file is written from the list
    // and the new line; otherwise the file's bytes stay and the new line is
    // appended in the file's own encoding. No line is ever dropped or doubled,
    // and the list always holds the lines of the file last written as a
    // reader gets them back.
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
        QTest::newRow("a line edited by hand is replaced by the list's")
            << keineDatei
            << Schritte{zahlung("T-1", h), zahlung("T-2", h),
                        vonHand(h, ansiDatei({z("T-1", h).replace("12,5", "99"), z("T-2", h)})), zahlung("T-3", h)}
            << Dateien{{h, ansiDatei({z("T-1", h), z("T-2", h), z("T-3", h)})}};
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
        const QDate heute = heuteStarten([&](const QDate& tag) {
            if (beimStart == unlesbar)
                QVERIFY(QDir().mkpath(transaktionsDateiName(tag)));
            else if (beimStart != keineDatei)
                writeBytes(transaktionsDateiName(tag), beimStart);
        });
        if (danach.contains(heute.addDays(1)) || !danach.contains(heute))
            QSKIP("the day changed between the table and the start");

        QString zuletzt;
        for (const Schritt& schritt : std::as_const(schritte)) {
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
        QTest::newRow("line not yet written") << false;
        QTest::newRow("line written, list not yet updated") << true;
    }

    void keptLineIsWrittenAtTheNextStart()
    {
        QFETCH(bool, schonGeschrieben);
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
        ausstehendeZeilenNachtragen();

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(heute)),
                 (QStringList{zeile(QStringLiteral("T-1"), heute), zeile(QStringLiteral("T-2"), heute, "z?")}));
        QCOMPARE(transaktionFile->lines, zeilenDerDatei(transaktionsDateiName(heute)));
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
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

    // Killed writes leave temporary files beside the day files; the start
    // removes them.
    void startRemovesLeftOverTemporaryFiles()
    {
        const QString tmp = transaktionsPfad + QStringLiteral(".Transaktion vom 17-09-2018.txt.0badf00d.tmp");
        writeBytes(tmp, "halb geschrieben");
        ausstehendeZeilenNachtragen();
        QVERIFY(!QFile::exists(tmp));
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
