#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"
#include "Faults.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DeskError;
using platform::writeFileAtomically;

namespace {

QStringList hiddenAndPlainFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Lets every file this process writes grow to `bytes` at most, as a full disk
// would; the write beyond fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int);
};

} // namespace

Q_DECLARE_METATYPE(faults::Fault)

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void createsAndReplaces();
    void keepsPermissionsOfReplacedFile();
    void refusedWrite_data();
    void refusedWrite();
    void fullDiskLeavesOldFile();
    void fileTheUserMayNotWriteIsRefused_data();
    void fileTheUserMayNotWriteIsRefused();
    void leftOverTemporaryFilesAreRemoved();
    void appendIfUnchanged_data();
    void appendIfUnchanged();
    void appendGoesToTheEndAsItIsThen_data();
    void appendGoesToTheEndAsItIsThen();
    void failedAppendIsUndone();
    void replaceOnlyWhileUnchanged_data();
    void replaceOnlyWhileUnchanged();
    void failedSyncOrCloseFailsTheWrite_data();
    void failedSyncOrCloseFailsTheWrite();
    void cleanerNeverRemovesALiveTemporaryFile_data();
    void cleanerNeverRemovesALiveTemporaryFile();
    void failedRenameNeverLeavesTheNameEmpty_data();
    void failedRenameNeverLeavesTheNameEmpty();
    void writesGoThroughSymbolicLinks_data();
    void writesGoThroughSymbolicLinks();
    void createNeverReplacesAFileMadeMeanwhile_data();
    void createNeverReplacesAFileMadeMeanwhile();
};

void TestAtomicFile::createsAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));

    writeFileAtomically(path, "eins\r\n");
    QCOMPARE(readBytes(path), QByteArray("eins\r\n"));

    writeFileAtomically(path, "zwei\r\n");
    QCOMPARE(readBytes(path), QByteArray("zwei\r\n"));

    writeFileAtomically(path, QByteArray());
    QCOMPARE(readBytes(path), QByteArray());
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QFileInfo(path).fileName() });
}

void TestAtomicFile::keepsPermissionsOfReplacedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diridavuzeru.ini"));
    writeFileAtomically(path, "alt");
    const QFile::Permissions chosen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, chosen));

    writeFileAtomically(path, "neu");
    QCOMPARE(readBytes(path), QByteArray("neu"));
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), chosen);
}

void TestAtomicFile::refusedWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << QStringLiteral("fehlt/datei.txt") << QStringLiteral("Datei oder Ordner nicht vorhanden");
    QTest::newRow("name taken by a folder") << QStringLiteral("ordner") << QStringLiteral("Unter diesem Namen besteht ein Ordner");
}

void TestAtomicFile::refusedWrite()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    const QString path = dir.filePath(name);

    try {
        writeFileAtomically(path, "daten");
        QFAIL("no error raised");
    } catch (const DeskError& e) {
        QCOMPARE(e.message(), QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, reason));
    }
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList {});
    QVERIFY(QDir(dir.filePath(QStringLiteral("ordner"))).isEmpty());
}

void TestAtomicFile::fullDiskLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));
    const QByteArray old("1;M1;12,5;17-09-2018;14:05:09;Taler;\r\n");
    writeFileAtomically(path, old);

    {
        const FileSizeLimit limit(4096);
        QVERIFY_THROWS_EXCEPTION(DeskError, writeFileAtomically(path, QByteArray(100000, 'x')));
    }
    QCOMPARE(readBytes(path), old);
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QFileInfo(path).fileName() });
}

void TestAtomicFile::fileTheUserMayNotWriteIsRefused_data()
{
    QTest::addColumn<bool>("ownFile");
    QTest::addColumn<int>("mode");
    QTest::newRow("own file, mode 0444") << true << 0444;
    QTest::newRow("another user's file, mode 0644") << false << 0644;
}

// Checked as a user without root's rights, for whom a direct write would fail.
void TestAtomicFile::fileTheUserMayNotWriteIsRefused()
{
    QFETCH(bool, ownFile);
    QFETCH(int, mode);
    if (!ownFile && !OtherUser::available())
        QSKIP("a file of another user needs root to set up");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);   // open to the other user
    const QString path = dir.filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, "[DiridAvuzeru]\r\nBonTyp=1\r\n");
    if (ownFile)
        OtherUser::giveFile(path);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    const QString error = OtherUser::run([&] {
        try {
            writeFileAtomically(path, "neu");
        } catch (const DeskError& e) {
            return e.message();
        }
        return QStringLiteral("written");
    });

    QCOMPARE(error, QStringLiteral("Die Datei %1 kann nicht geschrieben werden: Zugriff verweigert").arg(path));
    QCOMPARE(readBytes(path), QByteArray("[DiridAvuzeru]\r\nBonTyp=1\r\n"));
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QStringLiteral("diridavuzeru.ini") });
}

