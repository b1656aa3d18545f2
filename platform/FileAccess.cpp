#include "platform/FileAccess.h"

#include "platform/WaitCursor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens a regular file for reading without blocking on a pipe; -1 when it
// does not exist and `missingIsNothing`. Any other failure raises FileError
// (Read).
int openRegularFile(const QString& path, bool missingIsNothing)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && missingIsNothing)
        return -1;
    if (fd < 0)
        throw FileError(FileStep::Read, path, errno);
    struct stat info {};
    const bool looked = ::fstat(fd, &info) == 0;
    const int errnum = errno;
    if (looked && S_ISREG(info.st_mode))
        return fd;
    ::close(fd);
    if (!looked)
        throw FileError(FileStep::Read, path, errnum);
    if (S_ISDIR(info.st_mode))
        throw FileError(FileStep::Read, path, EISDIR);
    throw FileError(FileStep::Read, path, FileFault::NotARegularFile);
}

// Reads up to `wanted` bytes of the file `fd` of `path`; a failed read
// raises FileError (Read).
void readUpTo(int fd, const QString& path, qsizetype wanted, QByteArray& data)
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
            return;
        else if (errno != EINTR)
            throw FileError(FileStep::Read, path, errno);
    }
}

// The head of a file, or nothing when it is missing and `missingIsNothing`.
std::optional<FileHead> readHead(const QString& path, qsizetype maxBytes, bool missingIsNothing)
{
    const int fd = openRegularFile(path, missingIsNothing);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // One byte more than wanted tells whether the file goes on.
    QByteArray data;
    readUpTo(fd, path, maxBytes + 1, data);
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

void writeAll(int fd, const QString& path, QByteArrayView data, qsizetype* done)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(FileStep::Write, path, errno);
        written += n;
        if (done)
            *done = written;
    }
}

void closeWritten(int fd, const QString& path)
{
    // Linux frees the descriptor also when close is interrupted.
    if (::close(fd) != 0 && errno != EINTR)
        throw FileError(FileStep::Write, path, errno);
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

// Syncs the entries of `folder`: 0, or the error number of a failed sync.
// See syncFolderHolding.
int syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int errnum = ::fsync(fd) == 0 || operationUnsupported(errno) ? 0 : errno;
    ::close(fd);
    return errnum;
}

[[noreturn]] void throwFolderError(const QString& path, int errnum)
{
    throw FileError(FileStep::MakeFolder, path, errnum);
}

bool isFolder(const QByteArray& name)
{
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void syncFolderHolding(const QString& path)
{
    if (const int errnum = syncFolder(QFileInfo(path).path()))
        throw FileError(FileStep::Write, path, errnum);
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
        if (const int errnum = syncFolder(QFileInfo(level).path())) {
            if (made)
                ::rmdir(name.constData());   // so that the next call makes and syncs it anew
            throwFolderError(path, errnum);
        }
    }
}

namespace {

// How long a desk waits for another one to finish writing: a write holds the
// lock for milliseconds, a slow network share for longer.
constexpr int lockPatienceMs = 10000;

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
        throw FileError(FileStep::Lock, path, errno);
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
            throw FileError(FileStep::Lock, path, errnum == EWOULDBLOCK ? EAGAIN : errnum);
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
off_t completeRecordsSize(int fd, const QString& path, off_t size)
{
    for (off_t end = size; end > 0;) {
        char chunk[4096];
        const off_t start = std::max<off_t>(0, end - off_t(sizeof chunk));
        const ssize_t n = ::pread(fd, chunk, size_t(end - start), start);
        if (n < 0)
            throw FileError(FileStep::Write, path, errno);
        if (n != end - start)
            throw FileError(FileStep::Write, path, EIO);
        for (ssize_t i = n; i > 0; --i) {
            if (chunk[i - 1] == '\n')
                return start + i;
        }
        end = start;
    }
    return 0;
}

// Where the next record goes: after the file's last complete record.
// `fileSize` takes the file's size.
off_t appendPosition(int fd, const QString& path, off_t& fileSize)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw FileError(FileStep::Write, path, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(FileStep::Write, path, FileFault::NotARegularFile);
    fileSize = info.st_size;
    return completeRecordsSize(fd, path, info.st_size);
}

} // namespace

void appendRecordDurably(const QString& path, const QByteArray& record)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError(FileStep::Write, path, errno);
    off_t end = -1;
    try {
        off_t fileSize = 0;
        end = appendPosition(fd, path, fileSize);
        if ((end != fileSize && ::ftruncate(fd, end) != 0) || ::lseek(fd, end, SEEK_SET) != end)
            throw FileError(FileStep::Write, path, errno);
        writeAll(fd, path, record);
        if (::fsync(fd) != 0)
            throw FileError(FileStep::Write, path, errno);
    } catch (const FileError&) {
        if (end >= 0 && ::ftruncate(fd, end) == 0)   // all or nothing
            ::fsync(fd);
        ::close(fd);
        throw;
    }
    closeWritten(fd, path);
    syncFolderHolding(path);   // the file may be new
}

QString deskStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/diridavuzeru");
}

} // namespace platform
