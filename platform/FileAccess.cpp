#include "platform/FileAccess.h"

#include "platform/DeskError.h"

#include <QFile>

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

} // namespace platform
