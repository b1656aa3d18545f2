// The day file as real processes leave it, read back as the daily report
// reads it: a desk killed at random moments while it records payments, desks
// that write one day file at the same time, also while a person edits it and
// where no lock can be had, and a desk that ends while its day file cannot
// be written. The desk is played by this same program started with
// "--kasse": it starts as the desk does, then records payments through the
// real writer and reports each one.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/DayFileLine.h"
#include "desk/Nachtragsliste.h"
#include "platform/DeskError.h"
#include "platform/Numbers.h"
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
    if (!QDir::setCurrent(ordner))
        return 3;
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
        return warten(vorher);
    }

    // Kills the desk with SIGKILL, or waits for its end.
    void beenden(bool toeten = true)
    {
        if (toeten)
            m_prozess.kill();
        m_prozess.waitForFinished(30000);
        m_ausgabe += m_prozess.readAllStandardOutput();
    }

    // Makes one payment on each desk at the same moment and waits for
    // every report.
    static bool gleichzeitig(const QList<Kasse*>& kassen)
    {
        QList<qsizetype> vorher;
        for (Kasse* kasse : kassen) {
            vorher << kasse->berichte().size();
            kasse->m_prozess.write("1\n");
            kasse->m_prozess.waitForBytesWritten(30000);
        }
        for (qsizetype i = 0; i < kassen.size(); ++i) {
            if (!kassen[i]->warten(vorher[i]))
                return false;
        }
        return true;
    }

    // The ids of the payments it reported as recorded.
    QSet<QString> bestaetigt() const
    {
        QSet<QString> ids;
        for (const QString& bericht : berichte()) {
            if (bericht.startsWith(QLatin1String("ok ")))
                ids << QStringLiteral("K-") + bericht.mid(3);
        }
        return ids;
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
    // Waits until it has reported more payments than `vorher`.
    bool warten(qsizetype vorher)
    {
        while (berichte().size() == vorher) {
            if (!m_prozess.waitForReadyRead(30000))
                return false;
            m_ausgabe += m_prozess.readAllStandardOutput();
        }
        return true;
    }

    QProcess m_prozess;
    QByteArray m_ausgabe;
};

