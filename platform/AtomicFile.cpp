#include "platform/AtomicFile.h"

#include "platform/DeskError.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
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

// A hidden name beside the target that no reader of the folder takes for a
// day file or a settings file.
QByteArray temporaryName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral("%1/.%2.%3.tmp")
                             .arg(info.path(), info.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return QFile::encodeName(name);
}

// Sets `tempName` only once the file exists, so that only our own file is
// ever removed again.
int createTemporaryFile(const QString& path, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempName = name;
            return fd;
        }
        if (errno != EEXIST)
            fail();
    }
    fail();
}

void writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        p += n;
        left -= n;
    }
}

// The new file takes over the permissions of the file it replaces.
void keepPermissions(int fd, const QByteArray& target)
{
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail();
}

// Makes the rename itself durable. Some file systems cannot sync a folder;
// the new file is in place by then, so a failure here is not reported.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void replaceFile(const QString& path, const QByteArray& data, QByteArray& tempName)
{
    const QByteArray target = QFile::encodeName(path);
    const int fd = createTemporaryFile(path, tempName);
    try {
        keepPermissions(fd, target);
        writeAll(fd, data);
        if (::fsync(fd) != 0)
            fail();
    } catch (const WriteFailure&) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail();
    if (::rename(tempName.constData(), target.constData()) != 0)
        fail();
    tempName.clear();
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    QByteArray tempName;
    try {
        replaceFile(path, data, tempName);
    } catch (const WriteFailure& failure) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        throw DeskError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                            .arg(path, fileErrorReason(failure.errnum)));
    }
    syncFolder(path);
}

} // namespace platform
