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

// Raises DeskError "Die Datei <path> kann nicht geschrieben werden: <reason>".
[[noreturn]] void throwWriteError(const QString& path, int errnum);

// Writes all of `data` to the open file `fd`, also after short writes;
// false with errno set when a write fails.
bool writeAll(int fd, const QByteArray& data);

// Makes a new or renamed entry of the folder of `path` durable. Some file
// systems cannot sync a folder; that is passed over.
void syncFolderOf(const QString& path);

// Appends one record, ending in a line feed, to the file at `path`,
// creating it, and returns only once the record is on disk. All or nothing:
// a failure leaves the file as it was, and a last record that an earlier
// crash left without its line feed is cut off first, so that a record counts
// exactly when it ends in a line feed. A failure raises DeskError "Die Datei
// <path> kann nicht geschrieben werden: <reason>".
void appendRecordDurably(const QString& path, const QByteArray& record);

// The desk's own folder among the user's state files ($XDG_STATE_HOME, else
// ~/.local/state, + "/diridavuzeru"), outside any working directory. It may
// not exist yet.
QString deskStateFolder();

} // namespace platform
