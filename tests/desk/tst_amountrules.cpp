/*
 * Checks the desk's amount-entry rules against tables of typed text, keys and expected results:
 * the per-key filter, the keypad, the final normalisation, the cent separator insertion, the
 * parser and the amount and sum texts. Each slot with a _data partner runs once per row added
 * there, and QFETCH reads that row's columns by the names given to addColumn. The helper type()
 * replays keys the way the entry window applies the filter's decisions. The last test, payment,
 * chains filter, normalisation, cent insertion, parser and betragText in the order a payment uses
 * them.
 */
#include "desk/AmountRules.h"

#include "platform/DeskError.h"

#include <QtTest>

namespace {

// The two separators the tests switch between as the locale's decimal separator; Blank is the key
// passed when no key is typed, so GeldString only normalises the text.
const QChar Komma = QLatin1Char(',');
const QChar Punkt = QLatin1Char('.');
const QChar Blank = QLatin1Char(' ');

// The currency that the callbacks of textBetrag and summenZeile return when they do not fail.
QString currencyEuro()
{
    return QStringLiteral("€");
}

// One letter per decision, so a key sequence reads as a short word.
QChar letter(KeyDecision::Kind kind)
{
    // Covers the four kinds; the '?' after the switch only appears for a value outside them, which
    // then shows up as a mismatch in the compared word.
    switch (kind) {
    case KeyDecision::Swallow: return QLatin1Char('S');
    case KeyDecision::Pay: return QLatin1Char('P');
    case KeyDecision::Close: return QLatin1Char('C');
    case KeyDecision::SetText: return QLatin1Char('T');
    }
    return QLatin1Char('?');
}

// Types `keys` into an entry field that starts with `text`, as the window
// applies the filter's decisions; returns the decision letters.
QString type(QString& text, const QString& keys, bool istAusgabe, bool centMode, QChar decimalSeparator)
{
    // Only a SetText decision changes the text, so after Pay, Close or Swallow the next key sees
    // the same text; `text` is both the start and the result.
    QString decisions;
    for (QChar key : keys) {
        const KeyDecision d = edtBezahlenKeyDecision(text, key, istAusgabe, centMode, decimalSeparator);
        if (d.kind == KeyDecision::SetText)
            text = d.text;
        decisions += letter(d.kind);
    }
    return decisions;
}

} // namespace

// Each private slot is run by QtTest.
class TestAmountRules : public QObject {
    Q_OBJECT

private slots:
    void geldString_data();
    void geldString();
    void geldStringCentTextThatIsNoNumber();
    void max2Kommastellen_data();
    void max2Kommastellen();
    void qvtStringToFloat_data();
    void qvtStringToFloat();
    void textBetragText_data();
    void textBetragText();
    void textBetragCurrencyError();
    void keyboard_data();
    void keyboard();
    void keypad_data();
    void keypad();
    void sumLine_data();
    void sumLine();
    void centKommaInsertion_data();
    void centKommaInsertion();
    void payment_data();
    void payment();
};

