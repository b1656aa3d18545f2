// The payment of the entry window against the stand-in library: what reaches
// the library, the day file and the receipt, the outcomes of the library's
// result, the thank-you texts, and a payment that goes on when its day-file
// line or its receipt fails.
#include "core/Startup.h"
#include "core/UnitDialog.h"
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "desk/unitHaupt.h"
#include "platform/BitmapButton.h"
#include "platform/DeskError.h"
#include "platform/EntryField.h"
#include "platform/Modal.h"
#include "platform/Panel.h"
#include "platform/SystemLocale.h"
#include "platform/report/Output.h"
#include "TestFiles.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A message as the cashier saw it, with the entry and sum line behind it.
struct Meldung {
    // The entry field and sum line are copied when the message shows, because the payment empties
    // both afterwards.
    QString text;
    QString eingabe;
    QString summe;
};

// A print job or preview with the receipt's payment fields.
struct Ausgabe {
    // Print or preview, as passed to the sink. The three strings are the captions of the receipt's
    // member, transaction and amount labels.
    platform::report::OutputKind art;
    QString mitglied;
    QString transaktion;
    QString betrag;
};

const QString danke = QStringLiteral("Vielen Dank");
const QString dankeOhne = QStringLiteral("Vielen Dank!");
const QString eingabeFehler = QStringLiteral("Fehler bei der Eingabe!");
const QString abbruch = QStringLiteral("Vorgang wurde abgebrochen!");
// Shown when the day-file line fails but can be kept. The other row of
// dayFileThatCannotBeWritten_data names the transaction and amount instead.
const QString nichtGespeichert = QStringLiteral("Die Zahlung ist erfolgt, konnte aber noch nicht gespeichert werden. "
                                                "Sie wird mit der nächsten Zahlung nachgetragen.");
// This is the sum line of an emptied entry, expected after every payment that ends with the entry
// cleared.
const QString summeLeer = QStringLiteral("Summe: -");

// Printed outside the test environment; every other answer is the demo's.
const QString drucken = QStringLiteral("info.test.NName =\n");

// Builds a getinfo call in the form the call log writes, for comparing with aufrufe().
QString getinfo(const char* typ, const char* feld)
{
    return QStringLiteral("getinfo(\"%1\", \"%2\")").arg(QLatin1String(typ), QLatin1String(feld));
}

// Keeps only the texts, so a comparison ignores the entry and sum line copied with each message.
QStringList texte(const QList<Meldung>& meldungen)
{
    QStringList t;
    for (const Meldung& m : meldungen)
        t << m.text;
    return t;
}

QList<platform::report::OutputKind> arten(const QList<Ausgabe>& ausgaben)
{
    QList<platform::report::OutputKind> a;
    for (const Ausgabe& x : ausgaben)
        a << x.art;
    return a;
}

} // namespace

