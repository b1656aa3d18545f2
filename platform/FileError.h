// A failed step of a file operation: what the desk was doing, with which
// file, and why. The German text that the cashier reads is made here, and
// only here.
#pragma once

#include "platform/DeskError.h"

#include <QString>

namespace platform {

// What the desk was doing with the file; the message names it.
enum class FileStep {
    Read,        // looking at or reading a file
    Write,       // making, writing, syncing, renaming or closing a file
    Lock,        // taking the lock of a lock file
    MakeFolder,  // making a folder and syncing it into the folder above
};

// Why the step failed, where the system's error number does not say it.
enum class FileFault {
    System,            // errnum() says why
    NotARegularFile,   // a pipe, a device or the like stands at the name
    NoAppendWithoutLock,   // new lines cannot follow the file's bytes, and
                           // without the lock the file is not replaced
};

// "Die Datei <path> kann nicht gelesen werden: <reason>", and the like for
// the other steps.
class FileError : public DeskError {
public:
    FileError(FileStep step, QString path, int errnum);
    FileError(FileStep step, QString path, FileFault fault);

    FileStep step() const { return m_step; }
    const QString& path() const { return m_path; }
    // The system's error number; 0 where fault() is not System.
    int errnum() const { return m_errnum; }
    FileFault fault() const { return m_fault; }

private:
    FileError(FileStep step, QString path, int errnum, FileFault fault);

    FileStep m_step;
    QString m_path;
    int m_errnum;
    FileFault m_fault;
};

// A write that failed after its new content was in place: the sync of its
// folder or of the folders above it failed. The new content reads back, but
// may not survive a power loss.
class WrittenButNotDurable : public FileError {
public:
    using FileError::FileError;
};

// A short German reason for an error number of a file operation.
QString fileErrorReason(int errnum);

} // namespace platform