void TestAmountRules::geldString_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QChar>("z");
    QTest::addColumn<bool>("centMode");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    // Each row holds the input, the key and the expected result in whole-unit mode and in cent
    // mode; the loop below turns it into two test rows, both with the comma as separator.
    struct Row { const char* s; QChar z; const char* wholeUnit; const char* cent; };
    // In whole-unit mode a key after two decimals is refused, while cent mode appends it: '12,34'
    // with '7' stays '12,34' whole-unit but becomes '12,347' in cent mode, and blank normalisation
    // turns '1234' into '12,34' and '5' into '0,05' only in cent mode.
    const Row rows[] = {
        // normalisation with a blank
        {"", Blank, "", ""},
        {"5", Blank, "5", "0,05"},
        {"007", Blank, "007", "0,07"},
        {"1234", Blank, "1234", "12,34"},
        {"12,", Blank, "12,", "12"},
        {",", Blank, ",", ""},
        {"12,3", Blank, "12,3", "12,30"},
        {",5", Blank, ",5", ",50"},
        {"12,34", Blank, "12,34", "12,34"},
        {"12,345", Blank, "12,34", "12,34"},
        {"1.5", Blank, "1.5", "1.50"},
        {"12,,5", Blank, "12,,5", "12,,5"},
        {"1.2,345", Blank, "1.2,34", "1.2,34"}, // "," is the separator, not the earlier "."
        {"12,,", Blank, "12,,", "12,,0"},
        // one key
        {"", QLatin1Char('7'), "7", "7"},
        {"", Komma, ",", ","},
        {"", amount::Backspace, "", ""},
        {"12", Komma, "12,", "12,"},
        {"12,", Komma, "12,", "12,,"},
        {"12,", Punkt, "12,", "12,."},
        {"12,", QLatin1Char('7'), "12,7", "12,7"},
        {"12,3", Komma, "12,3", "12,3,"},
        {"12,3", QLatin1Char('7'), "12,37", "12,37"},
        {"12,34", QLatin1Char('7'), "12,34", "12,347"},
        {"12,34", amount::Backspace, "12,3", "12,3"},
        {"12,345", amount::Backspace, "12,34", "12,34"},
        {"12,345", QLatin1Char('7'), "12,34", "12,3457"},
        {"12", amount::Escape, "", ""},
        {"12", Punkt, "12.", "12."},
        // any other character leaves the text in whole-unit mode and
        // normalises it in cent mode
        {"1234", QLatin1Char('a'), "1234", "12,34"},
        {"12,3", amount::Enter, "12,3", "12,30"},
    };
    for (const Row& r : rows) {
        // Keys are named by their code number because Backspace, Enter and Escape cannot be
        // printed in a row name; the blank is named as such.
        const QString key = r.z == Blank ? QStringLiteral("blank") : QString::number(r.z.unicode());
        QTest::addRow("'%s' key %s whole-unit", r.s, qPrintable(key))
            << QString::fromUtf8(r.s) << r.z << false << Komma << QString::fromUtf8(r.wholeUnit);
        QTest::addRow("'%s' key %s cent", r.s, qPrintable(key))
            << QString::fromUtf8(r.s) << r.z << true << Komma << QString::fromUtf8(r.cent);
    }
    // cent results follow the locale's separator
    QTest::newRow("point locale: 1234 cent") << "1234" << Blank << true << Punkt << "12.34";
    // Only the inserted separator follows the locale: '5' becomes '0.05', but a comma the user
    // typed stays, so '12,3' gives '12,30'.
    QTest::newRow("point locale: 5 cent") << "5" << Blank << true << Punkt << "0.05";
    QTest::newRow("point locale: 12,3 cent") << "12,3" << Blank << true << Punkt << "12,30";
    QTest::newRow("point locale: 12,345 whole-unit") << "12,345" << Blank << false << Punkt << "12,34";
}

void TestAmountRules::geldString()
{
    QFETCH(QString, s);
    QFETCH(QChar, z);
    QFETCH(bool, centMode);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(GeldString(s, z, centMode, separator), expected);
}

void TestAmountRules::geldStringCentTextThatIsNoNumber()
{
    // Cent mode reads the text as a number and raises a DeskError for '12a'; QFAIL is reached only
    // if no error was thrown.
    try {
        GeldString(QStringLiteral("12a"), Blank, true, Komma);
        QFAIL("no error raised");
    } catch (const platform::DeskError& e) {
        QCOMPARE(e.message(), QStringLiteral("'12a' ist kein gültiger Gleitkommawert"));
    }
    // whole-unit mode reads no number
    QCOMPARE(GeldString(QStringLiteral("12a"), Blank, false, Komma), QStringLiteral("12a"));
}

