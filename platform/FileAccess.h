#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Reads a whole file. A missing or unreadable file (a folder included) raises
// DeskError "Die Datei <path> kann nicht gelesen werden: <reason>".
QByteArray readWholeFile(const QString& path);

// A short German reason for an errno value of a file operation.
QString fileErrorReason(int errnum);

} // namespace platform
