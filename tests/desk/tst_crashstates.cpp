// What a power loss can leave of the day file and the kept lines. The file
// calls of a few payments and starts through the real writer are recorded
// (Recorder.h); every state that a power loss between two of those calls
// may leave is built as a real folder tree and checked three times: as it
// lies, after a start in it, and after one more payment. Every line that
// the desk had reported as recorded or kept by then must be in the day file
// exactly once (as it lies, a kept line may still be in the list of kept
// lines only), and every line must read back through the daily report's
// reader as a whole line with an amount.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/DayFileLine.h"
#include "desk/Nachtragsliste.h"
#include "platform/DeskError.h"
#include "platform/Numbers.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "Faults.h"
#include "Recorder.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

enum class Fall {
    Seitenwechsel,          // appends, the file's first page crossed by a replace, an append again
    ErsteZahlung,           // no day file yet
    NeuerArbeitsordner,     // the start makes the folders, then the first payment
    SyncScheitert,          // the line is kept, in a state folder made for it, then written with the next
    StartSchreibtGemerkte,  // a start writes a kept line
};

enum class Ergebnis { Gespeichert, Vorgemerkt, Verloren };

// A line that the desk reported, and the point of the recording from which
// on it counts.
struct Bericht {
    QString zeile;
    bool vorgemerkt;
    int punkt;
};

const QTime nachmittag(14, 5, 9);

} // namespace

Q_DECLARE_METATYPE(Fall)

class TestCrashStates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Each state is built as a tree of its own: in memory where there is some.
        m_dir = std::make_unique<QTemporaryDir>(QDir(QStringLiteral("/dev/shm")).exists()
                                                    ? QStringLiteral("/dev/shm/crashstates-XXXXXX")
                                                    : QDir::tempPath() + QStringLiteral("/crashstates-XXXXXX"));
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("wurzel"))));
        // As the desk names its files: the journal holds their paths.
        m_wurzel = QDir(m_dir->filePath(QStringLiteral("wurzel"))).canonicalPath();
        m_kasse = m_wurzel + QStringLiteral("/kasse");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_wurzel + QStringLiteral("/zustand")));
        qunsetenv("RIZUZURUZ_SIM");
        qunsetenv("RIZUZURUZ_SIM_LOG");
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
        m_heute = QDate::currentDate();
        m_tagesdatei = m_kasse + QLatin1Char('/') + GetNetBIOSComputerName() + QStringLiteral("/transaktionen/Transaktion vom ")
            + datumText(m_heute) + QStringLiteral(".txt");
    }

    void cleanupTestCase()
    {
        recorder::stop();
        ausstehendeZeilenVergessen();
        QDir::setCurrent(QDir::tempPath());
    }

    void everyReportedLineOutlivesAPowerLoss_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<bool>("ohneDatensync");   // the day file's fdatasync counts as no sync
        QTest::newRow("appends, a replace across the first page, an append") << Fall::Seitenwechsel << false;
        QTest::newRow("first payment of the day") << Fall::ErsteZahlung << false;
        QTest::newRow("first start and payment in a new working directory") << Fall::NeuerArbeitsordner << false;
        QTest::newRow("failed sync: the line is kept in a new state folder") << Fall::SyncScheitert << false;
        QTest::newRow("a start writes a kept line") << Fall::StartSchreibtGemerkte << false;
        QTest::newRow("appends without their fdatasync lose lines") << Fall::Seitenwechsel << true;
    }

    void everyReportedLineOutlivesAPowerLoss()
    {
        QFETCH(Fall, fall);
        QFETCH(bool, ohneDatensync);
        QElapsedTimer uhr;
        uhr.start();
        m_berichte.clear();
        m_bekannt.clear();
        recorder::build({}, m_wurzel);
        QVERIFY(QDir().mkdir(m_kasse));

        aufnehmen(fall, ohneDatensync ? QByteArray("Transaktion vom") : QByteArray());
        if (QTest::currentTestFailed())
            return;
        const QList<recorder::Step> schritte = recorder::steps();
        const recorder::Tree erwartet = recorder::currentTree(schritte.last().model);
        const recorder::Tree vorhanden = recorder::treeOnDisk(m_wurzel);
        QCOMPARE(erwartet.folders, vorhanden.folders);
        QCOMPARE(erwartet.files, vorhanden.files);   // every change was recorded

        int zustaende = 0;
        QStringList fehler;
        int fehlerhaft = 0;
        QSet<QByteArray> geprueft;
        for (int punkt = 0; punkt < schritte.size(); ++punkt) {
            const QList<Bericht> gemeldet = gemeldetBis(punkt);
            for (const recorder::Tree& baum : recorder::crashStates(schritte[punkt].model)) {
                // A tree with the same reports was checked at an earlier point.
                const QByteArray schluessel = baum.key() + QByteArray::number(gemeldet.size());
                if (geprueft.contains(schluessel))
                    continue;
                geprueft.insert(schluessel);
                ++zustaende;
                const QString fund = zustandPruefen(baum, gemeldet);
                if (fund.isEmpty())
                    continue;
                ++fehlerhaft;
                fehler << QStringLiteral("point %1 of %2, after \"%3\", %4: %5")
                              .arg(punkt)
                              .arg(schritte.size() - 1)
                              .arg(QString::fromLocal8Bit(schritte[punkt].call), baum.variant, fund);
            }
        }
        qInfo("%d calls recorded, %d points, %d distinct states checked, %d of them failing, in %lld ms",
              int(schritte.size()) - 1, int(schritte.size()), zustaende, fehlerhaft, qlonglong(uhr.elapsed()));

        if (ohneDatensync) {
            const QStringList verloren = fehler.filter(QStringLiteral("is missing"));
            QVERIFY2(!verloren.isEmpty(), "appends that are never synced must lose a recorded line in some state");
            qInfo().noquote() << "for instance" << verloren.first();
            return;
        }
        for (const QString& f : std::as_const(fehler))
            qWarning().noquote() << f;
        QVERIFY2(fehler.isEmpty(), "states in which a reported line is lost or doubled, or a line does not read back: listed above");
    }

