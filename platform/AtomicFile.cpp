#include "platform/AtomicFile.h"

#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <optional>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A failed step of a replace, raised inside this unit before the path that
// the caller named is at hand; turned into FileError once.
struct WriteFailure {
    int errnum;
    FileFault fault = FileFault::System;
};

[[noreturn]] void failWith(int errnum)
{
    throw WriteFailure{errnum};
}

[[noreturn]] void fail()
{
    failWith(errno);
}

// A failure once the new content has taken the file's name.
struct WrittenAfterRename {
    int errnum;
};

// Locks an open file with a lock of its open file description (fcntl),
// F_RDLCK or F_WRLCK, waiting for it or not: the mark of a temporary file
// that a live writer holds. False with errno set when it is not taken.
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

// Whether `name` still names the open file described by `info`.
bool namesFile(const QByteArray& name, const struct stat& info)
{
    struct stat now {};
    return ::lstat(name.constData(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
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

// Removes one left-over temporary file: only when no live writer holds its
// lock (a desk on another computer writing the same shared file), and only
// the very file that was found, not one made under its name meanwhile. Its
// writer takes the lock only after the file exists, so it checks afterwards
// that its file was not removed in between; the lock ends when the writer
// closes the file before its rename, and a removal after that makes the
// rename fail, so that the writer starts again.
void removeIfAbandoned(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lockOpenFile(fd, F_RDLCK, false)
        && namesFile(name, info))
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
// ever removed again. The lock tells cleaners that the file is alive while
// it is written; one that removed it before the lock was taken makes us
// start afresh.
int createTemporaryFile(const QString& path, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            fail();
        tempName = name;
        if (!lockOpenFile(fd, F_WRLCK, true) && !locksUnsupported(errno)) {
            const int errnum = errno;
            ::close(fd);
            failWith(errnum);
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && namesFile(name, info))
            return fd;
        tempName.clear();   // removed by a cleaner before the lock
        ::close(fd);
    }
    fail();
}

// The file a symbolic link points to; a relative target is taken from the
// link's folder.
QString linkTarget(const QByteArray& name, const QString& link)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(name.constData(), buffer, sizeof buffer);
    if (n < 0)
        fail();
    if (n == sizeof buffer)
        failWith(ENAMETOOLONG);
    const QString target = QFile::decodeName(QByteArray(buffer, n));
    return QDir::isAbsolutePath(target) ? target : QFileInfo(link).path() + QLatin1Char('/') + target;
}

// Where a write of `path` goes: the file at the end of its symbolic links,
// which may not exist yet. Only a name of another kind than a regular file
// is refused (a folder, a pipe, a device).
QString writeTarget(const QString& path)
{
    QString target = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(target);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            if (errno == ENOENT)
                return target;
            fail();
        }
        if (S_ISREG(info.st_mode))
            return target;
        if (S_ISDIR(info.st_mode))
            failWith(EISDIR);
        if (!S_ISLNK(info.st_mode))
            throw WriteFailure{0, FileFault::NotARegularFile};
        target = linkTarget(name, target);
    }
    failWith(ELOOP);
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

// Whether the open file `fd` holds exactly `bytes`, compared without
// decoding; nothing, with errno set, when it cannot be read.
std::optional<bool> holdsExactly(int fd, const QByteArray& bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode) || info.st_size != bytes.size())
        return false;
    char chunk[65536];
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::pread(fd, chunk, size_t(std::min<qsizetype>(sizeof chunk, bytes.size() - at)), at);
        if (n < 0)
            return std::nullopt;
        if (n == 0 || std::memcmp(chunk, bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// Whether the file at `target` holds exactly `bytes`; raises when it cannot
// be read.
bool stillHolds(const QByteArray& target, const QByteArray& bytes)
{
    const int fd = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0)
        fail();
    const std::optional<bool> holds = holdsExactly(fd, bytes);
    const int errnum = errno;
    ::close(fd);
    if (!holds)
        failWith(errnum);
    return *holds;
}

// Cuts off the `done` bytes that a failed append wrote, where nothing
// follows them: bytes that another writer appended after them stay, and so
// do these (their reader finds them held already).
void undoAppend(int fd, qsizetype done)
{
    if (done == 0)
        return;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);   // after our bytes, with O_APPEND
    struct stat info {};
    if (end >= done && ::fstat(fd, &info) == 0 && info.st_size == end && ::ftruncate(fd, end - done) == 0)
        ::fdatasync(fd);
}