QStringList temporaereDateien(const QString& ordner)
{
    return QDir(ordner).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

// The day files of `ordner` as the daily report reads them: how often each
// payment id stands in them, and whether each line has its six fields and
// an amount that the report can add up.
struct Zeilen {
    QHash<QString, int> anzahl;
    int gesamt = 0;
    bool wohlgeformt = true;
};

Zeilen zeilenIds(const QString& ordner)
{
    Zeilen zeilen;
    for (const QString& name : QDir(ordner).entryList({QStringLiteral("Transaktion vom *.txt")}, QDir::Files)) {
        platform::TextList datei;
        try {
            datei.loadFromFile(ordner + name);
        } catch (const platform::DeskError&) {
            zeilen.wohlgeformt = false;
        }
        for (const QString& z : std::as_const(datei.lines)) {
            const TTagesTransaktion transaktion = TTagesTransaktion::ausZeile(z);
            try {
                platform::strToFloat(transaktion.transaktionsBetrag, QLatin1Char(','));
            } catch (const platform::DeskError&) {
                zeilen.wohlgeformt = false;
            }
            zeilen.wohlgeformt = zeilen.wohlgeformt && z.count(QLatin1Char(';')) == 6 && z.endsWith(QLatin1Char(';'));
            ++zeilen.anzahl[transaktion.transaktionsID];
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
                const QString heute = heutigeDatei(ordner);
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

    // Two desks pay in turn while a person changes the amounts of lines in
    // today's file by hand: of the line that one desk has just written,
    // before the other one pays, and of any line. With the lock the desk
    // that paid such a line writes it again as it was paid, and the other
    // one leaves it to that desk; without the lock the person's amount
    // stays. Either way the daily report counts every payment once.
    // DESK_PAYMENTS sets the payments per desk.
    void twoDesksWhileAmountsAreEditedByHand_data()
    {
        QTest::addColumn<Sperre>("sperre");
        QTest::newRow("with the lock") << Sperre::Normal;
        QTest::newRow("no lock to be had") << Sperre::KeineSperren;
    }

    void twoDesksWhileAmountsAreEditedByHand()
    {
        QFETCH(Sperre, sperre);
        const int anzahl = qEnvironmentVariableIsSet("DESK_PAYMENTS") ? qEnvironmentVariableIntValue("DESK_PAYMENTS") : 150;
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        const int ersteB = 1000000;
        Kasse a(ordner, 1, anzahl, sperre);
        Kasse b(ordner, ersteB, anzahl, sperre);
        QVERIFY(a.gestartet());
        QVERIFY(b.gestartet());
        int geaendert = 0;
        for (int runde = 0; runde < anzahl; ++runde) {
            QVERIFY(a.eineZahlung());
            const bool nochEinmal = runde + 1 < anzahl;   // each desk pays once more after the last change
            if (nochEinmal && runde % 5 == 2)
                geaendert += betragVonHandAendern(heutigeDatei(ordner), false) ? 1 : 0;
            if (nochEinmal && runde % 5 == 4)
                geaendert += betragVonHandAendern(heutigeDatei(ordner), true) ? 1 : 0;
            QVERIFY(b.eineZahlung());
        }
        a.beenden(false);
        b.beenden(false);

        QCOMPARE((a.berichte() + b.berichte()).filter(QRegularExpression(QStringLiteral("^ok "))).size(), 2 * anzahl);
        QStringList ids;
        for (int n = 0; n < anzahl; ++n)
            ids << QStringLiteral("K-%1").arg(1 + n) << QStringLiteral("K-%1").arg(ersteB + n);
        jedeEinmal(transaktionsOrdner(ordner), ids);
        const QStringList zeilen = heutigeZeilen(ordner);
        QCOMPARE(zeilen.filter(QStringLiteral(";99;")).size(), sperre == Sperre::Normal ? 0 : geaendert);
        qInfo("%d amounts changed by hand", geaendert);
    }

    // Where no lock can be had, a desk never replaces the file whole, so it
    // never drops what another desk appended meanwhile. A person deletes the
    // first line of today's file, then the desks pay at the same moment:
    // every payment whose call returned is in the file right after. Then
    // three desks killed at random moments after such a deletion: every
    // confirmed payment stays in the file, also after a restart and one more
    // payment. The lock's row shows the same with the lock held. A line that
    // the person deleted may come back twice (both desks put it back at the
    // same moment); none of the desks' own lines may be missing.
    // DESK_ROUNDS sets the rounds.
    void desksPayingAtTheSameMoment_data()
    {
        QTest::addColumn<Sperre>("sperre");
        QTest::addColumn<bool>("toeten");
        QTest::newRow("two desks, no lock to be had") << Sperre::KeineSperren << false;
        QTest::newRow("two desks, with the lock") << Sperre::Normal << false;
        QTest::newRow("three desks killed at random, no lock to be had") << Sperre::KeineSperren << true;
        QTest::newRow("three desks killed at random, with the lock") << Sperre::Normal << true;
    }

    void desksPayingAtTheSameMoment()
    {
        QFETCH(Sperre, sperre);
        QFETCH(bool, toeten);
        const int runden = qEnvironmentVariableIsSet("DESK_ROUNDS") ? qEnvironmentVariableIntValue("DESK_ROUNDS")
                                                                    : toeten ? 40 : 100;
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        QSet<QString> bestaetigt;
        QSet<QString> vonHandGeloescht;
        // The first confirmed payment that is in no file, and why the files
        // cannot be read.
        const auto fehlt = [&]() -> QString {
            const Zeilen zeilen = zeilenIds(transaktionsOrdner(ordner));
            if (!zeilen.wohlgeformt)
                return QStringLiteral("a line the daily report cannot read");
            for (const QString& id : std::as_const(bestaetigt)) {
                if (!vonHandGeloescht.contains(id) && zeilen.anzahl.value(id) == 0)
                    return id + QStringLiteral(" is in no file");
            }
            return {};
        };
        const auto ersteZeileLoeschen = [&] {
            const QString heute = heutigeDatei(ordner);
            const QStringList zeilen = heutigeZeilen(ordner);
            if (zeilen.isEmpty())
                return;
            vonHandGeloescht << zeilen.first().section(QLatin1Char(';'), 0, 0);
            writeBytes(heute, platform::TextList{zeilen.mid(1), platform::TextEncoding::Ansi}.toBytes());
        };
        if (!toeten) {
            Kasse a(ordner, 1, -1, sperre);
            Kasse b(ordner, 1000000, -1, sperre);
            QVERIFY(a.gestartet());
            QVERIFY(b.gestartet());
            QVERIFY(a.eineZahlung());
            QVERIFY(b.eineZahlung());
            for (int runde = 0; runde < runden; ++runde) {
                ersteZeileLoeschen();
                QVERIFY(Kasse::gleichzeitig({&a, &b}));
                bestaetigt += a.bestaetigt() + b.bestaetigt();
                const QString fehler = fehlt();
                QVERIFY2(fehler.isEmpty(), qPrintable(fehler + QStringLiteral(" right after both payments returned, round %1").arg(runde)));
            }
            return;
        }
        for (int runde = 0; runde < runden; ++runde) {
            std::vector<std::unique_ptr<Kasse>> kassen;
            for (int k = 0; k < 3; ++k) {
                kassen.push_back(std::make_unique<Kasse>(ordner, 1 + 1000 * (3 * runde + k), -1, sperre));
                QVERIFY(kassen.back()->gestartet());
                QVERIFY(kassen.back()->eineZahlung());   // the desk's list holds the file
            }
            ersteZeileLoeschen();
            for (const auto& kasse : kassen)
                kasse->los();
            for (const auto& kasse : kassen) {
                QTest::qSleep(int(QRandomGenerator::global()->bounded(10)));
                kasse->beenden();
                bestaetigt += kasse->bestaetigt();
            }
            const QString fehler = fehlt();
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler + QStringLiteral(" after round %1").arg(runde)));
        }
        Kasse danach(ordner, 999999, 1, sperre);
        QVERIFY(danach.gestartet());
        QVERIFY(danach.eineZahlung());
        const QString fehler = fehlt();
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler + QStringLiteral(" after a restart and one more payment")));
    }

    // Today's file is UTF-16 with a line that Windows-1252 cannot hold
    // ("Łódź"), two desks start on it, and a person saves it anew in
    // Windows-1252; the desks then pay in turn. Each payment adds its own
    // line and nothing else: the desks' lists hold what the file holds.
    void fileSavedAnewInAnotherEncoding()
    {
        const QString ordner = m_dir->filePath(QStringLiteral("kasse"));
        const QString tag = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        const QStringList vorher{QStringLiteral("H-1;100200;1;%1;09:00:00;EUR;").arg(tag),
                                 QStringLiteral(";Łódź;0;%1;09:30:00;EUR;").arg(tag),
                                 QStringLiteral("H-2;100200;2;%1;10:00:00;EUR;").arg(tag)};
        QVERIFY(QDir().mkpath(transaktionsOrdner(ordner)));
        writeBytes(heutigeDatei(ordner), platform::TextList{vorher, platform::TextEncoding::Utf16LE}.toBytes());
        Kasse a(ordner, 1, 20);
        Kasse b(ordner, 1000000, 20);
        QVERIFY(a.gestartet());
        QVERIFY(b.gestartet());
        writeBytes(heutigeDatei(ordner), platform::TextList{vorher, platform::TextEncoding::Ansi}.toBytes());
        const QStringList gespeichert = heutigeZeilen(ordner);

        for (int runde = 0; runde < 20; ++runde) {
            QVERIFY(a.eineZahlung());
            QVERIFY(b.eineZahlung());
            const QStringList zeilen = heutigeZeilen(ordner);
            QCOMPARE(zeilen.size(), gespeichert.size() + 2 * (runde + 1));
            QCOMPARE(zeilen.first(gespeichert.size()), gespeichert);
        }
        QStringList ids{QStringLiteral("H-1"), QString(), QStringLiteral("H-2")};
        for (int n = 0; n < 20; ++n)
            ids << QStringLiteral("K-%1").arg(1 + n) << QStringLiteral("K-%1").arg(1000000 + n);
        jedeEinmal(transaktionsOrdner(ordner), ids);
    }

    // A desk that cannot enter its working folder writes nowhere else.
    void deskThatCannotEnterItsFolderEnds()
    {
        const QString ordner = m_dir->filePath(QStringLiteral("fehlt"));
        Kasse kasse(ordner, 1, 1);
        QVERIFY(!kasse.gestartet());
        QCOMPARE(QDir(QDir::currentPath()).entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                     .filter(GetNetBIOSComputerName()),
                 QStringList());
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

    static QString heutigeDatei(const QString& kassenOrdner)
    {
        return transaktionsOrdner(kassenOrdner)
            + QStringLiteral("Transaktion vom %1.txt").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    }

    static QStringList heutigeZeilen(const QString& kassenOrdner)
    {
        return platform::TextList::fromBytes(readBytes(heutigeDatei(kassenOrdner))).lines;
    }

    // As a person does in an editor: the amount of the last line, or of a
    // random one, becomes 99, and the file is saved whole. False when there
    // is no such line yet.
    static bool betragVonHandAendern(const QString& datei, bool letzte)
    {
        QStringList zeilen = platform::TextList::fromBytes(readBytes(datei)).lines;
        if (zeilen.isEmpty())
            return false;
        QString& zeile = letzte ? zeilen.last() : zeilen[QRandomGenerator::global()->bounded(int(zeilen.size()))];
        if (zeile.contains(QStringLiteral(";99;")))
            return false;
        QStringList felder = zeile.split(QLatin1Char(';'));
        felder[2] = QStringLiteral("99");
        zeile = felder.join(QLatin1Char(';'));
        writeBytes(datei, platform::TextList{zeilen, platform::TextEncoding::Ansi}.toBytes());
        return true;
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
