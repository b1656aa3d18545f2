// The day file as real processes leave it: a desk killed at random moments
// while it records payments, desks that write one day file at the same time,
// and a desk that ends while its day file cannot be written. The desk is
// played by this same program started with "--kasse": it starts as the desk
// does, then records payments through the real writer and reports each one.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/Nachtragsliste.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "Faults.h"
#include "OtherUser.h"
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

#include <cerrno>
#include <climits>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>

namespace {

const char* const kasseArgument = "--kasse";

// How a desk of this test comes by the lock on the day files' folder.
enum class Sperre {
    Normal,
    NurLesbar,     // the lock file is another user's: it may only read it
    KeineSperren,  // the file system has no locks (ENOLCK)
};

// The desk's part: payments with the ids K-<erste>, K-<erste + 1>, ..., at
// most `anzahl` (endless when negative). Prints "started" after the start;
// then each input line "go" makes all payments, "1" the next one; each
// payment is reported as "ok <n>", "kept <n>" or "lost <n>".
int kasse(const QString& ordner, int erste, int anzahl, Sperre sperre)
{
    if (sperre == Sperre::NurLesbar && OtherUser::available()) {
        // A cashier without root's rights, to whom a lock file of root's is read-only.
        if (::setgroups(0, nullptr) != 0 || ::setgid(OtherUser::nobody()->pw_gid) != 0
            || ::setuid(OtherUser::nobody()->pw_uid) != 0)
            return 2;
    }
    if (sperre == Sperre::KeineSperren)
        faults::add({faults::Call::Lock, "/.sperre\n", ENOLCK, 0, INT_MAX});
    QDir::setCurrent(ordner);
    platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    Initialisierung();
    temporaereDateienEntfernen();
    ausstehendeZeilenNachtragen();
    std::printf("started\n");
    std::fflush(stdout);
    const int ende = anzahl < 0 ? INT_MAX : erste + anzahl;
    int n = erste;
    for (std::string befehl; n < ende && std::getline(std::cin, befehl);) {
        for (const int bis = befehl == "go" ? ende : n + 1; n < bis; ++n) {
            const QDateTime jetzt = QDateTime::currentDateTime();
            const char* ergebnis = "ok";
            try {
                transaktionSpeichern(QStringLiteral("K-%1").arg(n), QStringLiteral("100200"), QStringLiteral("12,5"),
                                     jetzt, jetzt, QStringLiteral("EUR"));
            } catch (const ZeileNichtGesichert&) {
                ergebnis = "lost";
            } catch (const platform::DeskError&) {
                ergebnis = "kept";
            }
            std::printf("%s %d\n", ergebnis, n);
            std::fflush(stdout);
        }
    }
    return 0;
}

// A running desk of this test.
class Kasse {
public:
    Kasse(const QString& ordner, int erste, int anzahl, Sperre sperre = Sperre::Normal)
    {
        m_prozess.setProgram(QCoreApplication::applicationFilePath());
        m_prozess.setArguments({QString::fromLatin1(kasseArgument), ordner, QString::number(erste), QString::number(anzahl),
                                QString::number(int(sperre))});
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

    // Makes one payment and waits for its report.
    bool eineZahlung()
    {
        const qsizetype vorher = berichte().size();
        m_prozess.write("1\n");
        m_prozess.waitForBytesWritten(30000);
        while (berichte().size() == vorher) {
            if (!m_prozess.waitForReadyRead(30000))
                return false;
            m_ausgabe += m_prozess.readAllStandardOutput();
        }
        return true;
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

Q_DECLARE_METATYPE(Sperre)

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
    // is in the file exactly once, also where the lock file is another
    // user's and where no lock can be had at all. DESK_PAYMENTS sets the
    // payments per desk.
    void twoDesksOnOneDayFile_data()
    {
        QTest::addColumn<Sperre>("sperre");
        QTest::newRow("with the lock") << Sperre::Normal;
        QTest::newRow("a lock file the desks may only read") << Sperre::NurLesbar;
        QTest::newRow("no lock to be had") << Sperre::KeineSperren;
    }

    void twoDesksOnOneDayFile()
    {
        QFETCH(Sperre, sperre);
        const int anzahl = qEnvironmentVariableIsSet("DESK_PAYMENTS") ? qEnvironmentVariableIntValue("DESK_PAYMENTS") : 200;
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        sperreVorbereiten(ordner, sperre);
        const int ersteB = 1000000;
        Kasse a(ordner, 1, anzahl, sperre);
        Kasse b(ordner, ersteB, anzahl, sperre);
        QVERIFY(a.gestartet());
        QVERIFY(b.gestartet());
        a.los();
        b.los();
        a.beenden(false);
        b.beenden(false);

        const QStringList berichte = a.berichte() + b.berichte();
        QCOMPARE(berichte.size(), 2 * anzahl);
        QCOMPARE(berichte.filter(QRegularExpression(QStringLiteral("^ok "))).size(), 2 * anzahl);
        QStringList ids;
        for (int n = 0; n < anzahl; ++n)
            ids << QStringLiteral("K-%1").arg(1 + n) << QStringLiteral("K-%1").arg(ersteB + n);
        jedeEinmal(transaktionsOrdner(ordner), ids);
        qInfo("%d payments per desk, %d lines, the file switches between the desks %d times", anzahl,
              zeilenIds(transaktionsOrdner(ordner)).gesamt, wechsel(transaktionsOrdner(ordner)));
    }

    // Two desks pay in turn; a person deletes the first line of today's
    // file, or the whole file, in an editor; they pay in turn three more
    // times each. No payment of either is lost or doubled.
    void twoDesksAfterAHandEdit_data()
    {
        QTest::addColumn<Sperre>("sperre");
        QTest::addColumn<bool>("ganzeDatei");
        QTest::newRow("the first line deleted") << Sperre::Normal << false;
        QTest::newRow("the whole file deleted") << Sperre::Normal << true;
        QTest::newRow("the first line deleted, no lock to be had") << Sperre::KeineSperren << false;
    }

    void twoDesksAfterAHandEdit()
    {
        QFETCH(Sperre, sperre);
        QFETCH(bool, ganzeDatei);
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        Kasse a(ordner, 1, 5, sperre);
        Kasse b(ordner, 101, 5, sperre);
        QVERIFY(a.gestartet());
        QVERIFY(b.gestartet());
        for (int runde = 0; runde < 5; ++runde) {
            if (runde == 2) {
                const QString heute = transaktionsOrdner(ordner)
                    + QStringLiteral("Transaktion vom %1.txt").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
                const QByteArray bytes = readBytes(heute);
                QVERIFY(QFile::remove(heute));
                if (!ganzeDatei)
                    writeBytes(heute, bytes.mid(bytes.indexOf('\n') + 1));
            }
            QVERIFY(a.eineZahlung());
            QVERIFY(b.eineZahlung());
        }
        a.beenden(false);
        b.beenden(false);

        QCOMPARE((a.berichte() + b.berichte()).filter(QRegularExpression(QStringLiteral("^ok "))).size(), 10);
        QStringList ids;
        for (int n = 0; n < 5; ++n)
            ids << QStringLiteral("K-%1").arg(1 + n) << QStringLiteral("K-%1").arg(101 + n);
        jedeEinmal(transaktionsOrdner(ordner), ids);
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
    // Every id stands exactly once in the day files, and nothing else does.
    static void jedeEinmal(const QString& tagesordner, const QStringList& ids)
    {
        const Zeilen zeilen = zeilenIds(tagesordner);
        QVERIFY(zeilen.wohlgeformt);
        for (const QString& id : ids)
            QVERIFY2(zeilen.anzahl.value(id) == 1, qPrintable(id + QStringLiteral(" %1 times").arg(zeilen.anzahl.value(id))));
        QCOMPARE(zeilen.gesamt, ids.size());
    }

    // A lock file of another user that the desks may only read: root's, and
    // the desks run as "nobody", or, without root, the tests' own, read-only.
    void sperreVorbereiten(const QString& ordner, Sperre sperre)
    {
        if (sperre != Sperre::NurLesbar)
            return;
        const QString tagesordner = transaktionsOrdner(ordner);
        QVERIFY(QDir().mkpath(tagesordner));
        const QString sperrDatei = tagesordner + QStringLiteral(".sperre");
        writeBytes(sperrDatei, QByteArray());
        QVERIFY(QFile::setPermissions(sperrDatei, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (!OtherUser::available())
            return;
        QVERIFY(QFile::setPermissions(sperrDatei, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        for (const QString& pfad : {m_dir->path(), ordner, ordner + QLatin1Char('/') + GetNetBIOSComputerName(),
                                    tagesordner, m_dir->filePath(QStringLiteral("zustand"))}) {
            QVERIFY(QDir().mkpath(pfad));
            OtherUser::giveFile(pfad);
        }
    }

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
    if (argc == 6 && qstrcmp(argv[1], kasseArgument) == 0)
        return kasse(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), Sperre(std::atoi(argv[5])));
    QCoreApplication app(argc, argv);
    TestDayFileProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dayfileprocess.moc"