// Killed writes leave temporary files; only those of the desk's own pattern
// beside the file written go, and not one that a live writer still holds.
void TestAtomicFile::leftOverTemporaryFilesAreRemoved()
{
    QTemporaryDir dir;
    const QString day = QStringLiteral("Transaktion vom 17-09-2018.txt");
    const QStringList ownLeftovers { QStringLiteral(".%1.0123abcd.tmp").arg(day),
                                     QStringLiteral(".%1.ffffffff.tmp").arg(day) };
    const QStringList foreign { QStringLiteral(".%1.0123ABCD.tmp").arg(day), QStringLiteral(".%1.tmp").arg(day),
                                QStringLiteral("%1.0123abcd.tmp").arg(day), QStringLiteral(".notiz.txt.0123abcd.tmp") };
    const QString held = QStringLiteral(".%1.99999999.tmp").arg(day);
    for (const QString& name : ownLeftovers + foreign + QStringList { held })
        writeBytes(dir.filePath(name), "halb");
    const int holder = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDWR);
    QVERIFY(holder >= 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    QCOMPARE(::fcntl(holder, F_OFD_SETLK, &lock), 0);   // as a live writer marks its file

    writeFileAtomically(dir.filePath(day), "1;\r\n");

    QStringList expected = foreign + QStringList { held, day };
    expected.sort();
    QCOMPARE(hiddenAndPlainFiles(dir.path()), expected);

    // A whole folder is cleaned by pattern, as at the start of the desk.
    ::close(holder);
    writeBytes(dir.filePath(QStringLiteral(".Transaktion vom 18-09-2018.txt.00000001.tmp")), "halb");
    platform::removeLeftoverTemporaryFiles(dir.path(), { QStringLiteral("Transaktion vom *.txt") });
    expected = foreign + QStringList { day };
    expected.sort();
    QCOMPARE(hiddenAndPlainFiles(dir.path()), expected);
}

// In place only onto exactly the expected bytes, of any size; otherwise
// nothing is written.
void TestAtomicFile::appendIfUnchanged_data()
{
    const qsizetype page = ::sysconf(_SC_PAGESIZE);
    const QByteArray line("T-2;100200;12,5;17-09-2018;14:05:09;EUR;\r\n");
    const QByteArray lines = QByteArray("T-1;100200;12,5;17-09-2018;14:05:09;EUR;\r\n").repeated(3);
    QByteArray edited = lines;
    edited[10] = '9';

    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("appended");
    QTest::newRow("file as expected") << lines << lines << line << true;
    QTest::newRow("empty file") << QByteArray() << QByteArray() << line << true;
    QTest::newRow("data across a page boundary") << QByteArray(page - 10, 'x') << QByteArray(page - 10, 'x') << line
                                                 << true;
    QTest::newRow("byte edited, same size") << edited << lines << line << false;
    QTest::newRow("file longer") << lines + line << lines << line << false;
    QTest::newRow("file shorter") << lines.chopped(1) << lines << line << false;
}

void TestAtomicFile::appendIfUnchanged()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, data);
    QFETCH(bool, appended);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));
    writeBytes(path, onDisk);

    QCOMPARE(platform::appendIfUnchanged(path, expected, data), appended);

    QCOMPARE(readBytes(path), appended ? onDisk + data : onDisk);
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QFileInfo(path).fileName() });
}

// Another writer that appends between the look and the write, as a desk
// without a lock does: the data goes after its bytes, never over them; and
// a write that then fails takes only its own bytes back, where nothing
// follows them.
void TestAtomicFile::appendGoesToTheEndAsItIsThen_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("the write succeeds") << false;
    QTest::newRow("the data's sync fails") << true;
}

void TestAtomicFile::appendGoesToTheEndAsItIsThen()
{
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));
    const QByteArray old("A-1;\r\n");
    writeBytes(path, old);
    const auto otherWriter = [&] {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("B-1;\r\n");
    };
    const faults::Scope scope;
    faults::add({ faults::Call::Write, "Transaktion vom", 0, 0, 1, otherWriter });
    if (fails)
        faults::add({ faults::Call::Fdatasync, "Transaktion vom", EIO });

    if (fails)
        QVERIFY_THROWS_EXCEPTION(DeskError, platform::appendIfUnchanged(path, old, "A-2;\r\n"));
    else
        QVERIFY(platform::appendIfUnchanged(path, old, "A-2;\r\n"));

    QCOMPARE(readBytes(path), fails ? QByteArray("A-1;\r\nB-1;\r\n") : QByteArray("A-1;\r\nB-1;\r\nA-2;\r\n"));
}