void TestAmountRules::max2Kommastellen_data()
{
    QTest::addColumn<QString>("str");
    QTest::addColumn<QString>("expected");
    // At most two characters are kept after the first comma, or after the first point when there
    // is no comma; any character counts, so '1,,,,' keeps two more commas and '1.2,345' cuts after
    // the comma, not the earlier point.
    QTest::newRow("third decimal cut") << "12,345" << "12,34";
    QTest::newRow("separators count as decimals") << "1,,,," << "1,,,";
    QTest::newRow("one decimal") << "12,3" << "12,3";
    QTest::newRow("no separator") << "123" << "123";
    QTest::newRow("long tail after point") << "1.2345" << "1.23";
    QTest::newRow("leading separator") << ",123" << ",12";
    QTest::newRow("comma before point wins") << "1.2,345" << "1.2,34";
    QTest::newRow("empty") << "" << "";
}

void TestAmountRules::max2Kommastellen()
{
    QFETCH(QString, str);
    QFETCH(QString, expected);
    QCOMPARE(Max2Kommastellen(str), expected);
}

void TestAmountRules::qvtStringToFloat_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Accepted: comma or point, one optional leading sign, digits on at least one side of the
    // separator; refused: no digit, more than one separator, a sign inside or at the end, blanks
    // and exponents.
    QTest::newRow("12,34") << "12,34" << true << 12.34;
    QTest::newRow("12.34") << "12.34" << true << 12.34;
    QTest::newRow("trailing comma") << "12," << true << 12.0;
    QTest::newRow("leading comma") << ",5" << true << 0.5;
    QTest::newRow("0,05") << "0,05" << true << 0.05;
    QTest::newRow("leading zeros") << "007" << true << 7.0;
    QTest::newRow("minus") << "-1,5" << true << -1.5;
    QTest::newRow("plus") << "+7" << true << 7.0;
    QTest::newRow("sign then separator") << "+,5" << true << 0.5;
    QTest::newRow("nine digits") << "1234567,89" << true << 1234567.89;
    QTest::newRow("0,1") << "0,1" << true << 0.1;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone comma") << "," << false << 0.0;
    QTest::newRow("lone point") << "." << false << 0.0;
    QTest::newRow("lone sign") << "-" << false << 0.0;
    QTest::newRow("sign and comma") << "-," << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("doubled comma") << "12,,5" << false << 0.0;
    QTest::newRow("comma and point") << "1,2.3" << false << 0.0;
    QTest::newRow("sign inside") << "1-2" << false << 0.0;
    QTest::newRow("sign at the end") << "5-" << false << 0.0;
    QTest::newRow("two signs") << "+-5" << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    QTest::newRow("leading blank") << " 12" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
}

