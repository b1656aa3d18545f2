#include "platform/Numbers.h"

#include "platform/DeskError.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QString withSeparator(QString text, QChar decimalSeparator)
{
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString formatFixed(double value, int decimals, QChar decimalSeparator)
{
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero at this precision, such as -0.001 with 2 decimals, prints as
    // "-0.00". Every character after the sign being a zero or the point marks that case.
    const bool negativeZero = text.startsWith(QLatin1Char('-'))
        && std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    if (negativeZero)
        text.remove(0, 1); // no "-0,00"
    return withSeparator(text, decimalSeparator);
}

QString formatGeneral(double value, QChar decimalSeparator)
{
    // Negative zero compares equal to 0 as well, so it also gives "0" and never "-0".
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) { // 1e-05 becomes 1E-5
        const QString mantissa = text.left(e);
        // toInt drops leading zeros and a plus sign from the exponent, so "1e+20" becomes "1E20".
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + QStringLiteral("E") + QString::number(exponent);
    }
    return withSeparator(text, decimalSeparator);
}

bool tryStrToFloat(const QString& text, QChar decimalSeparator, double& value)
{
    // i walks the text once while plain collects only the accepted characters. Whatever the
    // grammar does not consume is caught by the final i != n check.
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
    };
    QString plain; // C notation for strtod
    skipBlanks();
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        plain += text.at(i++);
    int digits = 0;
    while (i < n && isDigit(text.at(i))) {
        plain += text.at(i++);
        ++digits;
    }
    // Only the caller's separator counts: with ',' the text "1.5" stops at '.' and then fails the
    // end check.
    if (i < n && text.at(i) == decimalSeparator) {
        plain += QLatin1Char('.');
        ++i;
        while (i < n && isDigit(text.at(i))) {
            plain += text.at(i++);
            ++digits;
        }
    }
    // Digits on both sides of the separator are counted together, so "," or "-" alone fail while
    // ",5" and "5," pass.
    if (digits == 0)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            plain += text.at(i++);
        int expDigits = 0;
        while (i < n && isDigit(text.at(i))) {
            plain += text.at(i++);
            ++expDigits;
        }
        // An exponent mark needs digits after it: "1E" and "1E+" fail.
        if (expDigits == 0)
            return false;
    }
    skipBlanks();
    if (i != n)
        return false;
    bool ok = false;
    const double result = plain.toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

double strToFloat(const QString& text, QChar decimalSeparator)
{
    double value = 0;
    if (!tryStrToFloat(text, decimalSeparator, value))
        throw DeskError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
    return value;
}

} // namespace platform