// A file that is gone takes nothing, a folder at its name is refused, and
// a write that fails halfway is cut off again.
void TestAtomicFile::failedAppendIsUndone()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.txt"));
    QVERIFY(!platform::appendIfUnchanged(missing, QByteArray(), "1;\r\n"));
    QVERIFY(!QFile::exists(missing));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    try {
        platform::appendIfUnchanged(dir.filePath(QStringLiteral("ordner")), QByteArray(), "1;\r\n");
        QFAIL("no error raised");
    } catch (const platform::FileError& e) {
        QCOMPARE(e.errnum(), EISDIR);
    }

    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));
    const QByteArray old(100, 'x');
    writeBytes(path, old);
    try {
        const FileSizeLimit limit(110);
        platform::appendIfUnchanged(path, old, QByteArray(20, 'y'));
        QFAIL("no error raised");
    } catch (const DeskError& e) {
        QCOMPARE(e.message(), QStringLiteral("Die Datei %1 kann nicht geschrieben werden: Die Datei ist zu groß").arg(path));
    }
    QCOMPARE(readBytes(path), old);
}

// A replace made on what was read does not go through once the file has
// changed meanwhile, even just before the rename.
void TestAtomicFile::replaceOnlyWhileUnchanged_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged") << false;
    QTest::newRow("changed just before the rename") << true;
}

void TestAtomicFile::replaceOnlyWhileUnchanged()
{
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Transaktion vom 17-09-2018.txt"));
    writeBytes(path, "alt");
    const auto otherWriter = [&] {
        if (changed)
            writeBytes(path, "von anderer Seite");
    };
    const faults::Scope scope;
    faults::add({ faults::Call::Fsync, ".tmp\n", 0, 0, 1, otherWriter });

    QCOMPARE(platform::replaceFileIfUnchanged(path, "alt", "neu"), !changed);

    QCOMPARE(readBytes(path), changed ? QByteArray("von anderer Seite") : QByteArray("neu"));
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QFileInfo(path).fileName() });
}


// After a failed sync the data may be gone from the cache without ever
// reaching the disk, and a failed close may report a lost write: each fails
// the write, which then leaves no temporary file behind; the temporary file
// is closed before its rename. A failure after the rename says that the new
// content is in place.
void TestAtomicFile::failedSyncOrCloseFailsTheWrite_data()
{
    using faults::Call;
    QTest::addColumn<QString>("how");   // replace, create or append
    QTest::addColumn<faults::Fault>("fault");
    QTest::addColumn<QByteArray>("after");   // the file afterwards
    QTest::addColumn<bool>("inPlace");       // raised as WrittenButNotDurable

    const QByteArray file("Transaktion vom");
    QTest::newRow("replace: the file's sync") << "replace" << faults::Fault{Call::Fsync, file, EIO} << QByteArray("alt")
                                              << false;
    QTest::newRow("replace: the close, before the rename") << "replace" << faults::Fault{Call::Close, file, EIO}
                                                           << QByteArray("alt") << false;
    QTest::newRow("replace: the folder's sync, after the rename")
        << "replace" << faults::Fault{Call::Fsync, "/ordner\n", EIO} << QByteArray("neu") << true;
    QTest::newRow("create: the folder's sync") << "create" << faults::Fault{Call::Fsync, "/ordner\n", EIO}
                                               << QByteArray("neu") << true;
    QTest::newRow("append: the data's sync") << "append" << faults::Fault{Call::Fdatasync, file, EIO}
                                             << QByteArray("alt") << false;
    QTest::newRow("append: the close") << "append" << faults::Fault{Call::Close, file, EIO} << QByteArray("altneu")
                                       << false;
}

