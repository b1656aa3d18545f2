#include "desk/AmountRules.h"

#include "platform/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace amount;

namespace {

const QChar Komma = QLatin1Char(',');
const QChar Punkt = QLatin1Char('.');

// Index of the text's separator (first ",", else first "."), -1 when none.
qsizetype separatorIndex(const QString& s)
{
    const qsizetype komma = s.indexOf(Komma);
    return komma >= 0 ? komma : s.indexOf(Punkt);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The keys that enter an amount: digits and both separators.
bool isAmountKey(QChar c)
{
    return isDigit(c) || c == Komma || c == Punkt;
}

// A cent-mode text in its final form: two decimals, or none when it ends
// with its separator; a plain digit string is read as cents.
QString centNormalform(const QString& s, QChar decimalSeparator)
{
    if (s.isEmpty())
        return s;
    const qsizetype sep = separatorIndex(s);
    if (sep < 0)
        return platform::formatFixed(platform::strToFloat(s, decimalSeparator) / 100, 2, decimalSeparator);
    const qsizetype decimals = s.size() - sep - 1;
    if (decimals == 0)
        return s.left(sep);
    if (decimals == 1)
        return s + QLatin1Char('0');
    return Max2Kommastellen(s);
}

QString wholeUnitGeldString(const QString& s, QChar z)
{
    const qsizetype sep = separatorIndex(s);
    if (sep >= 0) {
        const qsizetype decimals = s.size() - sep - 1;
        if (z == Komma || z == Punkt || decimals >= 2)
            return Max2Kommastellen(s); // refuses a second separator and a third decimal
    }
    return isAmountKey(z) ? s + z : s;
}

QString centGeldString(const QString& s, QChar z, QChar decimalSeparator)
{
    // How many decimals may be typed is the keyboard filter's decision.
    return isAmountKey(z) ? s + z : centNormalform(s, decimalSeparator);
}

} // namespace

QString GeldString(const QString& StrBisJetzt, QChar Zeichen, bool centMode, QChar decimalSeparator)
{
    if (Zeichen == Escape)
        return QString();
    if (Zeichen == Backspace && !StrBisJetzt.isEmpty())
        return StrBisJetzt.chopped(1);
    return centMode ? centGeldString(StrBisJetzt, Zeichen, decimalSeparator) : wholeUnitGeldString(StrBisJetzt, Zeichen);
}

QString Max2Kommastellen(const QString& Str)
{
    const qsizetype sep = separatorIndex(Str);
    return sep >= 0 ? Str.left(sep + 3) : Str;
}

bool QvtStringToFloat(const QString& s, double& Wert)
{
    // The digits with their sign, read as an integer and scaled down by the
    // number of characters after the separator.
    std::string zahlKomplett;
    qsizetype nachkommaStellen = 0;
    int trennzeichen = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c))
            zahlKomplett += char(c.unicode());
        else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i == 0)
            zahlKomplett += char(c.unicode());
        else if (c == Komma || c == Punkt) {
            nachkommaStellen = s.size() - i - 1;
            ++trennzeichen;
        } else
            return false;
    }
    if (trennzeichen > 1)
        return false;
    const bool hasDigit = !zahlKomplett.empty() && isDigit(QLatin1Char(zahlKomplett.back()));
    if (!hasDigit)
        return false;
    // An exponent instead of a decimal point: strtod then reads the exact
    // decimal value, rounded once, whatever the C locale's radix character.
    const std::string text = zahlKomplett + "e-" + std::to_string(nachkommaStellen);
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value))
        return false;
    Wert = value;
    return true;
}

QString textBetrag(const QString& text, QChar decimalSeparator, const std::function<QString()>& currency)
{
    try {
        QString sl = text;
        sl.replace(Punkt, Komma);
        const double f = platform::strToFloat(sl, decimalSeparator);
        return platform::formatFixed(f, 2, decimalSeparator) + QLatin1Char(' ') + currency();
    } catch (...) {
        return QStringLiteral("??");
    }
}

KeyDecision edtBezahlenKeyDecision(const QString& entryText, QChar key, bool istAusgabe, bool centMode, QChar decimalSeparator)
{
    const KeyDecision swallow{KeyDecision::Swallow, QString()};
    if (entryText.size() > 8 && key != Backspace)
        return swallow;
    if (key == Punkt)
        key = Komma;
    if (key == Komma && istAusgabe)
        key = QChar(0);
    if (key == Enter)
        return {KeyDecision::Pay, QString()};
    if (key == Escape)
        return {KeyDecision::Close, QString()};
    const bool allowed = key == Backspace || isDigit(key) || (!istAusgabe && key == Komma);
    if (!allowed)
        return swallow;
    const qsizetype komma = entryText.indexOf(Komma);
    if (komma >= 0 && key != Backspace && komma + 3 <= entryText.size())
        return swallow; // two decimals are there already
    return {KeyDecision::SetText, GeldString(entryText, key, centMode, decimalSeparator)};
}

QString zahlClickText(const QString& entryText, const QString& caption, bool istAusgabe)
{
    const QString sEingabe = (caption == QLatin1String(",") && istAusgabe) ? QString() : caption;
    if (entryText.size() > 8)
        return entryText;
    return Max2Kommastellen(entryText + sEingabe);
}

QString summenZeile(const QString& entryText, bool centMode, QChar decimalSeparator, const std::function<QString()>& currency)
{
    try {
        return QStringLiteral("Summe: ") + GeldString(entryText, QLatin1Char(' '), centMode, decimalSeparator)
            + QLatin1Char(' ') + currency();
    } catch (...) {
        return QStringLiteral("Summe: - ");
    }
}

QString centKomma(const QString& t, QChar decimalSeparator)
{
    if (t.contains(Komma) || t.contains(decimalSeparator))
        return t;
    switch (t.size()) {
    case 0:
    case 2:
        return QLatin1Char('0') + decimalSeparator + t;
    case 1:
        return QLatin1Char('0') + decimalSeparator + QLatin1Char('0') + t;
    default:
        return t.left(t.size() - 2) + decimalSeparator + t.right(2);
    }
}

QString betragText(double f, QChar decimalSeparator)
{
    return platform::formatGeneral(f, decimalSeparator);
}
