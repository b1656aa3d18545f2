// The lines of payments whose day file could not be written, kept on disk
// until they are written.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace nachtragsliste {

// Day file -> its lines still to be written, in payment order.
using Zeilen = QMap<QString, QStringList>;

// The kept lines; none when there is no list. Raises DeskError when the list
// exists but cannot be read.
Zeilen lesen();

// Appends one line and returns once it is on disk; raises DeskError when it
// cannot be kept.
void vormerken(const QString& datei, const QString& zeile);

// Removes one record of each of `zeilen` of `datei`, as far as the list holds
// them; records of other desks sharing the list stay. The file goes when
// nothing is left. Raises DeskError when the list cannot be read or written.
void streichen(const QString& datei, const QStringList& zeilen);

// The file of the list.
QString dateiName();

} // namespace nachtragsliste
