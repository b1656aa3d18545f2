#pragma once

#include "platform/FileError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Reads a whole regular file. A missing or unreadable file, and anything
// that is no regular file (a folder, a pipe, a device), raises FileError
// (Read). Never blocks on a pipe.
QByteArray readWholeFile(const QString& path);

// As readWholeFile, but nothing when the file does not exist. Only the
// system's "no such file" counts as that: any other failure to look at the
// file (an I/O error, a stale network handle) raises, so that a failed look
// is never taken for a missing file.
std::optional<QByteArray> readFileIfPresent(const QString& path);

// The first bytes of a file, at most maxBytes; `complete` when that is the
// whole file. Reads no more than maxBytes + 1 bytes, so a huge file costs no
// more than a small one. Errors as readWholeFile.
struct FileHead {
    QByteArray bytes;
    bool complete = true;
};
FileHead readFileHead(const QString& path, qsizetype maxBytes);
std::optional<FileHead> readFileHeadIfPresent(const QString& path, qsizetype maxBytes);

// Whether the system says that no file stands at `path` (following symbolic
// links). False also when the look fails.
bool isMissing(const QString& path);

// Writes all of `data` to the open file `fd` of `path`, also after short
// writes; a failed write raises FileError (Write). `done`, when given,
// counts the bytes written, also when the write fails.
void writeAll(int fd, const QString& path, QByteArrayView data, qsizetype* done = nullptr);

// Closes the file `fd` of `path` that was written; raises FileError (Write)
// when the close reports that the data did not reach the file.
void closeWritten(int fd, const QString& path);

// Syncs the folder that holds `path`, so that a new or renamed entry of
// that name survives a power loss; a failed sync raises FileError (Write)
// for `path`. A folder that cannot be opened, and a file system that cannot
// sync folders, are passed over.
void syncFolderHolding(const QString& path);

// Makes the folder at `path` with every level above it that is missing, and
// makes each level it makes durable: the folder that holds the new level is
// synced before the next step, so that a power loss takes neither the new
// folders nor what is later stored in them. Levels that exist stay as they
// are; a file system that cannot sync folders is passed over, as in
// syncFolderHolding. A level whose sync fails is removed again, so that no
// later call takes it for durable. Any failure raises FileError (MakeFolder).
void makeFolderDurably(const QString& path);

// Whether a failed call's errno says that the file system does not offer
// the operation at all.
bool operationUnsupported(int errnum);
bool locksUnsupported(int errnum);

// An exclusive lock on the file at `path` (created when missing, never
// removed), held for the life of the object, that every desk takes before it
// reads, compares and writes the files it guards, also desks on other
// computers sharing the folder. It is a flock lock. Linux's own SMB client
// (from Linux 5.5 on) and NFS send it to the server; a client in user space,
// such as smbnetfs, keeps it on this computer. A descriptor opened for
// reading only carries it too, so that a lock file that another user made
// is no reason to go without the lock, except on NFS, which locks only a
// file opened for writing. A lock file made here can be opened for writing
// by everyone, whatever the umask. Waits up to ten seconds for another
// holder, with the wait cursor, then raises FileError (Lock). Where no lock
// can be had (a file system without locks, NFS with a lock file opened for
// reading only, a lock file that can neither be opened nor made), the lock
// is passed over: held() tells.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Appends one record, ending in a line feed, to the file at `path`,
// creating it, and returns only once the record is on disk. All or nothing:
// a failure leaves the file as it was, and a last record that an earlier
// crash left without its line feed is cut off first, so that a record counts
// exactly when it ends in a line feed. A failure raises FileError (Write).
void appendRecordDurably(const QString& path, const QByteArray& record);

// The desk's own folder among the user's state files ($XDG_STATE_HOME, else
// ~/.local/state, + "/diridavuzeru"), outside any working directory. It may
// not exist yet.
QString deskStateFolder();

} // namespace platform