void TestAtomicFile::failedSyncOrCloseFailsTheWrite()
{
    QFETCH(QString, how);
    QFETCH(faults::Fault, fault);
    QFETCH(QByteArray, after);
    QFETCH(bool, inPlace);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    const QString path = dir.filePath(QStringLiteral("ordner/Transaktion vom 17-09-2018.txt"));
    if (how != QLatin1String("create"))
        writeBytes(path, "alt");

    try {
        const faults::Scope scope;
        faults::add(fault);
        if (how == QLatin1String("replace"))
            writeFileAtomically(path, "neu");
        else if (how == QLatin1String("create"))
            platform::createFileAtomically(path, "neu");
        else
            platform::appendIfUnchanged(path, "alt", "neu");
        QFAIL("no error raised");
    } catch (const DeskError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Die Datei %1 kann nicht geschrieben werden: Ein- oder Ausgabefehler des Datenträgers").arg(path));
        QCOMPARE(dynamic_cast<const platform::WrittenButNotDurable*>(&e) != nullptr, inPlace);
    }
    QCOMPARE(readBytes(path), after);
    QCOMPARE(hiddenAndPlainFiles(dir.filePath(QStringLiteral("ordner"))), QStringList { QFileInfo(path).fileName() });
}

// A cleaner that comes between a writer's making of its temporary file and
// its lock, or between its close and its rename, removes the file; the
// writer sees that and starts afresh.
void TestAtomicFile::cleanerNeverRemovesALiveTemporaryFile_data()
{
    QTest::addColumn<int>("call");   // faults::Call before which the cleaner comes
    QTest::newRow("before the lock") << int(faults::Call::Lock);
    QTest::newRow("between the close and the rename") << int(faults::Call::Rename);
}

void TestAtomicFile::cleanerNeverRemovesALiveTemporaryFile()
{
    QFETCH(int, call);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diridavuzeru.ini"));
    const faults::Scope scope;
    faults::add({ faults::Call(call), ".diridavuzeru.ini.", 0, 0, 1, [&] {
                     platform::removeLeftoverTemporaryFiles(dir.path(), { QStringLiteral("diridavuzeru.ini") });
                 } });
    faults::add({ faults::Call::OpenWrite, ".diridavuzeru.ini.", 0, 0, INT_MAX });   // counts temporary files

    writeFileAtomically(path, "neu");

    QCOMPARE(faults::hits(0), 1);
    QCOMPARE(faults::hits(1), 2);
    QCOMPARE(readBytes(path), QByteArray("neu"));
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QStringLiteral("diridavuzeru.ini") });
}

// A rename that fails leaves the old file, or, where the rename took it
// away first (as smbnetfs does for a file still open), the new content
// written under the name directly, with the old file's permissions, before
// the failure is raised. A rename whose answer was lost (resent by NFS, the
// temporary file then gone) has done its work.
void TestAtomicFile::failedRenameNeverLeavesTheNameEmpty_data()
{
    QTest::addColumn<int>("errnum");
    QTest::addColumn<bool>("removesOld");     // the failing rename removes the old file first
    QTest::addColumn<bool>("renamesFirst");   // the rename is made, only its answer fails
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("the rename fails, the old file stays") << EIO << false << false << QByteArray("alt");
    QTest::newRow("the rename removes the old file, then fails") << EBUSY << true << false << QByteArray("neu");
    QTest::newRow("the rename is made, its answer is lost") << ENOENT << false << true << QByteArray("neu");
}

void TestAtomicFile::failedRenameNeverLeavesTheNameEmpty()
{
    QFETCH(int, errnum);
    QFETCH(bool, removesOld);
    QFETCH(bool, renamesFirst);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diridavuzeru.ini"));
    writeBytes(path, "alt");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const auto renameFirst = [&] {
        if (!renamesFirst)
            return;
        const QStringList temporary = QDir(dir.path()).entryList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden);
        QCOMPARE(temporary.size(), 1);
        QCOMPARE(::rename(QFile::encodeName(dir.filePath(temporary.first())).constData(), QFile::encodeName(path).constData()),
                 0);
    };
    const faults::Scope scope;
    faults::add({ faults::Call::Rename, "/diridavuzeru.ini\n", errnum, 0, 1, renameFirst, faults::Only::Every, removesOld });

    try {
        QVERIFY(platform::replaceFileIfUnchanged(path, "alt", "neu"));
        QVERIFY(renamesFirst);
    } catch (const platform::FileError& e) {
        QVERIFY(!renamesFirst);
        QCOMPARE(e.errnum(), errnum);
    }

    QCOMPARE(faults::hits(0), 1);
    QCOMPARE(readBytes(path), after);
    QCOMPARE(QFileInfo(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                                | QFile::ReadGroup);
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QStringLiteral("diridavuzeru.ini") });
}

