// The day file as real processes leave it: a desk killed at random moments
// while it records payments, and a desk that ends while its day file cannot
// be written. The desk is played by this same program started with
// "--kasse": it starts as the desk does, waits for "go" on its input, then
// records payments through the real writer and reports each one.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/Nachtragsliste.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const kasseArgument = "--kasse";

// The desk's part: `anzahl` payments with the ids K-<erste>, K-<erste + 1>,
// ... (endless when negative). Prints "started" after the start, then per
// payment "ok <n>", "kept <n>" or "lost <n>".
int kasse(const QString& ordner, int erste, int anzahl)
{
    QDir::setCurrent(ordner);
    platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    Initialisierung();
    temporaereDateienEntfernen();
    ausstehendeZeilenNachtragen();
    std::printf("started\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (int n = erste; anzahl < 0 || n < erste + anzahl; ++n) {
        const QDateTime jetzt = QDateTime::currentDateTime();
        const char* ergebnis = "ok";
        try {
            transaktionSpeichern(QStringLiteral("K-%1").arg(n), QStringLiteral("100200"), QStringLiteral("12,5"), jetzt,
                                 jetzt, QStringLiteral("EUR"));
        } catch (const ZeileNichtGesichert&) {
            ergebnis = "lost";
        } catch (const platform::DeskError&) {
            ergebnis = "kept";
        }
        std::printf("%s %d\n", ergebnis, n);
        std::fflush(stdout);
    }
    return 0;
}

// A running desk of this test.
class Kasse {
public:
    Kasse(const QString& ordner, int erste, int anzahl)
    {
        m_prozess.setProgram(QCoreApplication::applicationFilePath());
        m_prozess.setArguments({QString::fromLatin1(kasseArgument), ordner, QString::number(erste), QString::number(anzahl)});
        m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_prozess.start();
    }

    ~Kasse() { beenden(); }

    bool gestartet()
    {
        while (!m_ausgabe.contains("started\n")) {
            if (!m_prozess.waitForReadyRead(30000))
                return false;
            m_ausgabe += m_prozess.readAllStandardOutput();
        }
        return true;
    }

    void los()
    {
        m_prozess.write("go\n");
        m_prozess.waitForBytesWritten(30000);
    }

    // Kills the desk with SIGKILL, or waits for its end.
    void beenden(bool toeten = true)
    {
        if (toeten)
            m_prozess.kill();
        m_prozess.waitForFinished(30000);
        m_ausgabe += m_prozess.readAllStandardOutput();
    }

    // The payments it reported, as "ok 3", "kept 4", ...
    QStringList berichte() const
    {
        QStringList zeilen = QString::fromLatin1(m_ausgabe).split(QLatin1Char('\n'));
        zeilen.removeAll(QStringLiteral("started"));
        zeilen.removeAll(QString());
        return zeilen;
    }

private:
    QProcess m_prozess;
    QByteArray m_ausgabe;
};

QStringList temporaereDateien(const QString& ordner)
{
    return QDir(ordner).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

// The ids of every day-file line in the folder, and whether each line has
// its six fields.
// How often each payment id stands in the day files of `ordner`.
struct Zeilen {
    QHash<QString, int> anzahl;
    int gesamt = 0;
    bool wohlgeformt = true;
};

Zeilen zeilenIds(const QString& ordner)
{
    Zeilen zeilen;
    for (const QString& name : QDir(ordner).entryList({QStringLiteral("Transaktion vom *.txt")}, QDir::Files)) {
        for (const QString& z : platform::TextList::fromBytes(readBytes(ordner + name)).lines) {
            zeilen.wohlgeformt = zeilen.wohlgeformt && z.count(QLatin1Char(';')) == 6 && z.endsWith(QLatin1Char(';'));
            ++zeilen.anzahl[z.section(QLatin1Char(';'), 0, 0)];
            ++zeilen.gesamt;
        }
    }
    return zeilen;
}

// How often the lines of today's file pass from one desk's ids to the other's.
int wechsel(const QString& ordner)
{
    int anzahl = 0;
    QString vorige;
    for (const QString& name : QDir(ordner).entryList({QStringLiteral("Transaktion vom *.txt")}, QDir::Files)) {
        for (const QString& z : platform::TextList::fromBytes(readBytes(ordner + name)).lines) {
            const QString kasse = z.section(QLatin1Char(';'), 0, 0).size() > 8 ? QStringLiteral("B") : QStringLiteral("A");
            anzahl += !vorige.isEmpty() && kasse != vorige ? 1 : 0;
            vorige = kasse;
        }
    }
    return anzahl;
}

} // namespace

