// The recorder's model: what a power loss may leave after a few file calls.
// Each tree is written as its folders ("d/") and files ("f=content", a zero
// byte as "0"), sorted.
#include "Recorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Calls = std::function<void()>;

// A failed QVERIFY or QCOMPARE returns from this helper only; the failure is still recorded for
// the running test.
void writeFile(const char* path, const QByteArray& data, int flags = O_WRONLY | O_CREAT | O_TRUNC)
{
    const int fd = ::open(path, flags, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    QCOMPARE(::close(fd), 0);
}

// Opens the path read-only and uses fdatasync when dataOnly is set, fsync otherwise; calling it on
// "." syncs the current folder's entries.
void syncPath(const char* path, bool dataOnly = false)
{
    const int fd = ::open(path, O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(dataOnly ? ::fdatasync(fd) : ::fsync(fd), 0);
    QCOMPARE(::close(fd), 0);
}

// Folders get a trailing "/" and files become key=value, with each zero byte shown as "0"; for
// example "x" followed by two zero bytes becomes "a=x00".
QString text(const recorder::Tree& tree)
{
    QStringList parts;
    for (const QString& folder : tree.folders)
        parts << folder + QLatin1Char('/');
    for (auto it = tree.files.cbegin(); it != tree.files.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + QString::fromLatin1(QByteArray(it.value()).replace('\0', '0'));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Registers std::function<void()> with the meta-type system, which QTest::addColumn needs before
// it can hold the calls of a row.
Q_DECLARE_METATYPE(Calls)

class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    void crashStates_data()
    {
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<QStringList>("states");

        // The file a holds "x" and is synced before the call, so after a crash it may keep "x",
        // grow to three bytes that are still zeros ("x00"), or hold "xyz".
        QTest::newRow("an append not yet synced: there, missing or zeros")
            << Calls([] { writeFile("a", "yz", O_WRONLY | O_APPEND); })
            << QStringList{QStringLiteral("a=x"), QStringLiteral("a=x00"), QStringLiteral("a=xyz")};
        // fdatasync makes both the new bytes and the new length durable, so just one state is
        // left.
        QTest::newRow("an append synced by fdatasync")
            << Calls([] {
                   writeFile("a", "yz", O_WRONLY | O_APPEND);
                   syncPath("a", true);
               })
            << QStringList{QStringLiteral("a=xyz")};
        // O_TRUNC followed by a write gives the same three states as the append, because "x" was
        // already on disk.
        QTest::newRow("a rewrite: changed bytes and those beyond the synced length read as zeros")
            << Calls([] { writeFile("a", "xyz"); })
            << QStringList{QStringLiteral("a=x"), QStringLiteral("a=x00"), QStringLiteral("a=xyz")};
        // A synced file renamed over a.
        const auto replace = [] {
            writeFile(".t", "new");
            syncPath(".t");
            QCOMPARE(::rename(".t", "a"), 0);
        };
        // The folder's changes are the creation of .t and then the rename over a; crash states are
        // no change (a=x), only the creation (.t=new a=x) or both (a=new).
        QTest::newRow("a replace whose folder is not synced: each prefix of the folder's changes")
            << Calls(replace) << QStringList{QStringLiteral(".t=new a=x"), QStringLiteral("a=new"), QStringLiteral("a=x")};
        QTest::newRow("a replace whose folder is synced")
            << Calls([replace] {
                   replace();
                   syncPath(".");
               })
            << QStringList{QStringLiteral("a=new")};
        // d and d/f are synced but "." is not, so d is either missing entirely or present together
        // with its synced f.
        QTest::newRow("a new folder whose parent is not synced takes its synced files along")
            << Calls([] {
                   QCOMPARE(::mkdir("d", 0755), 0);
                   writeFile("d/f", "y");
                   syncPath("d/f");
                   syncPath("d");
               })
            << QStringList{QStringLiteral("a=x"), QStringLiteral("d/ a=x d/f=y")};
        // b is made durable, including its entry in the folder; then the truncation of a and the
        // unlink of b are each on disk or not, which gives four states.
        QTest::newRow("an unlink and a truncation not yet on disk")
            << Calls([] {
                   writeFile("b", "q");
                   syncPath("b");
                   syncPath(".");
                   QCOMPARE(::truncate("a", 0), 0);
                   QCOMPARE(::unlink("b"), 0);
               })
            << QStringList{QStringLiteral("a= b=q"), QStringLiteral("a="), QStringLiteral("a=x b=q"), QStringLiteral("a=x")};
    }

    // Each row starts with the synced file a holding "x".
    void crashStates()
    {
        QFETCH(Calls, calls);
        QFETCH(QStringList, states);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        // a is written before recording starts, so the model takes it as the state it starts from.
        writeFile("a", "x");

        recorder::start(dir.path());
        calls();
        recorder::stop();

        // The model of the last recorded step describes the state after every call of the row.
        const recorder::Model model = recorder::steps().last().model;
        // The model's current tree must match the real folder, so the crash states are derived
        // from a model that follows the calls correctly.
        QCOMPARE(text(recorder::currentTree(model)), text(recorder::treeOnDisk(dir.path())));
        QStringList found;
        for (const recorder::Tree& tree : recorder::crashStates(model))
            found << text(tree);
        // Both lists are sorted, so the order in which crashStates returns the trees plays no part
        // in the check.
        found.sort();
        QStringList expected = states;
        expected.sort();
        QCOMPARE(found, expected);
        // Leaves the temporary folder before QTemporaryDir removes it at the end of the scope.
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
