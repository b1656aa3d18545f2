/*
 * fromProcess reads D_FMT, T_FMT and RADIXCHAR for the environment's locale and converts the
 * strftime patterns into Qt patterns. current() caches that result on its first call. setCurrent
 * replaces the cached value, so every later current() returns it.
 */
#include "platform/SystemLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <optional>

namespace platform {

namespace {

// One value for the whole process, empty until current() or setCurrent fills it.
std::optional<SystemLocale>& override()
{
    static std::optional<SystemLocale> locale;
    return locale;
}

QString expandStrftime(QChar c)
{
    switch (c.unicode()) {
    case 'd': return QStringLiteral("dd");
    // %e is space-padded in strftime and becomes Qt's unpadded d.
    case 'e': return QStringLiteral("d");
    case 'm': return QStringLiteral("MM");
    case 'Y': return QStringLiteral("yyyy");
    case 'y': return QStringLiteral("yy");
    case 'H': return QStringLiteral("HH");
    case 'k': return QStringLiteral("H");
    case 'I': return QStringLiteral("hh");
    case 'l': return QStringLiteral("h");
    case 'M': return QStringLiteral("mm");
    case 'S': return QStringLiteral("ss");
    // AP gives the AM/PM marker in upper case.
    case 'p': return QStringLiteral("AP");
    case 'T': return QStringLiteral("HH:mm:ss");
    case 'R': return QStringLiteral("HH:mm");
    case 'D': return QStringLiteral("MM/dd/yy");
    case 'F': return QStringLiteral("yyyy-MM-dd");
    case 'r': return QStringLiteral("hh:mm:ss AP");
    case '%': return QStringLiteral("%");
    // Any other conversion, such as %a, is dropped from the pattern.
    default: return QString();
    }
}

QString quoteLiteral(QChar c)
{
    // Letters outside conversions are quoted so Qt does not read them as pattern letters; a single
    // quote is doubled as Qt's patterns require.
    if (c.isLetter())
        return QStringLiteral("'") + c + QStringLiteral("'");
    if (c == QLatin1Char('\''))
        return QStringLiteral("''");
    return QString(c);
}

} // namespace

QString qtPatternFromStrftime(const QString& pattern)
{
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A '%' as the last character fails this test and is copied as a literal.
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            QChar conversion = pattern.at(++i);
            // The E and O modifiers are skipped, so %Ey is read as %y. "%d.%m.%Y" becomes
            // "dd.MM.yyyy".
            if ((conversion == QLatin1Char('E') || conversion == QLatin1Char('O')) && i + 1 < pattern.size())
                conversion = pattern.at(++i);
            out += expandStrftime(conversion);
        } else {
            out += quoteLiteral(c);
        }
    }
    return out;
}

SystemLocale SystemLocale::german()
{
    return {QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QLatin1Char(',')};
}

SystemLocale SystemLocale::us()
{
    return {QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"), QLatin1Char('.')};
}

SystemLocale SystemLocale::fromProcess()
{
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    // An environment locale that cannot be created falls back to the C locale.
    if (!loc)
        loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    SystemLocale result;
    result.shortDateFormat = qtPatternFromStrftime(QString::fromLocal8Bit(nl_langinfo_l(D_FMT, loc)));
    result.longTimeFormat = qtPatternFromStrftime(QString::fromLocal8Bit(nl_langinfo_l(T_FMT, loc)));
    const QString radix = QString::fromLocal8Bit(nl_langinfo_l(RADIXCHAR, loc));
    // Only the first character of the radix string is kept, and '.' is used when it is empty.
    result.decimalSeparator = radix.isEmpty() ? QLatin1Char('.') : radix.at(0);
    freelocale(loc);
    // A pattern that converts to nothing falls back to a US short date or a 24-hour time.
    if (result.shortDateFormat.isEmpty())
        result.shortDateFormat = QStringLiteral("MM/dd/yy");
    if (result.longTimeFormat.isEmpty())
        result.longTimeFormat = QStringLiteral("HH:mm:ss");
    return result;
}

const SystemLocale& SystemLocale::current()
{
    // The process locale is read only on the first call and then reused.
    if (!override())
        override() = fromProcess();
    return *override();
}

void SystemLocale::setCurrent(const SystemLocale& locale)
{
    override() = locale;
}

QString SystemLocale::formatShortDate(const QDate& date) const
{
    return date.toString(shortDateFormat);
}

QString SystemLocale::formatLongTime(const QTime& time) const
{
    return time.toString(longTimeFormat);
}

} // namespace platform