private:
    // Sets the case up, then records its payments and starts.
    void aufnehmen(Fall fall, const QByteArray& ohneDatensync)
    {
        const recorder::Options optionen{ohneDatensync};
        switch (fall) {
        case Fall::Seitenwechsel: {
            // Lines up to where one more payment fits into the first page
            // and a second does not.
            const qsizetype laenge = zeile(QStringLiteral("K-1")).size() + 2;
            QStringList ids;
            qsizetype groesse = 0;
            for (int n = 10; groesse + 2 * laenge <= 4096; ++n) {
                ids << QStringLiteral("V-%1").arg(n);
                groesse += zeile(ids.last()).size() + 2;
            }
            QVERIFY(groesse + laenge <= 4096);
            startenMit(ids);
            recorder::start(m_wurzel, optionen);
            for (const char* id : {"K-1", "K-2", "K-3"})
                QCOMPARE(zahlen(QString::fromLatin1(id)), Ergebnis::Gespeichert);
            recorder::stop();
            // The second payment replaced the file, the others appended.
            QCOMPARE(aufrufe("rename ", "/Transaktion vom"), 1);
            QCOMPARE(aufrufe("write ", "/Transaktion vom"), 2);
            break;
        }
        case Fall::ErsteZahlung:
            starten();
            recorder::start(m_wurzel, optionen);
            QCOMPARE(zahlen(QStringLiteral("K-1")), Ergebnis::Gespeichert);
            recorder::stop();
            break;
        case Fall::NeuerArbeitsordner:
            recorder::start(m_wurzel, optionen);
            starten();
            QCOMPARE(zahlen(QStringLiteral("K-1")), Ergebnis::Gespeichert);
            recorder::stop();
            break;
        case Fall::SyncScheitert:
            startenMit({QStringLiteral("V-1")});
            QVERIFY(!QFileInfo::exists(m_wurzel + QStringLiteral("/zustand")));
            recorder::start(m_wurzel, optionen);
            zahlenOhneSync(QStringLiteral("K-1"));
            QCOMPARE(zahlen(QStringLiteral("K-2")), Ergebnis::Gespeichert);
            recorder::stop();
            break;
        case Fall::StartSchreibtGemerkte:
            startenMit({QStringLiteral("V-1")});
            zahlenOhneSync(QStringLiteral("K-1"));
            recorder::start(m_wurzel, optionen);
            m_berichte.last().punkt = 0;   // kept before the recording
            starten();
            recorder::stop();
            QVERIFY(!QFileInfo::exists(nachtragsliste::dateiName()));
            break;
        }
    }

    // The desk starts in the working directory, nothing of an earlier run
    // in memory.
    void starten()
    {
        QVERIFY(QDir::setCurrent(m_kasse));
        ausstehendeZeilenVergessen();
        Initialisierung();
        temporaereDateienEntfernen();
        ausstehendeZeilenNachtragen();
    }

    // The desk started on a day file that holds the lines of `ids`.
    void startenMit(const QStringList& ids)
    {
        starten();
        QByteArray inhalt;
        for (const QString& id : ids)
            inhalt += vorbekannt(id).toLatin1() + "\r\n";
        writeBytes(m_tagesdatei, inhalt);
        starten();
    }

    // A payment whose day file's sync fails: its line is kept.
    void zahlenOhneSync(const QString& id)
    {
        const faults::Scope scope;
        faults::add({faults::Call::Fdatasync, "Transaktion vom", EIO});
        QCOMPARE(zahlen(id), Ergebnis::Vorgemerkt);
    }

    QString zeile(const QString& id) const
    {
        return id + QStringLiteral(";100200;12,5;") + datumText(m_heute) + QStringLiteral(";14:05:09;EUR;");
    }

    // A line that stood in the day file before the recording: recorded.
    QString vorbekannt(const QString& id)
    {
        const QString z = zeile(id);
        m_bekannt.insert(z);
        m_berichte.append({z, false, 0});
        return z;
    }

    // One payment through the real writer; its line.
    QString speichern(const QString& id)
    {
        const QString z = zeile(id);
        m_bekannt.insert(z);
        const QDateTime moment(m_heute, nachmittag);
        transaktionSpeichern(id, QStringLiteral("100200"), QStringLiteral("12,5"), moment, moment, QStringLiteral("EUR"));
        return z;
    }

    // One payment; what it reported is noted at the point the recording has
    // reached.
    Ergebnis zahlen(const QString& id)
    {
        const QString z = zeile(id);
        try {
            speichern(id);
        } catch (const ZeileNichtGesichert&) {
            return Ergebnis::Verloren;
        } catch (const platform::DeskError&) {
            m_berichte.append({z, true, recorder::point()});
            return Ergebnis::Vorgemerkt;
        }
        m_berichte.append({z, false, recorder::point()});
        return Ergebnis::Gespeichert;
    }

    // How many recorded calls begin with `call` and name `pfad`.
    static int aufrufe(const char* call, const char* pfad)
    {
        int anzahl = 0;
        for (const recorder::Step& schritt : recorder::steps())
            anzahl += schritt.call.startsWith(call) && schritt.call.contains(pfad) ? 1 : 0;
        return anzahl;
    }

    QList<Bericht> gemeldetBis(int punkt) const
    {
        QList<Bericht> gemeldet;
        for (const Bericht& b : m_berichte) {
            if (b.punkt <= punkt)
                gemeldet << b;
        }
        return gemeldet;
    }

    // Builds the tree and checks it as it lies, after a start and after one
    // more payment; what failed, or nothing.
    QString zustandPruefen(const recorder::Tree& baum, const QList<Bericht>& gemeldet)
    {
        recorder::build(baum, m_wurzel);
        QString fund = tagesdateiPruefen(gemeldet, true, {});
        if (!fund.isEmpty())
            return QStringLiteral("as it lies: ") + fund;
        starten();
        fund = tagesdateiPruefen(gemeldet, false, {});
        if (!fund.isEmpty())
            return QStringLiteral("after the start: ") + fund;
        QString danach;
        try {
            danach = speichern(QStringLiteral("N-1"));
        } catch (const platform::DeskError& e) {
            return QStringLiteral("the payment after the start failed: ") + e.message();
        }
        fund = tagesdateiPruefen(gemeldet, false, danach);
        if (!fund.isEmpty())
            return QStringLiteral("after one more payment: ") + fund;
        return {};
    }

    // Today's day file as the daily report reads it: each line one of the
    // desk's, whole, with an amount, at most once; every reported line (and
    // `auch`) in it once, a kept one with `listeZaehlt` also in the list of
    // kept lines only.
    QString tagesdateiPruefen(const QList<Bericht>& gemeldet, bool listeZaehlt, const QString& auch) const
    {
        platform::TextList datei;
        try {
            datei.loadFromFile(m_tagesdatei);
        } catch (const platform::DeskError& e) {
            return QStringLiteral("the day file cannot be read: ") + e.message();
        }
        QStringList funde;
        QHash<QString, int> anzahl;
        for (qsizetype i = 0; i < datei.lines.size(); ++i) {
            const QString& z = datei.lines[i];
            ++anzahl[z];
            const TTagesTransaktion felder = TTagesTransaktion::ausZeile(z);
            if (!m_bekannt.contains(z) || z.count(QLatin1Char(';')) != 6 || !z.endsWith(QLatin1Char(';')))
                funde << QStringLiteral("line %1 is torn or unknown: '%2'").arg(i + 1).arg(z);
            try {
                platform::strToFloat(felder.transaktionsBetrag, QLatin1Char(','));
            } catch (const platform::DeskError& e) {
                funde << QStringLiteral("line %1 has no amount: %2").arg(i + 1).arg(e.message());
            }
        }
        for (auto it = anzahl.cbegin(); it != anzahl.cend(); ++it) {
            if (it.value() > 1)
                funde << QStringLiteral("'%1' stands %2 times").arg(it.key()).arg(it.value());
        }
        nachtragsliste::Zeilen gemerkt;
        if (listeZaehlt) {
            try {
                gemerkt = nachtragsliste::lesen();
            } catch (const platform::DeskError& e) {
                funde << QStringLiteral("the list of kept lines cannot be read: ") + e.message();
            }
        }
        QList<Bericht> erwartet = gemeldet;
        if (!auch.isEmpty())
            erwartet.append({auch, false, 0});
        for (const Bericht& b : std::as_const(erwartet)) {
            const bool nurGemerkt = b.vorgemerkt && gemerkt.value(m_tagesdatei).contains(b.zeile);
            if (anzahl.value(b.zeile) == 0 && !nurGemerkt)
                funde << QStringLiteral("%1 line '%2' is missing").arg(QLatin1String(b.vorgemerkt ? "kept" : "recorded"), b.zeile);
        }
        return funde.join(QStringLiteral("; "));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_wurzel;       // the root of each state: the working directory and the state folder
    QString m_kasse;        // the working directory
    QDate m_heute;
    QString m_tagesdatei;   // today's day file
    QList<Bericht> m_berichte;
    QSet<QString> m_bekannt;   // every line the desk was given
};

QTEST_GUILESS_MAIN(TestCrashStates)
#include "tst_crashstates.moc"
