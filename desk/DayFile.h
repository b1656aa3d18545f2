// The day file: one line per successful payment in a text file per day.
#pragma once

#include <QDateTime>
#include <QString>

// One day-file line: six fields, each followed by ";".
struct TTagesTransaktion {
    QString transaktionsID;
    QString transaktionsMitgliedsNummer;
    QString transaktionsBetrag;
    QString transaktionsDate;
    QString transaktionsTime;
    QString transaktionsWaehrung;

    // The line as stored. A ";", CR or LF inside a field becomes a blank, so
    // a line always has its six fields.
    QString zeile() const;
};

// Records one payment in the file of the day of `tag` (the time comes from
// `zeit`) and makes transaktionFile hold that file's lines.
//
// The file is replaced whole and atomically. Lines the file already holds are
// never lost, also those the list does not know (a file unreadable at start,
// a clock set back): the file's lines come first, then the list's lines the
// file lacks, then the new line. A line whose write fails is kept and written
// to its own day's file with the next successful write; the failure itself
// raises platform::DeskError.
void transaktionSpeichern(const QString& transaktionsID, const QString& mitgliedsnummer, const QString& summe,
                          const QDateTime& tag, const QDateTime& zeit, const QString& WaehrungSpeicher);

// Forgets lines kept from failed writes (for a new start of the desk in tests).
void ausstehendeZeilenVergessen();