class TestDayFileProcess : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("zustand"))));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("kasse"))));
    }

    // SIGKILL at random moments, also in the middle of a write: after each
    // kill the day file parses, every confirmed payment is in it exactly
    // once (the one in flight at most once), and after the next start no
    // temporary file is left. DESK_KILLS sets the number of kills.
    void killedWhileRecording()
    {
        const int kills = qEnvironmentVariableIsSet("DESK_KILLS") ? qEnvironmentVariableIntValue("DESK_KILLS") : 50;
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        QSet<QString> bestaetigt;
        int naechste = 1;
        int mitten = 0;   // kills that left a temporary file behind
        for (int kill = 0; kill < kills; ++kill) {
            Kasse kasse(ordner, naechste, -1);
            QVERIFY(kasse.gestartet());
            const QString tagesordner = transaktionsOrdner(ordner);
            QCOMPARE(temporaereDateien(tagesordner), QStringList());
            kasse.los();
            QTest::qSleep(int(QRandomGenerator::global()->bounded(30)));
            kasse.beenden();

            for (const QString& bericht : kasse.berichte()) {
                QVERIFY2(bericht.startsWith(QLatin1String("ok ")), qPrintable(bericht));
                bestaetigt << QStringLiteral("K-") + bericht.mid(3);
                ++naechste;
            }
            const QString unterwegs = QStringLiteral("K-%1").arg(naechste++);
            mitten += temporaereDateien(tagesordner).isEmpty() ? 0 : 1;

            const Zeilen zeilen = zeilenIds(tagesordner);
            QVERIFY(zeilen.wohlgeformt);
            for (const QString& id : bestaetigt)
                QVERIFY2(zeilen.anzahl.value(id) == 1,
                         qPrintable(id + QStringLiteral(" %1 times").arg(zeilen.anzahl.value(id))));
            const int imFlug = zeilen.anzahl.value(unterwegs);
            QVERIFY(imFlug <= 1);
            QCOMPARE(zeilen.gesamt - imFlug, bestaetigt.size());
            if (imFlug == 1)
                bestaetigt << unterwegs;   // recorded now: it must stay, once
        }
        qInfo("%d kills, %d of them during a write, %lld payments confirmed", kills, mitten,
              qlonglong(bestaetigt.size()));
    }

    // Two desks that write one day file at the same time, as computers
    // whose names are alike do on a shared folder: every payment of either
    // is in the file exactly once. DESK_PAYMENTS sets the payments per desk.
    void twoDesksOnOneDayFile()
    {
        const int anzahl = qEnvironmentVariableIsSet("DESK_PAYMENTS") ? qEnvironmentVariableIntValue("DESK_PAYMENTS") : 200;
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        const int ersteB = 1000000;
        Kasse a(ordner, 1, anzahl);
        Kasse b(ordner, ersteB, anzahl);
        QVERIFY(a.gestartet());
        QVERIFY(b.gestartet());
        a.los();
        b.los();
        a.beenden(false);
        b.beenden(false);

        const QStringList berichte = a.berichte() + b.berichte();
        QCOMPARE(berichte.size(), 2 * anzahl);
        QCOMPARE(berichte.filter(QRegularExpression(QStringLiteral("^ok "))).size(), 2 * anzahl);
        const Zeilen zeilen = zeilenIds(transaktionsOrdner(ordner));
        QVERIFY(zeilen.wohlgeformt);
        QCOMPARE(zeilen.gesamt, 2 * anzahl);
        for (int n = 0; n < anzahl; ++n) {
            for (const int erste : {1, ersteB}) {
                const QString id = QStringLiteral("K-%1").arg(erste + n);
                QVERIFY2(zeilen.anzahl.value(id) == 1, qPrintable(id + QStringLiteral(" %1 times").arg(zeilen.anzahl.value(id))));
            }
        }
        qInfo("%d payments per desk, the file switches between the desks %d times", anzahl, wechsel(transaktionsOrdner(ordner)));
    }

    // A payment whose day file cannot be written, by a desk that then ends:
    // once the file can be written again, the next start writes the line,
    // exactly once.
    void lineOfAnEndedDeskIsWrittenAtTheNextStart_data()
    {
        QTest::addColumn<bool>("vollesLaufwerk");
        QTest::newRow("full file system") << true;
        QTest::newRow("folder at the day file's name") << false;
    }

    void lineOfAnEndedDeskIsWrittenAtTheNextStart()
    {
        QFETCH(bool, vollesLaufwerk);
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        if (vollesLaufwerk && !einhaengen(ordner))
            QSKIP("a small file system needs mount (root): the folder row shows the same road");
        const auto aushaengen = qScopeGuard([&] {
            if (vollesLaufwerk)
                QProcess::execute(QStringLiteral("umount"), {ordner});
        });

        Kasse erste(ordner, 1, 1);
        QVERIFY(erste.gestartet());
        const QString tagesdatei = transaktionsOrdner(ordner) + QStringLiteral("Transaktion vom %1.txt")
                                                                    .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        const QString sperre = vollesLaufwerk ? ordner + QStringLiteral("/fueller") : tagesdatei;
        if (vollesLaufwerk)
            fuellen(sperre);
        else
            QVERIFY(QDir().mkdir(sperre));
        erste.los();
        erste.beenden(false);
        QCOMPARE(erste.berichte(), QStringList{QStringLiteral("kept 1")});
        QVERIFY(QFile::exists(nachtragsliste::dateiName()));

        QVERIFY(vollesLaufwerk ? QFile::remove(sperre) : QDir().rmdir(sperre));
        Kasse zweite(ordner, 2, 0);
        QVERIFY(zweite.gestartet());
        zweite.los();
        zweite.beenden(false);

        const Zeilen zeilen = zeilenIds(transaktionsOrdner(ordner));
        QCOMPARE(zeilen.gesamt, 1);
        QCOMPARE(zeilen.anzahl.value(QStringLiteral("K-1")), 1);
        QVERIFY(zeilen.wohlgeformt);
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

private:
    static QString transaktionsOrdner(const QString& kassenOrdner)
    {
        return kassenOrdner + QLatin1Char('/') + GetNetBIOSComputerName() + QStringLiteral("/transaktionen/");
    }

    static bool einhaengen(const QString& ordner)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=1m"), QStringLiteral("tmpfs"), ordner});
        return mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }

    // Fills the file system with one file until no byte fits any more.
    static void fuellen(const QString& pfad)
    {
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (datei.write(block) == block.size() && datei.flush()) {
        }
        while (datei.write("x", 1) == 1 && datei.flush()) {
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kasseArgument) == 0)
        return kasse(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TestDayFileProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dayfileprocess.moc"