// Gives the new file `fd` the permissions of the file `permissionsOf`,
// where one is named and exists, writes `data` to it, syncs it and closes it.
void fillNewFile(int fd, const QByteArray& permissionsOf, const QString& path, const QByteArray& data)
{
    try {
        if (!permissionsOf.isEmpty())
            keepPermissions(fd, permissionsOf);
        writeAll(fd, path, data);
        if (::fsync(fd) != 0)
            fail();
    } catch (...) {
        ::close(fd);
        throw;
    }
    closeWritten(fd, path);
}

// Writes the temporary file whole with the permissions of the file it
// replaces, syncs it and closes it. It is closed before it is renamed, as a
// network client may refuse to rename an open file (smbnetfs answers EBUSY,
// after it removed the file at the new name).
void writeTemporaryFile(const QString& targetPath, const QByteArray& target, const QString& path,
                        const QByteArray& data, QByteArray& tempName)
{
    fillNewFile(createTemporaryFile(targetPath, tempName), target, path, data);
}

// Makes the file at `target` without a rename: created only where no file
// stands at the name (an exclusive create, which the file system answers
// itself, past any cache of names), with the permissions of the file
// `permissionsOf` where one is named, then written and synced. False,
// nothing written, when the name is taken. A failure once the file is made
// leaves it as far as it got.
bool createDirectly(const QByteArray& target, const QString& path, const QByteArray& data,
                    const QByteArray& permissionsOf = {})
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        fail();
    fillNewFile(fd, permissionsOf, path, data);
    return true;
}

enum class Publish { Replace, CreateOnly };

enum class Published {
    Yes,
    NameTaken,   // CreateOnly: a file stands at the name
    Gone,        // the temporary file was removed before it got the name
};

// Whether the temporary file has a second name: on NFS a link whose reply
// was lost is sent again and answers EEXIST although the first one made the
// link.
bool linkedTwice(const QByteArray& tempName)
{
    struct stat info {};
    return ::lstat(tempName.constData(), &info) == 0 && info.st_nlink == 2;
}

// A rename or link of the temporary file that failed, errno set: Gone where
// the file is no longer there (a cleaner removed it after its close), else
// raised.
Published failedToPublish(QByteArray& tempName)
{
    if (errno != ENOENT)
        fail();
    tempName.clear();
    return Published::Gone;
}

// A rename over the target that failed, errno set. A network client may
// have removed the target before it failed (smbnetfs does): then the new
// content takes the name directly, with the old file's permissions that the
// temporary file took over, before the failure is raised.
Published failedToReplace(QByteArray& tempName, const QByteArray& target, const QString& path, const QByteArray& data)
{
    const int errnum = errno;
    if (errnum == ENOENT)
        return failedToPublish(tempName);
    createDirectly(target, path, data, tempName);
    failWith(errnum);
}

// Gives the temporary file the target's name, and clears `tempName` once no
// file stands under it. CreateOnly never replaces a file: the kernel's
// rename without replacing; where the file system lacks it (NFS, SMB), a
// hard link, which fails as well when the name is taken; where it lacks
// both (FAT, a Windows share through smbnetfs), the file is made under the
// name directly.
Published publish(QByteArray& tempName, const QByteArray& target, const QString& path, const QByteArray& data,
                  Publish how)
{
    if (how == Publish::Replace) {
        if (::rename(tempName.constData(), target.constData()) != 0)
            return failedToReplace(tempName, target, path, data);
        tempName.clear();
        return Published::Yes;
    }
    if (::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        tempName.clear();
        return Published::Yes;
    }
    if (errno == EEXIST)
        return Published::NameTaken;
    if (!operationUnsupported(errno))
        return failedToPublish(tempName);
    if (::link(tempName.constData(), target.constData()) == 0 || (errno == EEXIST && linkedTwice(tempName))) {
        ::unlink(tempName.constData());
        tempName.clear();
        return Published::Yes;
    }
    if (errno == EEXIST)
        return Published::NameTaken;
    if (!operationUnsupported(errno) && errno != EPERM)
        return failedToPublish(tempName);
    if (!createDirectly(target, path, data))
        return Published::NameTaken;
    ::unlink(tempName.constData());
    tempName.clear();
    return Published::Yes;
}