void TestAmountRules::qvtStringToFloat()
{
    QFETCH(QString, s);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // The sentinel shows that a refused text leaves the output unchanged; an accepted text must
    // give exactly the double of the literal, printed with 17 digits so any rounding difference is
    // visible.
    const double untouched = 42.25;
    double wert = untouched;
    QCOMPARE(QvtStringToFloat(s, wert), ok);
    const double expected = ok ? value : untouched;
    QVERIFY2(wert == expected, qPrintable(QStringLiteral("Wert %1, expected %2").arg(wert, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestAmountRules::textBetragText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("point becomes comma") << "12.5" << Komma << "12,50 €";
    QTest::newRow("whole number") << "7" << Komma << "7,00 €";
    QTest::newRow("comma") << "1,5" << Komma << "1,50 €";
    QTest::newRow("negative") << "-3,456" << Komma << "-3,46 €";
    QTest::newRow("thousands point") << "1.234,5" << Komma << "??";
    QTest::newRow("two points") << "1.2.3" << Komma << "??";
    QTest::newRow("letters") << "abc" << Komma << "??";
    QTest::newRow("empty") << "" << Komma << "??";
    QTest::newRow("point locale: whole number") << "7" << Punkt << "7.00 €";
    QTest::newRow("point locale: decimals refused") << "12.5" << Punkt << "??";
}

void TestAmountRules::textBetragText()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // Counts the currency callback calls: one for a valid amount, none when the amount fails, so
    // the library is only asked once the text has parsed.
    int asked = 0;
    const QString result = textBetrag(text, separator, [&] {
        ++asked;
        return currencyEuro();
    });
    QCOMPARE(result, expected);
    QCOMPARE(asked, expected == QLatin1String("??") ? 0 : 1); // the library is not asked for a failed amount
}

void TestAmountRules::textBetragCurrencyError()
{
    const QString result = textBetrag(QStringLiteral("5"), Komma, []() -> QString {
        throw platform::DeskError(QStringLiteral("keine Verbindung"));
    });
    QCOMPARE(result, QStringLiteral("??"));
}

void TestAmountRules::keyboard_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("istAusgabe");
    QTest::addColumn<bool>("centMode");
    QTest::addColumn<QString>("decisions");
    QTest::addColumn<QString>("expected");

    // "\b" is Backspace, "\r" Enter, "\x1b" Escape
    QTest::newRow("third decimal swallowed") << "" << "12,345" << false << false << "TTTTTS" << "12,34";
    QTest::newRow("second comma refused") << "" << "1,,2" << false << false << "TTTT" << "1,2";
    QTest::newRow("point shows as comma") << "" << "1.5" << false << false << "TTT" << "1,5";
    QTest::newRow("leading comma") << "" << ",5" << false << false << "TT" << ",5";
    QTest::newRow("backspace on empty") << "" << "\b" << false << false << "T" << "";
    QTest::newRow("backspace on empty, cent") << "" << "\b" << false << true << "T" << "";
    QTest::newRow("backspace") << "" << "12,3\b" << false << false << "TTTTT" << "12,";
    // Letters, blanks and the minus sign are swallowed, and the digits around them are still
    // taken.
    QTest::newRow("other keys swallowed") << "" << "1a 2-" << false << false << "TSSTS" << "12";
    QTest::newRow("cent digits stay digits") << "" << "1234" << false << true << "TTTT" << "1234";
    QTest::newRow("cent second comma taken") << "" << "12,," << false << true << "TTTT" << "12,,";
    QTest::newRow("cent third decimal swallowed") << "" << "12,345" << false << true << "TTTTTS" << "12,34";
    // After nine digits the tenth is swallowed, and so are Enter and Escape: only Backspace still
    // changes the text, dropping the ninth digit to leave '12345678'.
    QTest::newRow("nine digits, then only backspace")
        << "" << "1234567890\r\x1b\b" << false << false << "TTTTTTTTTSSST" << "12345678";
    QTest::newRow("enter pays") << "12" << "\r" << false << false << "P" << "12";
    QTest::newRow("enter pays at eight characters") << "12345678" << "\r" << false << false << "P" << "12345678";
    QTest::newRow("escape closes") << "12" << "\x1b" << false << false << "C" << "12";
    // With istAusgabe set the field takes whole numbers only: every comma and point is swallowed
    // and the digits join up.
    QTest::newRow("issuing point: separators swallowed") << "" << "1,2.3" << true << false << "TSTST" << "123";
    QTest::newRow("issuing point: backspace") << "" << "12\b" << true << false << "TTT" << "1";
    QTest::newRow("issuing point: enter pays") << "5" << "\r" << true << false << "P" << "5";
    // a pasted text: only "," is sought for the decimals, the rest is cut
    QTest::newRow("pasted point text cut") << "1.2345" << "6" << false << false << "T" << "1.23";
    QTest::newRow("pasted long text") << "1234567890" << "\b\b1" << false << false << "TTT" << "123456781";
}

void TestAmountRules::keyboard()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(bool, istAusgabe);
    QFETCH(bool, centMode);
    QFETCH(QString, decisions);
    QFETCH(QString, expected);
    QString text = start;
    // The keyboard rows all run under the comma locale.
    QCOMPARE(type(text, keys, istAusgabe, centMode, Komma), decisions);
    QCOMPARE(text, expected);
}

