// The day file: one line per successful payment in a text file per day.
#pragma once

#include "desk/DayFileLine.h"
#include "platform/DeskError.h"

#include <QDateTime>
#include <QString>

// Records one payment in the file of the day of `tag` (the time comes from
// `zeit`) and makes transaktionFile hold that file's lines as stored.
//
// While the list is exactly that file (loaded whole at start, or last written
// from it), the file is written from the list and the new line: the line is
// appended in place when the file still holds exactly the list, else the file
// is replaced whole and atomically, so that a line deleted or edited there by
// hand is as in the list again. Otherwise the file holds lines the list
// does not know (unreadable at start, a NUL or bytes foreign to its encoding,
// a clock set back): its bytes stay as they are and the new line is appended
// in the file's own encoding. A new file takes the list's encoding.
//
// A line whose write fails is kept on disk (nachtragsliste) and written with
// the next successful write or at the next start; the failure raises
// platform::DeskError, or ZeileNichtGesichert when the line could not be kept
// either.
void transaktionSpeichern(const QString& transaktionsID, const QString& mitgliedsnummer, const QString& summe,
                          const QDateTime& tag, const QDateTime& zeit, const QString& WaehrungSpeicher);

// The line is in no file and could not be kept for later: it is written only
// if a write succeeds before the desk ends.
class ZeileNichtGesichert : public platform::DeskError {
public:
    using DeskError::DeskError;
};

// At start, after Initialisierung: removes temporary files of killed writes
// from the day-file folder and writes the lines kept from failed writes.
void ausstehendeZeilenNachtragen();

// Forgets the kept lines held in memory, as the end of the desk does (for a
// new start of the desk in tests); those kept on disk stay.
void ausstehendeZeilenVergessen();