class TestPayment : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary directory becomes the working directory. init's removal of the
        // computer-named folder and anything written to relative paths then stay inside it.
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The two variables point the library at its configuration and at a log of every call.
        // simulation rewrites the first and aufrufe reads the second.
        qputenv("RIZUZURUZ_SIM", QFile::encodeName(m_dir.filePath(QStringLiteral("sim.cfg"))));
        qputenv("RIZUZURUZ_SIM_LOG", QFile::encodeName(logDatei()));
        // German locale, so the comma is the decimal separator in every row below, and a typed
        // point is not.
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
        // The windows created here are deleted in cleanupTestCase; each case makes its own entry
        // window in init.
        createWindows();

        // Every modal window is accepted at once. Only the message window is recorded, with the
        // entry and sum line as they are at that moment, and m_beiMeldung lets a case act while
        // the message is open.
        platform::setModalHandler([this](QDialog& window) {
            if (&window == formDialog) {
                m_meldungen << Meldung{formDialog->lblMeldung->text(), m_eingabe->edtBezahlen->text(),
                                       m_eingabe->pnlGeldVorschau->caption()};
                if (m_beiMeldung)
                    m_beiMeldung();
            }
            return int(QDialog::Accepted);
        });
        platform::report::setOutputSink([this](platform::report::OutputKind art, const platform::report::Layout& bon) {
            // A set m_ausgabeFehler makes the output throw, as a failing printer would, before
            // anything is recorded.
            if (m_ausgabeFehler)
                throw platform::DeskError(*m_ausgabeFehler);
            m_ausgaben << Ausgabe{art, bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption,
                                  bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption,
                                  bon.label(QStringLiteral("QRlblBetrag1")).caption};
        });
        // Errors shown to the cashier are collected here; receiptThatFails compares them.
        platform::setErrorPresenter([this](const QString& text) { m_fehler << text; });
    }

    void cleanupTestCase()
    {
        // The hooks capture this, so they are cleared before the windows and the test object go
        // away.
        platform::setModalHandler({});
        platform::report::setOutputSink({});
        platform::setErrorPresenter({});
        delete formEingabeTablet;
        delete formEingabeDesktop;
        delete formDialog;
        delete formHaupt;
        // Leaves the temporary directory, so it is no longer the working directory when it is
        // removed along with the test object.
        QDir::setCurrent(QDir::tempPath());
    }

    // Every case starts with default settings, no day file and a window that
    // has not paid yet.
    void init()
    {
        // Default answers with an empty test name, so receipts print unless a case configures
        // otherwise.
        simulation(drucken);
        ausstehendeZeilenVergessen();
        QVERIFY(QDir(QDir::currentPath() + QLatin1Char('/') + GetNetBIOSComputerName()).removeRecursively());
        Initialisierung();
        // A fresh window for each case, so no earlier payment's kept receipt data or enabled
        // reprint button carries over.
        m_eingabe = new TformEingabeDesktop;
        m_eingabe->ensurePolished(); // never shown: its controls are built then
        m_meldungen.clear();
        m_ausgaben.clear();
        m_fehler.clear();
        m_beiMeldung = nullptr;
        m_ausgabeFehler.reset();
    }

    void cleanup()
    {
        delete m_eingabe;
        m_eingabe = nullptr;
    }

    void workedExamples_data()
    {
        QTest::addColumn<bool>("cent");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("endform");  // the entry after its final form
        QTest::addColumn<QString>("gesendet"); // to pay2 and the day file; empty: rejected
        QTest::addColumn<QString>("bon");      // the amount on the receipt

        // Whole mode sends the entry as typed but drops trailing zeros and a trailing comma: 12,50
        // goes as 12,5 and 12, as 12. The receipt always shows two decimals and the currency.
        QTest::newRow("whole 50") << false << "50" << "50" << "50" << "50,00 EUR";
        QTest::newRow("whole 12,5") << false << "12,5" << "12,5" << "12,5" << "12,50 EUR";
        QTest::newRow("whole 12,50") << false << "12,50" << "12,50" << "12,5" << "12,50 EUR";
        QTest::newRow("whole 12,") << false << "12," << "12," << "12" << "12,00 EUR";
        QTest::newRow("whole 0") << false << "0" << "0" << "0" << "0,00 EUR";
        // An empty entry or a lone comma is refused with the input error, and nothing is paid,
        // written or printed.
        QTest::newRow("whole empty") << false << "" << "" << "" << "";
        QTest::newRow("whole comma alone") << false << "," << "," << "" << "";
        // Cent mode reads digits without a comma as cents: 1234 is 12,34 and 5 is 0,05. The sent
        // amount again drops trailing zeros, so 0,50 goes as 0,5.
        QTest::newRow("cent 1234") << true << "1234" << "12,34" << "12,34" << "12,34 EUR";
        QTest::newRow("cent 5") << true << "5" << "0,05" << "0,05" << "0,05 EUR";
        QTest::newRow("cent 50") << true << "50" << "0,50" << "0,5" << "0,50 EUR";
        QTest::newRow("cent 100") << true << "100" << "1,00" << "1" << "1,00 EUR";
        // A comma followed by digits stays the decimal point, so 12,3 becomes 12,30. A trailing
        // comma is dropped and the digits are read as cents, so 12, becomes 0,12.
        QTest::newRow("cent 12,3") << true << "12,3" << "12,30" << "12,3" << "12,30 EUR";
        QTest::newRow("cent 12,") << true << "12," << "0,12" << "0,12" << "0,12 EUR";
        QTest::newRow("cent 1234,") << true << "1234," << "12,34" << "12,34" << "12,34 EUR";
        // In cent mode even an empty entry or a lone comma becomes 0,, and 0 is paid.
        QTest::newRow("cent empty") << true << "" << "0," << "0" << "0,00 EUR";
        QTest::newRow("cent comma alone") << true << "," << "0," << "0" << "0,00 EUR";
    }

    void workedExamples()
    {
        QFETCH(bool, cent);
        QFETCH(QString, getippt);
        QFETCH(QString, endform);
        QFETCH(QString, gesendet);
        QFETCH(QString, bon);
        einstellungen_BetragTyp = cent;
        einstellungen_BonTyp = 1;
        einstellungen_Ueberweisungstext = QStringLiteral("Einkauf");

        bezahlen(getippt);

        QCOMPARE(m_meldungen.size(), 1);
        QCOMPARE(m_meldungen[0].eingabe, endform);
        if (gesendet.isEmpty()) {
            QCOMPARE(m_meldungen[0].text, eingabeFehler);
            QVERIFY(pay2Aufrufe().isEmpty());
            QVERIFY(tageszeilen().isEmpty());
            QVERIFY(m_ausgaben.isEmpty());
        } else {
            QCOMPARE(m_meldungen[0].text, danke);
            // pay2, the day line's third field and the receipt all follow from the same final form
            // of the entry.
            QCOMPARE(pay2Aufrufe(), QStringList{QStringLiteral("pay2(\"0\", \"%1\", \"Einkauf\")").arg(gesendet)});
            QCOMPARE(tageszeilen().size(), 1);
            QCOMPARE(tageszeilen()[0].split(QLatin1Char(';')).value(2), gesendet);
            QCOMPARE(m_ausgaben.size(), 1);
            QCOMPARE(m_ausgaben[0].betrag, bon);
            // After a payment goes through, the entry and its sum line are emptied.
            QCOMPARE(m_eingabe->pnlGeldVorschau->caption(), summeLeer);
        }
        // The entry is emptied on both paths, whether the input was refused or paid.
        QCOMPARE(m_eingabe->edtBezahlen->text(), QString());
    }

    // The entry holds its final form while the library works, so the sum
    // line shows the amount paid.
    void sumLineShowsTheFinalAmount()
    {
        // In cent mode, 1234 must already read 12,34 in the sum line while the message is up.
        einstellungen_BetragTyp = true;
        bezahlen(QStringLiteral("1234"));
        QCOMPARE(m_meldungen.size(), 1);
        QCOMPARE(m_meldungen[0].summe, QStringLiteral("Summe: 12,34 EUR"));
    }

    // A first payment with `ergebnis` on a window that has not paid yet, a
    // successful one, and one more with `ergebnis`: the last one leaves the
    // first success's kept data for the reprint.
    void outcomesThatRecordNothing_data()
    {
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("summe");

        const QString endform = QStringLiteral("12,50");
        const QString betrag = QStringLiteral("Summe: 12,50 EUR");
        // Results 9, 0 and -1 show the abort message and keep the entry in its final form; 10
        // shows nothing and clears the entry.
        QTest::newRow("9") << 9 << abbruch << endform << betrag;
        QTest::newRow("0") << 0 << abbruch << endform << betrag;
        QTest::newRow("-1") << -1 << abbruch << endform << betrag;
        QTest::newRow("10") << 10 << QString() << QString() << summeLeer;
    }

    void outcomesThatRecordNothing()
    {
        QFETCH(int, ergebnis);
        QFETCH(QString, meldung);
        QFETCH(QString, eingabe);
        QFETCH(QString, summe);
        // Three successive pay2 results: the row's value, then 3001 for the payment of 7 in
        // between, then the row's value again.
        simulation(drucken + QStringLiteral("pay2.results = %1, 3001, %1\n").arg(ergebnis));
        einstellungen_BonTyp = 1;
        const QStringList meldungen = meldung.isEmpty() ? QStringList() : QStringList{meldung};

        bezahlen(QStringLiteral("12,50"));
        QCOMPARE(texte(m_meldungen), meldungen);
        QCOMPARE(m_eingabe->edtBezahlen->text(), eingabe);
        QCOMPARE(m_eingabe->pnlGeldVorschau->caption(), summe);
        QVERIFY(tageszeilen().isEmpty());
        QVERIFY(m_ausgaben.isEmpty());
        // Nothing has been paid yet, so the reprint button stays disabled.
        QVERIFY(!m_eingabe->btnBonAusdrucken->isEnabled());

        bezahlen(QStringLiteral("7"));
        m_meldungen.clear();
        m_ausgaben.clear();
        bezahlen(QStringLiteral("12,50"));
        QCOMPARE(texte(m_meldungen), meldungen);
        QCOMPARE(m_eingabe->edtBezahlen->text(), eingabe);
        QVERIFY(m_ausgaben.isEmpty());
        QCOMPARE(tageszeilen().size(), 1);
        // The payment of 7 went through and enabled the reprint; the failed payment after it did
        // not disable it.
        QVERIFY(m_eingabe->btnBonAusdrucken->isEnabled());

        // The reprint prints the payment of 7 with its transaction 3001, not the failed 12,50.
        m_eingabe->btnBonAusdrucken->click();
        QCOMPARE(m_ausgaben.size(), 1);
        QCOMPARE(m_ausgaben[0].transaktion, QStringLiteral("3001"));
        QCOMPARE(m_ausgaben[0].betrag, QStringLiteral("7,00 EUR"));
    }

    // The day file takes the library's transaction id and the first member
    // number; the receipt the pay result and the member number asked again
    // after the thank-you message.
    void successRecordsAndPrints()
    {
        // The %n in the transaction id is filled with the pay result, so 11 gives ID-11.
        simulation(drucken + QStringLiteral("pay2.results = 11\ninfo.transaction.TransactionId = ID-%n\n"));
        einstellungen_BonTyp = 1;
        // The member number changes while the thank-you message is open. The receipt must show
        // 999, while the day line keeps 100200 from before the message.
        m_beiMeldung = [this] { simulation(drucken + QStringLiteral("info.member.TID = 999\n")); };

        bezahlen(QStringLiteral("12,5"));

        QCOMPARE(texte(m_meldungen), QStringList{danke});
        const QStringList felder = tageszeilen().value(0).split(QLatin1Char(';'));
        // Seven fields separated by semicolons: the transaction id, the member number, the amount,
        // and the currency in the sixth field.
        QCOMPARE(felder.size(), 7);
        QCOMPARE(felder[0], QStringLiteral("ID-11"));
        QCOMPARE(felder[1], QStringLiteral("100200"));
        QCOMPARE(felder[2], QStringLiteral("12,5"));
        QCOMPARE(felder[5], QStringLiteral("EUR"));
        QCOMPARE(m_ausgaben.size(), 1);
        QCOMPARE(m_ausgaben[0].art, platform::report::OutputKind::Print);
        QCOMPARE(m_ausgaben[0].transaktion, QStringLiteral("11"));
        QCOMPARE(m_ausgaben[0].mitglied, QStringLiteral("999"));
        QCOMPARE(m_ausgaben[0].betrag, QStringLiteral("12,50 EUR"));
        QVERIFY(m_eingabe->btnBonAusdrucken->isEnabled());
        QCOMPARE(m_eingabe->edtBezahlen->text(), QString());
        QCOMPARE(m_eingabe->pnlGeldVorschau->caption(), summeLeer);
    }

    void thankYouTexts_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("anrede");
        QTest::addColumn<QString>("begName");
        QTest::addColumn<QString>("begBetrag");
        QTest::addColumn<QString>("text");

        const QString frau = QStringLiteral("Frau");
        const QString projekt = QStringLiteral("Muster-Projekt");
        const QString zwanzig = QStringLiteral("20");
        const QString mitglied = QStringLiteral("Vielen Dank Frau Mustermann");
        const QString foerder = QStringLiteral(" für Ihren Förderbetrag an Muster-Projekt");
        const QString hoehe = QStringLiteral(" in Höhe von 20,00 €");
        const QString erfolg = QStringLiteral("Zahlung war erfolgreich vielen Dank!");
        // For each dialog type, the text with a usable beneficiary and the text with a missing
        // one. Types 0, 7 and -1 give the plain thanks, while 1 and 5 give the same text either
        // way.
        const struct {
            int typ;
            QString mit;
            QString ohne;
        } typen[] = {
            {0, danke, dankeOhne},
            {1, mitglied, mitglied},
            {2, mitglied + foerder, dankeOhne},
            {3, QStringLiteral("Vielen Dank") + foerder + hoehe, dankeOhne},
            {4, mitglied + foerder + hoehe, dankeOhne},
            {5, erfolg, erfolg},
            {7, danke, dankeOhne},
            {-1, danke, dankeOhne},
        };
        // The four ways the beneficiary counts as missing here: an empty name, the name
        // ?unbekannt, an empty amount, or an amount of ?.
        const struct {
            const char* name;
            QString begName;
            QString begBetrag;
        } ohneBeguenstigten[] = {
            {"name empty", QString(), zwanzig},
            {"name ?", QStringLiteral("?unbekannt"), zwanzig},
            {"amount empty", projekt, QString()},
            {"amount ?", projekt, QStringLiteral("?")},
        };
        // Every type is tried with the beneficiary and with each of the four missing cases: 8 × 5
        // = 40 rows, plus the four single rows below.
        for (const auto& t : typen) {
            QTest::addRow("%d with beneficiary", t.typ) << t.typ << frau << projekt << zwanzig << t.mit;
            for (const auto& o : ohneBeguenstigten)
                QTest::addRow("%d, %s", t.typ, o.name) << t.typ << frau << o.begName << o.begBetrag << t.ohne;
        }
        QTest::newRow("4 example") << 4 << frau << projekt << zwanzig
                                   << "Vielen Dank Frau Mustermann für Ihren Förderbetrag an Muster-Projekt in Höhe von 20,00 €";
        // An empty salutation keeps the blanks on both sides of it, hence the double space.
        QTest::newRow("1, empty salutation") << 1 << QString() << projekt << zwanzig << "Vielen Dank  Mustermann";
        QTest::newRow("4, empty salutation") << 4 << QString() << projekt << zwanzig
                                             << QString(QStringLiteral("Vielen Dank  Mustermann") + foerder + hoehe);
        QTest::newRow("3, amount no number") << 3 << frau << projekt << "zwanzig"
                                             << QString(QStringLiteral("Vielen Dank") + foerder + QStringLiteral(" in Höhe von ??"));
    }

    void thankYouTexts()
    {
        QFETCH(int, typ);
        QFETCH(QString, anrede);
        QFETCH(QString, begName);
        QFETCH(QString, begBetrag);
        QFETCH(QString, text);
        // The currency answer € is used to format the beneficiary amount, as 20,00 €.
        simulation(drucken + QStringLiteral("info.waehrung.egal = €\ninfo.member.Anrede = %1\ninfo.member.NName = Mustermann\n"
                                            "info.transaction.beguenstigter.Nname = %2\n"
                                            "info.transaction.beguenstigter.betrag = %3\n")
                                 .arg(anrede, begName, begBetrag));
        einstellungen_DialogTyp = typ;

        bezahlen(QStringLiteral("5"));

        QCOMPARE(texte(m_meldungen), QStringList{text});
        // The member is asked only for the texts that name them.
        QCOMPARE(aufrufe().contains(getinfo("member", "Anrede")), text.contains(QStringLiteral("Mustermann")));
    }

    void libraryCallsOfOnePaymentInOrder()
    {
        einstellungen_DialogTyp = 4;
        einstellungen_BonTyp = 1;

        bezahlen(QStringLiteral("50"));

        // After pay2 come the beneficiary, the currency, the member and the transaction, then the
        // thank-you's member fields, then the receipt's fields (several asked twice), and the sum
        // line's currency last.
        const QStringList erwartet{
            QStringLiteral("pay2(\"0\", \"50\", \"\")"),
            getinfo("transaction", "beguenstigter.Nname"),
            getinfo("transaction", "beguenstigter.betrag"),
            getinfo("waehrung", "egal"),
            getinfo("member", "TID"),
            getinfo("transaction", "TransactionId"),
            getinfo("member", "Anrede"),
            getinfo("member", "NName"),
            getinfo("waehrung", "egal"), // the beneficiary amount's currency
            getinfo("2monitore", ""),
            getinfo("member", "TID"),
            getinfo("waehrung", "egal"), // the receipt
            getinfo("user", "NName"),
            getinfo("user", "NName"),
            getinfo("user", "Strasse"),
            getinfo("user", "Strasse"),
            getinfo("user", "PLZ"),
            getinfo("user", "Ort"),
            getinfo("user", "PLZ"),
            getinfo("user", "Ort"),
            getinfo("user", "TELEFON"),
            getinfo("user", "TELEFON"),
            getinfo("user", "TID"),
            getinfo("user", "TID"),
            getinfo("test", "NName"),
            getinfo("waehrung", "egal"), // the sum line of the emptied entry
        };
        QCOMPARE(aufrufe(), erwartet);
        // With the default answers, the beneficiary amount formats as 0,50 EUR.
        QCOMPARE(texte(m_meldungen),
                 QStringList{QStringLiteral("Vielen Dank Frau Mustermann für Ihren Förderbetrag an Muster-Projekt in Höhe von 0,50 EUR")});
    }

    void receiptCountAndTestEnvironment_data()
    {
        QTest::addColumn<int>("bonTyp");
        QTest::addColumn<bool>("testumgebung");
        QTest::addColumn<QList<platform::report::OutputKind>>("ausgaben");

        using K = platform::report::OutputKind;
        QTest::newRow("1 printed") << 1 << false << QList<K>{K::Print};
        QTest::newRow("2 printed") << 2 << false << QList<K>{K::Print, K::Print};
        // Without the test-name answer, only one preview is made, even when two receipts are set.
        QTest::newRow("1 in the test environment") << 1 << true << QList<K>{K::Preview};
        QTest::newRow("2 in the test environment") << 2 << true << QList<K>{K::Preview};
    }

    void receiptCountAndTestEnvironment()
    {
        QFETCH(int, bonTyp);
        QFETCH(bool, testumgebung);
        QFETCH(QList<platform::report::OutputKind>, ausgaben);
        simulation(testumgebung ? QString() : drucken);
        einstellungen_BonTyp = bonTyp;

        bezahlen(QStringLiteral("12,5"));

        QCOMPARE(arten(m_ausgaben), ausgaben);
        for (const Ausgabe& a : std::as_const(m_ausgaben))
            QCOMPARE(a.betrag, QStringLiteral("12,50 EUR"));
    }

    void noAutomaticReceiptButTheReprintPrintsThePayment()
    {
        // Receipt type 0 prints nothing and never asks for the test name, yet the payment's data
        // is kept for the reprint.
        einstellungen_BonTyp = 0;

        bezahlen(QStringLiteral("12,5"));

        QVERIFY(m_ausgaben.isEmpty());
        QVERIFY(!aufrufe().contains(getinfo("test", "NName")));
        QVERIFY(m_eingabe->btnBonAusdrucken->isEnabled());
        m_eingabe->btnBonAusdrucken->click();
        QCOMPARE(m_ausgaben.size(), 1);
        QCOMPARE(m_ausgaben[0].art, platform::report::OutputKind::Print);
        // These are the transaction and member number that the default answers give.
        QCOMPARE(m_ausgaben[0].transaktion, QStringLiteral("1001"));
        QCOMPARE(m_ausgaben[0].mitglied, QStringLiteral("100200"));
        QCOMPARE(m_ausgaben[0].betrag, QStringLiteral("12,50 EUR"));
    }

    void dayFileThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("vormerkbar");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("line kept for later") << true << nichtGespeichert;
        QTest::newRow("line not even kept")
            << false
            << QStringLiteral("Die Zahlung ist erfolgt, konnte aber nicht gespeichert werden und geht verloren, wenn "
                              "das Programm vor der nächsten Zahlung beendet wird. Bitte notieren Sie sie: "
                              "Transaktion T-1001, Betrag 12,5 EUR.");
    }

    // The library has taken the money: the payment goes on, the cashier is
    // told whether its line is kept, and it is written with the next payment.
    void dayFileThatCannotBeWritten()
    {
        QFETCH(bool, vormerkbar);
        QFETCH(QString, meldung);
        QTemporaryDir zustand;
        // The guard puts XDG_STATE_HOME back whatever the outcome, because later cases share the
        // environment.
        const QByteArray zustandVorher = qgetenv("XDG_STATE_HOME");
        const auto zuruecksetzen = qScopeGuard([&] { qputenv("XDG_STATE_HOME", zustandVorher); });
        // For the row where the line cannot even be kept, a file takes the path the state folder
        // would need.
        if (!vormerkbar)
            writeBytes(zustand.filePath(QStringLiteral("kein Ordner")), "");
        qputenv("XDG_STATE_HOME", QFile::encodeName(zustand.filePath(QStringLiteral("kein Ordner"))));
        einstellungen_BonTyp = 1;
        // The day-file folder is replaced by a file. chopped(1) drops transaktionsPfad's last
        // character, so the file takes the folder's name and the day line cannot be written.
        QVERIFY(QDir(transaktionsPfad).removeRecursively());
        writeBytes(transaktionsPfad.chopped(1), "kein Ordner");

        bezahlen(QStringLiteral("12,5"));

        // The failure message comes before the thank-you, and the error presenter stays silent.
        QCOMPARE(texte(m_meldungen), (QStringList{meldung, danke}));
        QVERIFY(m_fehler.isEmpty());
        QCOMPARE(m_eingabe->edtBezahlen->text(), QString());
        QCOMPARE(m_eingabe->pnlGeldVorschau->caption(), summeLeer);
        QCOMPARE(m_ausgaben.size(), 1);
        QCOMPARE(m_ausgaben[0].transaktion, QStringLiteral("1001"));
        QVERIFY(m_eingabe->btnBonAusdrucken->isEnabled());

        // With the folder back, both rows' lines reach the day file with the next payment, ahead
        // of that payment's own line.
        QVERIFY(QFile::remove(transaktionsPfad.chopped(1)));
        QVERIFY(QDir().mkdir(transaktionsPfad));
        bezahlen(QStringLiteral("7"));

        const QStringList zeilen = tageszeilen();
        QCOMPARE(zeilen.size(), 2);
        QVERIFY(zeilen[0].startsWith(QStringLiteral("T-1001;100200;12,5;")));
        QVERIFY(zeilen[1].startsWith(QStringLiteral("T-1002;100200;7;")));
    }

    void receiptThatFails_data()
    {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("druckerFehler"); // empty: the output works
        QTest::addColumn<QString>("fehler");

        // The printer's error text reaches the error presenter with a full stop added.
        QTest::newRow("printer fails") << "12,5" << "Der Drucker ist nicht bereit" << "Der Drucker ist nicht bereit.";
        // A point instead of the comma still lets the payment and its day line through, but the
        // kept amount cannot be read for the receipt.
        QTest::newRow("kept amount no number") << "12.5" << "" << "'12.5' ist kein gültiger Gleitkommawert.";
    }

    void receiptThatFails()
    {
        QFETCH(QString, getippt);
        QFETCH(QString, druckerFehler);
        QFETCH(QString, fehler);
        einstellungen_BonTyp = 1;
        if (!druckerFehler.isEmpty())
            m_ausgabeFehler = druckerFehler;

        bezahlen(getippt);

        // Even when the receipt fails, the thank-you is shown, the day line is written and the
        // entry is emptied.
        QCOMPARE(texte(m_meldungen), QStringList{danke});
        QCOMPARE(m_fehler, QStringList{fehler});
        QCOMPARE(tageszeilen().size(), 1);
        QCOMPARE(m_eingabe->edtBezahlen->text(), QString());
        QCOMPARE(m_eingabe->pnlGeldVorschau->caption(), summeLeer);
    }