void TestAmountRules::keypad_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("istAusgabe");
    QTest::addColumn<QString>("expected");
    // Unlike the keyboard, the keypad takes a second comma, and a comma after three decimals cuts
    // the text back to two; at nine characters no caption adds anything.
    QTest::newRow("second comma taken") << "" << QStringList{"1", ",", ",", "2"} << false << "1,,2";
    QTest::newRow("third decimal cut back") << "" << QStringList{"1", "2", ",", "3", "4", "5", ","} << false << "12,34";
    QTest::newRow("issuing point comma adds nothing") << "" << QStringList{"1", ",", "2"} << true << "12";
    QTest::newRow("ninth character taken") << "12345678" << QStringList{"9"} << false << "123456789";
    QTest::newRow("nothing at nine characters") << "123456789" << QStringList{"0", ","} << false << "123456789";
}

void TestAmountRules::keypad()
{
    QFETCH(QString, start);
    QFETCH(QStringList, captions);
    QFETCH(bool, istAusgabe);
    QFETCH(QString, expected);
    QString text = start;
    // zahlClickText returns the new text, which is fed into the next caption.
    for (const QString& caption : captions)
        text = zahlClickText(text, caption, istAusgabe);
    QCOMPARE(text, expected);
}

void TestAmountRules::sumLine_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("centMode");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("currencyFails");
    QTest::addColumn<QString>("expected");
    // An empty entry leaves two blanks between the label and the currency; a cent text that is no
    // number and a failing currency both give the dash form.
    QTest::newRow("empty: two blanks") << "" << false << Komma << false << "Summe:  €";
    QTest::newRow("empty, cent") << "" << true << Komma << false << "Summe:  €";
    QTest::newRow("whole-unit as typed") << "1234" << false << Komma << false << "Summe: 1234 €";
    QTest::newRow("cent amount") << "1234" << true << Komma << false << "Summe: 12,34 €";
    QTest::newRow("cent leading zeros") << "007" << true << Komma << false << "Summe: 0,07 €";
    QTest::newRow("leading comma") << ",5" << false << Komma << false << "Summe: ,5 €";
    QTest::newRow("leading comma, cent") << ",5" << true << Komma << false << "Summe: ,50 €";
    QTest::newRow("cent doubled comma") << "12,," << true << Komma << false << "Summe: 12,,0 €";
    QTest::newRow("cent, point locale") << "1234" << true << Punkt << false << "Summe: 12.34 €";
    QTest::newRow("cent text that is no number") << "12a" << true << Komma << false << "Summe: - ";
    QTest::newRow("currency fails") << "12" << false << Komma << true << "Summe: - ";
}

void TestAmountRules::sumLine()
{
    QFETCH(QString, entry);
    QFETCH(bool, centMode);
    QFETCH(QChar, separator);
    QFETCH(bool, currencyFails);
    QFETCH(QString, expected);
    // Throws the same error kind as textBetragCurrencyError's callback, so summenZeile must catch
    // it to give the dash form.
    const auto currency = [&]() -> QString {
        if (currencyFails)
            throw platform::DeskError(QStringLiteral("keine Verbindung"));
        return currencyEuro();
    };
    QCOMPARE(summenZeile(entry, centMode, separator, currency), expected);
}

void TestAmountRules::centKommaInsertion_data()
{
    QTest::addColumn<QString>("t");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // The separator goes before the last two digits, padded with zeros: '5' gives '0,05', '' gives
    // '0,'; a text that already holds the locale's separator is kept, and only that separator is
    // sought, so '1.50' under the comma locale becomes '1.,50'.
    QTest::newRow("empty") << "" << Komma << "0,";
    QTest::newRow("one digit") << "5" << Komma << "0,05";
    QTest::newRow("two digits") << "12" << Komma << "0,12";
    QTest::newRow("three digits") << "123" << Komma << "1,23";
    QTest::newRow("four digits") << "1234" << Komma << "12,34";
    QTest::newRow("comma kept") << "12,30" << Komma << "12,30";
    QTest::newRow("comma locale seeks comma only") << "1.50" << Komma << "1.,50";
    QTest::newRow("point locale: empty") << "" << Punkt << "0.";
    QTest::newRow("point locale: one digit") << "5" << Punkt << "0.05";
    QTest::newRow("point locale: two digits") << "12" << Punkt << "0.12";
    QTest::newRow("point locale: four digits") << "1234" << Punkt << "12.34";
    QTest::newRow("point locale: point kept") << "12.34" << Punkt << "12.34";
    QTest::newRow("point locale: typed comma kept") << "12,30" << Punkt << "12,30";
}

