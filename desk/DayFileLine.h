#pragma once

#include <QString>

// One day-file line: six fields, each followed by ";".
struct TTagesTransaktion {
    QString transaktionsID;
    QString transaktionsMitgliedsNummer;
    QString transaktionsBetrag;
    QString transaktionsDate;
    QString transaktionsTime;
    QString transaktionsWaehrung;

    // The line as stored. A ";", CR, LF or NUL inside a field becomes a
    // blank, so a line always has its six fields.
    QString zeile() const;

    // The fields of a stored line: each ";" ends a field, what follows the
    // sixth is dropped, missing fields stay empty.
    static TTagesTransaktion ausZeile(const QString& zeile);
};