private:
    QString logDatei() const { return m_dir.filePath(QStringLiteral("calls.log")); }

    // Replaces the library's configuration; a new file, so that the library
    // reads it again and starts its pay results afresh.
    void simulation(const QString& text)
    {
        const QString datei = m_dir.filePath(QStringLiteral("sim.cfg"));
        writeBytes(datei + QStringLiteral(".neu"), text.toUtf8());
        // QFile::rename does not replace an existing file, so the old one is removed before the
        // new one takes its name.
        QFile::remove(datei);
        QVERIFY(QFile::rename(datei + QStringLiteral(".neu"), datei));
    }

    // Types the entry and presses the pay button; the call log then holds
    // this payment's calls only.
    void bezahlen(const QString& eingabe)
    {
        m_eingabe->edtBezahlen->setText(eingabe);
        QFile::remove(logDatei());
        // The modal and output hooks run inside this click, so their records are complete when it
        // returns.
        m_eingabe->btnbezahlen->click();
    }

    QStringList aufrufe() const
    {
        return readCallLog(logDatei());
    }

    QStringList pay2Aufrufe() const
    {
        // Keeps only the lines of the same log that start with pay2(.
        return aufrufe().filter(QRegularExpression(QStringLiteral("^pay2\\(")));
    }

    // The lines of every day file, in file-name order.
    static QStringList tageszeilen()
    {
        QStringList zeilen;
        const QDir ordner(transaktionsPfad);
        // Only files matching Transaktion vom *.txt are read, sorted by name. Contents are read as
        // Latin-1 and split at CRLF, with empty lines dropped.
        for (const QString& name : ordner.entryList({QStringLiteral("Transaktion vom *.txt")}, QDir::Files, QDir::Name))
            zeilen << QString::fromLatin1(readBytes(ordner.filePath(name))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return zeilen;
    }

    QTemporaryDir m_dir;
    // Replaced in every init and deleted in cleanup; the modal hook reads its entry and sum line.
    TformBasisEingabe* m_eingabe = nullptr;
    QList<Meldung> m_meldungen;
    QList<Ausgabe> m_ausgaben;
    QStringList m_fehler;
    // Runs inside the modal hook while a message is open; init resets it to nothing.
    std::function<void()> m_beiMeldung;
    // When set, the output sink throws a DeskError carrying this text.
    std::optional<QString> m_ausgabeFehler;
};

QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
