// The lock that desks sharing a folder take before they read, compare and
// write its day files: it waits for another holder with the wait cursor, a
// lock file that another user made still carries it, a lock file made here
// is open to every user, and where no lock can be had the lock says so.
#include "platform/FileAccess.h"
#include "Faults.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFileLock : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheOtherHolder_data();
    void waitsForTheOtherHolder();
    void lockFileIsOpenToEveryone();
    void noLockToBeHad_data();
    void noLockToBeHad();
};

// Another desk holds the lock; it lets go at the third try. The waiting desk
// shows the wait cursor meanwhile, takes the lock, and the cursor goes.
void TestFileLock::waitsForTheOtherHolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a lock file it may write") << false;
    QTest::newRow("a lock file of another user, which it may only read") << true;
}

void TestFileLock::waitsForTheOtherHolder()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    OtherUser::giveFile(dir.path());
    const QString path = dir.filePath(QStringLiteral(".sperre"));
    writeBytes(path, QByteArray());
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, OtherUser::available() ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                                   : QFile::ReadOwner | QFile::ReadOther));
    else
        OtherUser::giveFile(path);
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const QString seen = OtherUser::run([&] {
        bool cursorWhileWaiting = false;
        const faults::Scope scope;
        faults::add({faults::Call::Lock, "/.sperre\n", 0, 2, 1, [&] {
                         cursorWhileWaiting = QGuiApplication::overrideCursor() != nullptr;
                         ::flock(holder, LOCK_UN);
                     }});
        const platform::FileLock lock(path);
        return QStringLiteral("held %1, tries %2, cursor while waiting %3, after %4")
            .arg(lock.held())
            .arg(faults::hits(0) + 2)
            .arg(cursorWhileWaiting)
            .arg(QGuiApplication::overrideCursor() != nullptr);
    });
    ::close(holder);

    QCOMPARE(seen, QStringLiteral("held 1, tries 3, cursor while waiting 1, after 0"));
}

// A lock file made under a strict umask can still be opened for writing by
// another user who may write the folder.
void TestFileLock::lockFileIsOpenToEveryone()
{
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString path = dir.filePath(QStringLiteral(".sperre"));
    const mode_t oldMask = ::umask(077);
    {
        const platform::FileLock lock(path);
        QVERIFY(lock.held());
    }
    ::umask(oldMask);

    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0666));
    const QString opened = OtherUser::run([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        const bool ok = fd >= 0;
        if (ok)
            ::close(fd);
        return ok ? QStringLiteral("opened for writing") : QString::fromLocal8Bit(std::strerror(errno));
    });
    QCOMPARE(opened, QStringLiteral("opened for writing"));
}

// A file system without locks, and a lock file that can neither be opened
// nor made: the lock is passed over, without an error, and says so.
void TestFileLock::noLockToBeHad_data()
{
    QTest::addColumn<int>("lockError");   // 0: the folder may not be written
    QTest::newRow("no locks on the file system") << ENOLCK;
    QTest::newRow("an NFS client locks only a file open for writing") << EBADF;
    QTest::newRow("a folder the user may not write, no lock file in it") << 0;
}

void TestFileLock::noLockToBeHad()
{
    QFETCH(int, lockError);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".sperre"));
    if (lockError == 0 && !OtherUser::available() && ::geteuid() == 0)
        QSKIP("root may write any folder");
    if (lockError == 0)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    const QString seen = OtherUser::run([&] {
        const faults::Scope scope;
        if (lockError != 0)
            faults::add({faults::Call::Lock, "/.sperre\n", lockError, 0, 100});
        const platform::FileLock lock(path);
        return QStringLiteral("held %1").arg(lock.held());
    });

    QCOMPARE(seen, QStringLiteral("held 0"));
}

QTEST_MAIN(TestFileLock)
#include "tst_filelock.moc"
