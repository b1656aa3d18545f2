// The day file: one line per successful payment in a text file per day.
#pragma once

#include "desk/DayFileLine.h"
#include "platform/DeskError.h"

#include <QDateTime>
#include <QString>

// Records one payment in the file of the day of `tag` (the time comes from
// `zeit`) and makes transaktionFile hold that file's lines as stored.
//
// The file is read, compared and written under a lock that every desk
// honours, also desks on other computers sharing the folder. Its bytes stay
// and the new line follows them, in the file's own encoding, so that a
// reader sees the file's lines unchanged and the new one last: lines that
// another desk added, or that the list does not know (unreadable at start,
// bytes foreign to its encoding, a clock set back), are kept. Where the
// file lost lines of the list it was last written from (by hand), it is
// written again with them, each in its place, and every line it holds
// stays. A file that does not exist is started in the list's encoding; one
// that cannot be read is never taken for missing. The line is appended in
// place where that is safe, else the file is replaced whole and atomically,
// only while it still holds what was read. Where no lock can be had, lines
// are only ever appended at the file's end as it is at that moment.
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
