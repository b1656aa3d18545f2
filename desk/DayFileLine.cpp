/*
 * Converts a day-file record to and from its stored text. zeile joins the six sanitised fields,
 * each followed by ";", and ausZeile splits a line by counting semicolons, so a line made by zeile
 * reads back into the same fields.
 */
#include "desk/DayFileLine.h"

#include <array>

namespace {

QString feld(QString text)
{
    for (QChar c : {QLatin1Char(';'), QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\0')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

} // namespace

QString TTagesTransaktion::zeile() const
{
    QString z;
    for (const QString& f : {transaktionsID, transaktionsMitgliedsNummer, transaktionsBetrag, transaktionsDate,
                             transaktionsTime, transaktionsWaehrung})
        z += feld(f) + QLatin1Char(';');
    return z;
}

TTagesTransaktion TTagesTransaktion::ausZeile(const QString& zeile)
{
    TTagesTransaktion t;
    const std::array<QString*, 6> felder{&t.transaktionsID,   &t.transaktionsMitgliedsNummer,
                                         &t.transaktionsBetrag, &t.transaktionsDate,
                                         &t.transaktionsTime, &t.transaktionsWaehrung};
    size_t fuellen = 0;
    // Example: "a;b;;" gives ID "a", number "b" and the rest empty; once a sixth ";" has been
    // seen, fuellen is 6 and further characters are dropped.
    for (const QChar c : zeile) {
        if (c == QLatin1Char(';'))
            ++fuellen;
        else if (fuellen < felder.size())
            *felder[fuellen] += c;
    }
    return t;
}
