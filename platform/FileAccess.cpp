#include "platform/FileAccess.h"

#include "platform/DeskError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwReadError(path, errno);

    QByteArray data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        data.reserve(info.st_size);
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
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
    return data;
}

} // namespace platform
