// The lines of payments whose day file could not be written, kept on disk
// until they are written.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace nachtragsliste {

// Day file -> its lines still to be written, in payment order.
using Zeilen = QMap<QString, QStringList>;

// The kept lines; none when there is no list.
Zeilen lesen();

// Appends one line and returns once it is on disk; raises DeskError when it
// cannot be kept.
void vormerken(const QString& datei, const QString& zeile);

// Replaces the whole list by `offen`; the file goes when nothing is left.
// Raises DeskError when the list cannot be written.
void ersetzen(const Zeilen& offen);

// The file of the list.
QString dateiName();

} // namespace nachtragsliste