// How often a write starts again whose temporary file was removed before
// its rename.
constexpr int writesAtMost = 10;

// False when `how` is CreateOnly and a file stands at the name, or when the
// file no longer holds `expected` right before the rename.
bool writeThroughTemporaryFile(const QString& path, const QByteArray& data, Publish how,
                               const std::optional<QByteArray>& expected, QByteArray& tempName)
{
    const QString targetPath = writeTarget(path);
    removeLeftoversOnce(targetPath);
    const QByteArray target = QFile::encodeName(targetPath);
    checkWritable(target);
    for (int write = 1;; ++write) {
        writeTemporaryFile(targetPath, target, path, data, tempName);
        if (expected && !stillHolds(target, *expected))
            return false;
        const Published published = publish(tempName, target, path, data, how);
        if (published == Published::NameTaken)
            return false;
        // A rename whose answer was lost (NFS sends it again, and then the
        // temporary file is gone) has given the name all the same.
        if (published == Published::Yes || stillHolds(target, data))
            break;
        if (write == writesAtMost)
            failWith(ENOENT);
    }
    // From here the new content is in place, whatever fails.
    try {
        syncFolderHolding(targetPath);   // the new name itself made durable
    } catch (const FileError& error) {
        throw WrittenAfterRename{error.errnum()};
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& data, Publish how,
                     const std::optional<QByteArray>& expected = std::nullopt)
{
    QByteArray tempName;
    const auto removeTemporaryFile = qScopeGuard([&] {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
    });
    try {
        return writeThroughTemporaryFile(path, data, how, expected, tempName);
    } catch (const WriteFailure& failure) {
        if (failure.fault != FileFault::System)
            throw FileError(FileStep::Write, path, failure.fault);
        throw FileError(FileStep::Write, path, failure.errnum);
    } catch (const WrittenAfterRename& failure) {
        throw WrittenButNotDurable(FileStep::Write, path, failure.errnum);
    }
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    writeAtomically(path, data, Publish::Replace);
}

bool createFileAtomically(const QString& path, const QByteArray& data)
{
    return writeAtomically(path, data, Publish::CreateOnly);
}

bool replaceFileIfUnchanged(const QString& path, const QByteArray& expected, const QByteArray& data)
{
    return writeAtomically(path, data, Publish::Replace, expected);
}


bool fitsInLastPage(qsizetype fileSize, qsizetype dataSize)
{
    static const qsizetype page = ::sysconf(_SC_PAGESIZE);
    return fileSize % page + dataSize <= page;
}

bool appendIfUnchanged(const QString& path, const QByteArray& current, const QByteArray& data)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return false;   // removed meanwhile
    if (fd < 0)
        throw FileError(FileStep::Write, path, errno);
    const std::optional<bool> holds = holdsExactly(fd, current);
    const int errnum = errno;
    if (!holds || !*holds) {
        ::close(fd);
        if (!holds)
            throw FileError(FileStep::Read, path, errnum);
        return false;
    }
    qsizetype done = 0;
    try {
        writeAll(fd, path, data, &done);
        if (::fdatasync(fd) != 0)
            throw FileError(FileStep::Write, path, errno);
    } catch (const FileError&) {
        undoAppend(fd, done);
        ::close(fd);
        throw;
    }
    closeWritten(fd, path);
    return true;
}

void removeLeftoverTemporaryFiles(const QString& folder, const QStringList& namePatterns)
{
    QList<QRegularExpression> targets;
    for (const QString& pattern : namePatterns)
        targets << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern));
    removeLeftovers(folder, [&](const QString& target) {
        return std::any_of(targets.cbegin(), targets.cend(),
                           [&](const QRegularExpression& t) { return t.match(target).hasMatch(); });
    });
}

} // namespace platform
