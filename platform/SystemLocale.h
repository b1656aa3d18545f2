#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace platform {

// The system locale's short date, long time and decimal separator: the only
// locale facts the desk uses. By default they come from the process locale;
// tests set them by hand.
struct SystemLocale {
    QString shortDateFormat;   // Qt date pattern, e.g. "dd.MM.yyyy"
    QString longTimeFormat;    // Qt time pattern, e.g. "HH:mm:ss"
    QChar decimalSeparator;

    static SystemLocale german();   // dd.MM.yyyy, HH:mm:ss, ","
    static SystemLocale us();       // M/d/yyyy, h:mm:ss AP, "."
    static SystemLocale fromProcess();

    // The locale in force; fromProcess() until setCurrent() is called.
    static const SystemLocale& current();
    static void setCurrent(const SystemLocale& locale);

    QString formatShortDate(const QDate& date) const;
    QString formatLongTime(const QTime& time) const;
};

// Turns an strftime pattern (nl_langinfo's D_FMT, T_FMT) into a Qt pattern.
QString qtPatternFromStrftime(const QString& strftimePattern);

} // namespace platform
