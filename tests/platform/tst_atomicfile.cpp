#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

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

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void createsAndReplaces();
    void keepsPermissionsOfReplacedFile();
    void refusedWrite_data();
    void refusedWrite();
    void fullDiskLeavesOldFile();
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

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
