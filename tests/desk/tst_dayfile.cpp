// The day file: its bytes, its name, the day it belongs to, and the lines it
// keeps when the list and the file disagree or a write fails.
#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "platform/DeskError.h"
#include "platform/SystemLocale.h"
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
QString zeile(const QString& id, const QDate& tag)
{
    return id + QStringLiteral(";100200;12,5;") + tag.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(";14:05:09;EUR;");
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

QByteArray ansiDatei(const QStringList& zeilen)
{
    QByteArray bytes;
    for (const QString& z : zeilen)
        bytes += z.toLatin1() + "\r\n";
    return bytes;
}

} // namespace

class TestDayFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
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

    void fileUnreadableAtStartKeepsItsLines()
    {
        const QStringList alt{QStringLiteral("T-0;1;5;x;y;EUR;"), QStringLiteral("T-00;2;6;x;y;EUR;")};
        const QDate heute = heuteStarten([](const QDate& tag) { QVERIFY(QDir().mkdir(transaktionsDateiName(tag))); });
        QVERIFY(transaktionFile->lines.isEmpty());
        QVERIFY(QDir().rmdir(transaktionsDateiName(heute)));
        writeBytes(transaktionsDateiName(heute), ansiDatei(alt));

        zahlen(QStringLiteral("T-1"), heute);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(heute)), alt + QStringList{zeile(QStringLiteral("T-1"), heute)});
    }

    void clockSetBackKeepsThatDaysFile()
    {
        zahlen(QStringLiteral("A-1"), tagA);
        zahlen(QStringLiteral("B-1"), tagB);
        zahlen(QStringLiteral("B-2"), tagB);
        zahlen(QStringLiteral("A-2"), tagA); // the clock set back: the list holds B's lines
        zahlen(QStringLiteral("B-3"), tagB); // and forward again

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagA)),
                 (QStringList{zeile(QStringLiteral("A-1"), tagA), zeile(QStringLiteral("A-2"), tagA)}));
        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)),
                 (QStringList{zeile(QStringLiteral("B-1"), tagB), zeile(QStringLiteral("B-2"), tagB),
                              zeile(QStringLiteral("B-3"), tagB)}));
    }

    // The file's lines come first, then the list's lines the file lacks,
    // then the new line.
    void lineDeletedByHandComesBack()
    {
        for (const char* id : {"T-1", "T-2", "T-3"})
            zahlen(QString::fromLatin1(id), tagB);
        const QString datei = transaktionsDateiName(tagB);
        writeBytes(datei, ansiDatei({zeile(QStringLiteral("T-1"), tagB), QStringLiteral("von Hand;"),
                                     zeile(QStringLiteral("T-3"), tagB)}));

        zahlen(QStringLiteral("T-4"), tagB);

        const QStringList erwartet{zeile(QStringLiteral("T-1"), tagB), QStringLiteral("von Hand;"),
                                   zeile(QStringLiteral("T-3"), tagB), zeile(QStringLiteral("T-2"), tagB),
                                   zeile(QStringLiteral("T-4"), tagB)};
        QCOMPARE(zeilenDerDatei(datei), erwartet);
        QCOMPARE(transaktionFile->lines, erwartet);
    }

    void fileDeletedByHandStartsAfresh()
    {
        zahlen(QStringLiteral("T-1"), tagB);
        zahlen(QStringLiteral("T-2"), tagB);
        QVERIFY(QFile::remove(transaktionsDateiName(tagB)));

        zahlen(QStringLiteral("T-3"), tagB);

        QCOMPARE(zeilenDerDatei(transaktionsDateiName(tagB)), QStringList{zeile(QStringLiteral("T-3"), tagB)});
        QCOMPARE(transaktionFile->lines, QStringList{zeile(QStringLiteral("T-3"), tagB)});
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

    void separatorsInsideAFieldBecomeBlanks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("mitglied");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("line");

        QTest::newRow("semicolon") << "T;1" << "100200" << "EUR" << "T 1;100200;12,5;17-09-2018;14:05:09;EUR;";
        QTest::newRow("CR LF") << "T-1" << "100\r\n200" << "EUR" << "T-1;100  200;12,5;17-09-2018;14:05:09;EUR;";
        QTest::newRow("lone CR and LF") << "T\r1" << "100200" << "E\nUR" << "T 1;100200;12,5;17-09-2018;14:05:09;E UR;";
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
