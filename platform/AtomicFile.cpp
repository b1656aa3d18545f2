#include "platform/AtomicFile.h"

#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Raised inside this unit with the errno value; turned into DeskError once.
struct WriteFailure {
    int errnum;
};

[[noreturn]] void fail()
{
    throw WriteFailure { errno };
}

// A temporary file is ".<name>.<8 hex digits>.tmp" beside its target: hidden,
// so that no reader of the folder takes it for a day file or a settings file.
const QRegularExpression& temporaryNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[0-9a-f]{8}\\.tmp$"));
    return pattern;
}

QByteArray temporaryName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral("%1/.%2.%3.tmp")
                             .arg(info.path(), info.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return QFile::encodeName(name);
}

// Removes one left-over temporary file unless its writer still holds its
// lock (a desk on another computer writing the same shared file).
void removeIfAbandoned(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(fd);
}

template <typename Matches>
void removeLeftovers(const QString& folder, Matches targetMatches)
{
    const QStringList names = QDir(folder).entryList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = temporaryNamePattern().match(name);
        if (match.hasMatch() && targetMatches(match.captured(1)))
            removeIfAbandoned(folder + QLatin1Char('/') + name);
    }
}

// Left-overs of a file can only stem from an earlier run: once per file and run.
void removeLeftoversOnce(const QString& path)
{
    static QSet<QString> done;
    if (done.contains(path))
        return;
    done.insert(path);
    const QFileInfo info(path);
    removeLeftovers(info.path(), [&](const QString& target) { return target == info.fileName(); });
}

// Sets `tempName` only once the file exists, so that only our own file is
// ever removed again. The lock tells other writers that the file is alive.
int createTemporaryFile(const QString& path, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempName = name;
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            fail();
    }
    fail();
}

// A file the user may not write is not replaced either.
void checkWritable(const QByteArray& target)
{
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        fail();
}

// The new file takes over the permissions of the file it replaces.
void keepPermissions(int fd, const QByteArray& target)
{
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail();
}

void replaceFile(const QString& path, const QByteArray& data, QByteArray& tempName)
{
    const QByteArray target = QFile::encodeName(path);
    checkWritable(target);
    const int fd = createTemporaryFile(path, tempName);
    try {
        keepPermissions(fd, target);
        if (!writeAll(fd, data) || ::fsync(fd) != 0)
            fail();
        // Renamed while still locked, so that no clean-up takes it for abandoned.
        if (::rename(tempName.constData(), target.constData()) != 0)
            fail();
    } catch (const WriteFailure&) {
        ::close(fd);
        throw;
    }
    tempName.clear();
    ::close(fd);   // the data is on disk already
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    removeLeftoversOnce(path);
    QByteArray tempName;
    try {
        replaceFile(path, data, tempName);
    } catch (const WriteFailure& failure) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        throwWriteError(path, failure.errnum);
    }
    syncFolderOf(path);   // the rename itself made durable
}

namespace {

// Whether the open file `fd` holds exactly `bytes`, compared without decoding.
bool holdsExactly(int fd, const QByteArray& bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != bytes.size())
        return false;
    char chunk[65536];
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::pread(fd, chunk, size_t(std::min<qsizetype>(sizeof chunk, bytes.size() - at)), at);
        if (n <= 0 || std::memcmp(chunk, bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

bool fitsInLastPage(qsizetype fileSize, qsizetype dataSize)
{
    static const qsizetype page = ::sysconf(_SC_PAGESIZE);
    return fileSize % page + dataSize <= page;
}

} // namespace

bool appendInPlace(const QString& path, const QByteArray& current, const QByteArray& data)
{
    if (!fitsInLastPage(current.size(), data.size()))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (!holdsExactly(fd, current))
        return false;
    if (::lseek(fd, current.size(), SEEK_SET) == current.size() && writeAll(fd, data) && ::fdatasync(fd) == 0)
        return true;
    const int errnum = errno;
    if (::ftruncate(fd, current.size()) == 0)
        ::fdatasync(fd);
    throwWriteError(path, errnum);
}

void removeLeftoverTemporaryFiles(const QString& folder, const QString& namePattern)
{
    const QRegularExpression targets(QRegularExpression::wildcardToRegularExpression(namePattern));
    removeLeftovers(folder, [&](const QString& target) { return targets.match(target).hasMatch(); });
}

} // namespace platform
