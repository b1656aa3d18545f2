// The day file: one line per successful payment in a text file per day.
#pragma once

#include "desk/DayFileLine.h"
#include "platform/DeskError.h"

#include <QDateTime>
#include <QString>

// Records one payment in the file of the day of `tag` (the time comes from
// `zeit`) and makes transaktionFile hold the lines that a reader gets from
// that file as written.
//
// The file is written from the list: lines of the list that the file lost
// (deleted by hand) come back, and a line of the list changed by hand gives
// way to the list's line again. Lines that the list does not hold (another
// desk's payments, lines added by hand, a file unreadable at start, a clock
// set back) stay where they are, and the new line follows them. A file that
// does not exist is started in the list's encoding; one that cannot be read
// is never taken for missing. The whole protocol (the lock, the ways of
// writing, the retry, the syncs) is described at the top of DayFile.cpp.
//
// A line whose write fails is kept on disk (nachtragsliste) and written with
// the next successful write or at the next start, unless its file holds it by
// then; the failure raises platform::DeskError, or ZeileNichtGesichert when
// the line could not be kept either.
void transaktionSpeichern(const QString& transaktionsID, const QString& mitgliedsnummer, const QString& summe,
                          const QDateTime& tag, const QDateTime& zeit, const QString& WaehrungSpeicher);

// The line is in no file and could not be kept for later: it is written only
// if a write succeeds before the desk ends.
class ZeileNichtGesichert : public platform::DeskError {
public:
    using DeskError::DeskError;
};

// At start, after Initialisierung: writes the lines kept from failed writes.
// A list of kept lines that cannot be read stays for a later start.
void ausstehendeZeilenNachtragen();

// Forgets the kept lines held in memory, as the end of the desk does (for a
// new start of the desk in tests); those kept on disk stay.
void ausstehendeZeilenVergessen();
