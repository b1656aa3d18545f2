#include "platform/FileAccess.h"

#include "platform/DeskError.h"
#include "platform/WaitCursor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void throwReadError(const QString& path, int errnum)
{
    throw DeskError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                        .arg(path, fileErrorReason(errnum)));
}

} // namespace

QString writeErrorText(const QString& path, int errnum)
{
    return QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, fileErrorReason(errnum));
}

void throwWriteError(const QString& path, int errnum)
{
    throw DeskError(writeErrorText(path, errnum));
}

QString fileErrorReason(int errnum)
{
    switch (errnum) {
    case ENOENT: return QStringLiteral("Datei oder Ordner nicht vorhanden");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EISDIR: return QStringLiteral("Unter diesem Namen besteht ein Ordner");
    case notARegularFile: return QStringLiteral("Unter diesem Namen besteht keine gewöhnliche Datei");
    case EEXIST: return QStringLiteral("Die Datei wurde inzwischen von anderer Seite angelegt");
    case EROFS: return QStringLiteral("Das Laufwerk ist schreibgeschützt");
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case EIO: return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang");
    case EAGAIN: return QStringLiteral("Ein anderes Programm hält die Datei gesperrt");
    default: return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

namespace {

// Opens a regular file for reading without blocking on a pipe; -1 with errno
// set otherwise (EISDIR for a folder, notARegularFile for anything else).
int openRegularFile(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    int errnum = 0;
    if (::fstat(fd, &info) != 0)
        errnum = errno;
    else if (S_ISDIR(info.st_mode))
        errnum = EISDIR;
    else if (!S_ISREG(info.st_mode))
        errnum = notARegularFile;
    if (errnum == 0)
        return fd;
    ::close(fd);
    errno = errnum;
    return -1;
}

// Reads up to `wanted` bytes; false with errno set when a read fails.
bool readUpTo(int fd, qsizetype wanted, QByteArray& data)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        data.reserve(std::min<qint64>(info.st_size, wanted));
    char chunk[65536];
    while (data.size() < wanted) {
        const ssize_t n = ::read(fd, chunk, std::min<qsizetype>(sizeof chunk, wanted - data.size()));
        if (n > 0)
            data.append(chunk, n);
        else if (n == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

// The head of a file, or nothing when it is missing and `missingIsNothing`.
std::optional<FileHead> readHead(const QString& path, qsizetype maxBytes, bool missingIsNothing)
{
    const int fd = openRegularFile(QFile::encodeName(path));
    if (fd < 0 && errno == ENOENT && missingIsNothing)
        return std::nullopt;
    if (fd < 0)
        throwReadError(path, errno);
    // One byte more than wanted tells whether the file goes on.
    QByteArray data;
    const bool read = readUpTo(fd, maxBytes + 1, data);
    const int errnum = errno;
    ::close(fd);
    if (!read)
        throwReadError(path, errnum);
    const bool complete = data.size() <= maxBytes;
    data.truncate(maxBytes);
    return FileHead{std::move(data), complete};
}

constexpr qsizetype wholeFile = std::numeric_limits<qsizetype>::max() - 1;

} // namespace

QByteArray readWholeFile(const QString& path)
{
    return readHead(path, wholeFile, false)->bytes;
}

std::optional<QByteArray> readFileIfPresent(const QString& path)
{
    std::optional<FileHead> head = readHead(path, wholeFile, true);
    if (!head)
        return std::nullopt;
    return std::move(head->bytes);
}

FileHead readFileHead(const QString& path, qsizetype maxBytes)
{
    return *readHead(path, maxBytes, false);
}

std::optional<FileHead> readFileHeadIfPresent(const QString& path, qsizetype maxBytes)
{
    return readHead(path, maxBytes, true);
}

bool isMissing(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

bool writeAll(int fd, const QByteArray& data, qsizetype* done)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        written += n;
        if (done)
            *done = written;
    }
    return written == data.size();
}

bool closeWritten(int fd)
{
    // Linux frees the descriptor also when close is interrupted.
    return ::close(fd) == 0 || errno == EINTR;
}

bool operationUnsupported(int errnum)
{
    return errnum == EINVAL || errnum == ENOSYS || errnum == EOPNOTSUPP;
}

bool locksUnsupported(int errnum)
{
    return errnum == ENOLCK || operationUnsupported(errnum);
}

namespace {

// Syncs the entries of `folder`; see syncFolderOf.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0 || operationUnsupported(errno);
    const int errnum = errno;
    ::close(fd);
    errno = errnum;
    return synced;
}

[[noreturn]] void throwFolderError(const QString& path, int errnum)
{
    throw DeskError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden: %2").arg(path, fileErrorReason(errnum)));
}

bool isFolder(const QByteArray& name)
{
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool syncFolderOf(const QString& path)
{
    return syncFolder(QFileInfo(path).path());
}

void makeFolderDurably(const QString& path)
{
    QStringList missing;   // the outermost first
    for (QString level = QDir::cleanPath(path);; level = QFileInfo(level).path()) {
        struct stat info {};
        if (::stat(QFile::encodeName(level).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throwFolderError(path, ENOTDIR);
            break;
        }
        if (errno != ENOENT)
            throwFolderError(path, errno);
        missing.prepend(level);
        if (QFileInfo(level).path() == level)
            break;
    }
    for (const QString& level : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(level);
        // One made by another desk meanwhile is synced here all the same:
        // nothing says that its maker got that far.
        const bool made = ::mkdir(name.constData(), 0777) == 0;
        if (!made && !(errno == EEXIST && isFolder(name)))
            throwFolderError(path, errno);
        if (!syncFolder(QFileInfo(level).path())) {
            const int errnum = errno;
            if (made)
                ::rmdir(name.constData());   // so that the next call makes and syncs it anew
            throwFolderError(path, errnum);
        }
    }
}

bool lockOpenFile(int fd, short type, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

namespace {

// How long a desk waits for another one to finish writing: a write holds the
// lock for milliseconds, a slow network share for longer.
constexpr int lockPatienceMs = 10000;

[[noreturn]] void throwLockError(const QString& path, int errnum)
{
    throw DeskError(QStringLiteral("Die Datei %1 kann nicht gesperrt werden: %2").arg(path, fileErrorReason(errnum)));
}

// Opens the lock file, for writing where the user may, else for reading;
// makes it when missing. -1 with errno set.
int openLockFile(const QByteArray& name)
{
    for (;;) {
        const int made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
        if (made >= 0) {
            (void)::fchmod(made, 0666);   // every desk that may write the folder takes it, whatever the umask
            return made;
        }
        if (errno != EEXIST)
            return -1;
        int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // removed between the two looks: made again
    }
}

} // namespace

FileLock::FileLock(const QString& path)
{
    m_fd = openLockFile(QFile::encodeName(path));
    if (m_fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return;   // where this user can neither open nor make the lock, the guarded write itself decides
    if (m_fd < 0)
        throwLockError(path, errno);
    QDeadlineTimer deadline(lockPatienceMs);
    std::optional<WaitCursor> waitCursor;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int errnum = errno;
        if (errnum == EINTR)
            continue;
        if (locksUnsupported(errnum) || errnum == EBADF) {
            // No lock to be had here (an NFS client locks only a file opened for writing).
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        if (errnum != EWOULDBLOCK || deadline.hasExpired()) {
            ::close(m_fd);
            m_fd = -1;
            throwLockError(path, errnum == EWOULDBLOCK ? EAGAIN : errnum);
        }
        if (!waitCursor)
            waitCursor.emplace();
        ::usleep(2000);
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);   // ends the lock
}

namespace {

// The size of the file's complete records: up to its last line feed.
off_t completeRecordsSize(int fd, off_t size)
{
    for (off_t end = size; end > 0;) {
        char chunk[4096];
        const off_t start = std::max<off_t>(0, end - off_t(sizeof chunk));
        const ssize_t n = ::pread(fd, chunk, size_t(end - start), start);
        if (n != end - start)
            return -1;
        for (ssize_t i = n; i > 0; --i) {
            if (chunk[i - 1] == '\n')
                return start + i;
        }
        end = start;
    }
    return 0;
}

// Where the next record goes: after the file's last complete record; -1
// with errno set when the file cannot be examined or is no regular file.
off_t appendPosition(int fd, off_t& fileSize)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = notARegularFile;
        return -1;
    }
    fileSize = info.st_size;
    errno = EIO;   // for a read that comes back short
    return completeRecordsSize(fd, info.st_size);
}

} // namespace

void appendRecordDurably(const QString& path, const QByteArray& record)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        throwWriteError(path, errno);
    off_t fileSize = 0;
    const off_t end = appendPosition(fd, fileSize);
    const bool written = end >= 0 && (end == fileSize || ::ftruncate(fd, end) == 0)
        && ::lseek(fd, end, SEEK_SET) == end && writeAll(fd, record) && ::fsync(fd) == 0;
    int errnum = written ? 0 : errno;
    if (!written && end >= 0 && ::ftruncate(fd, end) == 0)
        ::fsync(fd);
    if (!closeWritten(fd) && errnum == 0)
        errnum = errno;
    if (errnum == 0 && !syncFolderOf(path))   // the file may be new
        errnum = errno;
    if (errnum != 0)
        throwWriteError(path, errnum);
}

QString deskStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/diridavuzeru");
}

} // namespace platform
