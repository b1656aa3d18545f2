#include "platform/FileAccess.h"

#include "platform/DeskError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <fcntl.h>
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

void throwWriteError(const QString& path, int errnum)
{
    throw DeskError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                        .arg(path, fileErrorReason(errnum)));
}

QString fileErrorReason(int errnum)
{
    switch (errnum) {
    case ENOENT: return QStringLiteral("Datei oder Ordner nicht vorhanden");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EISDIR: return QStringLiteral("Unter diesem Namen besteht ein Ordner");
    case EROFS: return QStringLiteral("Das Laufwerk ist schreibgeschützt");
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case EIO: return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang");
    default: return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

QByteArray readWholeFile(const QString& path)
{
    return readFileHead(path, std::numeric_limits<qsizetype>::max() - 1).bytes;
}

FileHead readFileHead(const QString& path, qsizetype maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwReadError(path, errno);

    // One byte more than wanted tells whether the file goes on.
    const qsizetype wanted = maxBytes + 1;
    QByteArray data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        data.reserve(std::min<qint64>(info.st_size, wanted));
    char chunk[65536];
    while (data.size() < wanted) {
        const ssize_t n = ::read(fd, chunk, std::min<qsizetype>(sizeof chunk, wanted - data.size()));
        if (n > 0) {
            data.append(chunk, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int errnum = errno;
            ::close(fd);
            throwReadError(path, errnum);
        }
    }
    ::close(fd);
    const bool complete = data.size() <= maxBytes;
    data.truncate(maxBytes);
    return FileHead{std::move(data), complete};
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

void syncFolderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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

} // namespace

void appendRecordDurably(const QString& path, const QByteArray& record)
{
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::access(name.constData(), F_OK) == 0;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throwWriteError(path, errno);
    struct stat info {};
    off_t size = ::fstat(fd, &info) == 0 ? completeRecordsSize(fd, info.st_size) : -1;
    const bool written = size >= 0 && (size == info.st_size || ::ftruncate(fd, size) == 0)
        && ::lseek(fd, size, SEEK_SET) == size && writeAll(fd, record) && ::fsync(fd) == 0;
    const int errnum = errno;
    if (!written && size >= 0 && ::ftruncate(fd, size) == 0)
        ::fsync(fd);
    ::close(fd);
    if (!written)
        throwWriteError(path, errnum);
    if (!existed)
        syncFolderOf(path);
}

QString deskStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/diridavuzeru");
}

} // namespace platform