void TestAmountRules::centKommaInsertion()
{
    QFETCH(QString, t);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(centKomma(t, separator), expected);
}

// Typed keys through the final form (steps 1 and 2), the parser and the
// amount text sent to the library. An empty `sent` means the entry is refused.
void TestAmountRules::payment_data()
{
    QTest::addColumn<bool>("centMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("sent");

    struct Row { bool cent; const char* typed; const char* entry; const char* sent; };
    const Row commaLocale[] = {
        {false, "50", "50", "50"},
        {false, "12,5", "12,5", "12,5"},
        {false, "12,50", "12,50", "12,5"},
        {false, "12,", "12,", "12"},
        {false, "0", "0", "0"},
        {false, "", "", ""},
        {false, ",", ",", ""},
        {true, "1234", "12,34", "12,34"},
        {true, "5", "0,05", "0,05"},
        {true, "50", "0,50", "0,5"},
        {true, "100", "1,00", "1"},
        {true, "12,3", "12,30", "12,3"},
        {true, "12,", "0,12", "0,12"},
        {true, "1234,", "12,34", "12,34"},
        {true, "", "0,", "0"},
        {true, ",", "0,", "0"},
        {true, "12,,", "12,,0", ""},
    };
    for (const Row& r : commaLocale)
        QTest::addRow("comma locale, %s '%s'", r.cent ? "cent" : "whole-unit", r.typed)
            << r.cent << QString::fromUtf8(r.typed) << Komma << QString::fromUtf8(r.entry) << QString::fromUtf8(r.sent);

    // the same keys under a locale with a decimal point pay the same amounts
    const Row pointLocale[] = {
        {true, "1234", "12.34", "12.34"},
        {true, "5", "0.05", "0.05"},
        {true, "50", "0.50", "0.5"},
        {true, "100", "1.00", "1"},
        {true, "12,3", "12,30", "12.3"},
        {true, "12.3", "12,30", "12.3"},
        {true, "12,", "0.12", "0.12"},
        {true, "1234,", "12.34", "12.34"},
        {true, "", "0.", "0"},
        {true, ",", "0.", "0"},
        {false, "12,50", "12,50", "12.5"},
    };
    for (const Row& r : pointLocale)
        QTest::addRow("point locale, %s '%s'", r.cent ? "cent" : "whole-unit", r.typed)
            << r.cent << QString::fromUtf8(r.typed) << Punkt << QString::fromUtf8(r.entry) << QString::fromUtf8(r.sent);
}

void TestAmountRules::payment()
{
    QFETCH(bool, centMode);
    QFETCH(QString, typed);
    QFETCH(QChar, separator);
    QFETCH(QString, entry);
    QFETCH(QString, sent);

    QString text;
    // The filter's decisions are ignored here; only the resulting text is used, with istAusgabe
    // off.
    type(text, typed, false, centMode, separator);
    // Final form, step one: normalisation without a key; step two below inserts the separator in
    // cent mode only. Cent '50' becomes '0,50', which centKomma keeps because it holds a comma.
    text = GeldString(text, Blank, centMode, separator);
    if (centMode)
        text = centKomma(text, separator);
    QCOMPARE(text, entry);

    double f = 0;
    const bool parsed = QvtStringToFloat(text, f);
    // An empty `sent` stands for a refused entry, so parsing must fail exactly then; betragText is
    // only checked for a parsed value, e.g. 1.0 from '1,00' is sent as '1'.
    QCOMPARE(parsed, !sent.isEmpty());
    if (parsed)
        QCOMPARE(betragText(f, separator), sent);
}

// Runs the tests under a QCoreApplication, with no GUI; the moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestAmountRules)
#include "tst_amountrules.moc"
