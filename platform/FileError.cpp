/*
 * Builds the German message of a FileError from what the desk was doing and why it failed. The
 * reason comes from a fixed text for a FileFault, else from the error number; messageOf then puts
 * path and reason into the sentence for the step. Both public constructors delegate to the private
 * one, so every FileError carries its message, step, path, error number and fault.
 */
#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

QString faultReason(FileFault fault, int errnum)
{
    switch (fault) {
    case FileFault::System:
        break;
    case FileFault::NotARegularFile:
        return QStringLiteral("Unter diesem Namen besteht keine gewöhnliche Datei");
    case FileFault::NoAppendWithoutLock:
        return QStringLiteral("An ihr Ende kann keine Zeile angefügt werden, und ohne Sperre wird sie nicht ersetzt");
    }
    // Reached only for System faults; the other faults have fixed texts that ignore errnum.
    return fileErrorReason(errnum);
}

QString messageOf(FileStep step, const QString& path, const QString& reason)
{
    switch (step) {
    case FileStep::Read:
        return QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, reason);
    case FileStep::Write:
        break;
    case FileStep::Lock:
        return QStringLiteral("Die Datei %1 kann nicht gesperrt werden: %2").arg(path, reason);
    case FileStep::MakeFolder:
        return QStringLiteral("Der Ordner %1 kann nicht angelegt werden: %2").arg(path, reason);
    }
    // Write breaks out of the switch, so it and any value outside the enum get the write sentence.
    return QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, reason);
}

} // namespace

FileError::FileError(FileStep step, QString path, int errnum)
    : FileError(step, std::move(path), errnum, FileFault::System)
{
}

// A fault without an error number stores 0, which is what errnum() then reports.
FileError::FileError(FileStep step, QString path, FileFault fault)
    : FileError(step, std::move(path), 0, fault)
{
}

// The DeskError base is built first, so messageOf reads path before m_path moves it away. For
// example, (Read, "/x", EISDIR) gives "Die Datei /x kann nicht gelesen werden: Unter diesem Namen
// besteht ein Ordner".
FileError::FileError(FileStep step, QString path, int errnum, FileFault fault)
    : DeskError(messageOf(step, path, faultReason(fault, errnum)))
    , m_step(step)
    , m_path(std::move(path))
    , m_errnum(errnum)
    , m_fault(fault)
{
}

QString fileErrorReason(int errnum)
{
    switch (errnum) {
    case ENOENT: return QStringLiteral("Datei oder Ordner nicht vorhanden");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EISDIR: return QStringLiteral("Unter diesem Namen besteht ein Ordner");
    case EEXIST: return QStringLiteral("Die Datei wurde inzwischen von anderer Seite angelegt");
    case EROFS: return QStringLiteral("Das Laufwerk ist schreibgeschützt");
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case EIO: return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang");
    // FileLock reports an expired wait for another holder as EAGAIN, so its message names another
    // program holding the lock.
    case EAGAIN: return QStringLiteral("Ein anderes Programm hält die Datei gesperrt");
    // Other numbers fall back to the system's text, decoded from the local 8-bit encoding.
    default: return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

} // namespace platform