// A write through a symbolic link replaces the file it points to, and the
// link stays a link; a name that holds no regular file is refused.
void TestAtomicFile::writesGoThroughSymbolicLinks_data()
{
    QTest::addColumn<QStringList>("links");   // link name -> target, in pairs; the first is written
    QTest::addColumn<QString>("target");      // the file that gets the data, or empty when refused
    QTest::newRow("relative link") << QStringList { "datei.txt", "ziel/echt.txt" } << "ziel/echt.txt";
    QTest::newRow("absolute link") << QStringList { "datei.txt", "%1/ziel/echt.txt" } << "ziel/echt.txt";
    QTest::newRow("link to a link") << QStringList { "datei.txt", "zwischen.txt", "zwischen.txt", "ziel/echt.txt" }
                                    << "ziel/echt.txt";
    QTest::newRow("link to no file yet") << QStringList { "datei.txt", "ziel/neu.txt" } << "ziel/neu.txt";
    QTest::newRow("link to a pipe") << QStringList { "datei.txt", "ziel/pipe" } << QString();
    QTest::newRow("links in a circle") << QStringList { "datei.txt", "kreis.txt", "kreis.txt", "datei.txt" }
                                       << QString();
}

void TestAtomicFile::writesGoThroughSymbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ziel")));
    writeBytes(dir.filePath(QStringLiteral("ziel/echt.txt")), "alt");
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("ziel/pipe"))).constData(), 0644), 0);
    for (qsizetype i = 0; i < links.size(); i += 2) {
        const QByteArray to = QFile::encodeName(links[i + 1].arg(dir.path()));
        QCOMPARE(::symlink(to.constData(), QFile::encodeName(dir.filePath(links[i])).constData()), 0);
    }
    const QString path = dir.filePath(links.first());

    if (target.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DeskError, writeFileAtomically(path, "neu"));
    } else {
        writeFileAtomically(path, "neu");
        QCOMPARE(readBytes(dir.filePath(target)), QByteArray("neu"));
        writeFileAtomically(path, "neuer");   // still through the link
        QCOMPARE(readBytes(dir.filePath(target)), QByteArray("neuer"));
    }
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(hiddenAndPlainFiles(dir.filePath(QStringLiteral("ziel"))).filter(QStringLiteral(".tmp")), QStringList {});
}

// A file made between the caller's look and the write is never replaced,
// also where the file system cannot rename without replacing (the faults
// below take those calls away) or make hard links.
void TestAtomicFile::createNeverReplacesAFileMadeMeanwhile_data()
{
    QTest::addColumn<int>("missingCalls");   // 0: none, 1: rename without replacing, 2: that and hard links
    QTest::addColumn<bool>("madeMeanwhile");
    QTest::addColumn<bool>("lostReply");     // the link is made, but answers EEXIST, as a resent NFS call does
    for (const int missing : { 0, 1, 2 }) {
        const char* names[] = { "", ", without rename without replacing", ", without it and hard links" };
        QTest::addRow("free name%s", names[missing]) << missing << false << false;
        QTest::addRow("file made meanwhile%s", names[missing]) << missing << true << false;
    }
    QTest::newRow("a link made whose answer was lost") << 1 << false << true;
}

void TestAtomicFile::createNeverReplacesAFileMadeMeanwhile()
{
    QFETCH(int, missingCalls);
    QFETCH(bool, madeMeanwhile);
    QFETCH(bool, lostReply);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diridavuzeru.ini"));
    const faults::Scope scope;
    // The other writer comes just before the first attempt to give the name.
    const auto otherWriter = [&] {
        if (madeMeanwhile)
            writeBytes(path, "von anderer Seite");
    };
    faults::add({ faults::Call::Rename, "/diridavuzeru.ini\n", missingCalls >= 1 ? EINVAL : 0, 0, 1, otherWriter });
    const auto linkThenLoseTheReply = [&] {
        const QStringList temporary = QDir(dir.path()).entryList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden);
        QCOMPARE(temporary.size(), 1);
        QCOMPARE(::link(QFile::encodeName(dir.filePath(temporary.first())).constData(), QFile::encodeName(path).constData()), 0);
    };
    if (lostReply)
        faults::add({ faults::Call::Link, "/diridavuzeru.ini\n", EEXIST, 0, 1, linkThenLoseTheReply });
    else if (missingCalls >= 1)
        faults::add({ faults::Call::Link, "/diridavuzeru.ini\n", missingCalls >= 2 ? EPERM : 0 });

    QCOMPARE(platform::createFileAtomically(path, "neu"), !madeMeanwhile);

    QCOMPARE(readBytes(path), madeMeanwhile ? QByteArray("von anderer Seite") : QByteArray("neu"));
    QCOMPARE(hiddenAndPlainFiles(dir.path()), QStringList { QStringLiteral("diridavuzeru.ini") });
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
