#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Reads a whole file. A missing or unreadable file (a folder included) raises
// DeskError "Die Datei <path> kann nicht gelesen werden: <reason>".
QByteArray readWholeFile(const QString& path);

// The first bytes of a file, at most maxBytes; `complete` when that is the
// whole file. Reads no more than maxBytes + 1 bytes, so a huge file costs no
// more than a small one. Errors as readWholeFile.
struct FileHead {
    QByteArray bytes;
    bool complete = true;
};
FileHead readFileHead(const QString& path, qsizetype maxBytes);

// A short German reason for an errno value of a file operation.
QString fileErrorReason(int errnum);

} // namespace platform
