// The waits of the tests that start programs: a child that ends before the
// condition holds ends the wait at once and tells how it ended.
#include "ChildWatch.h"

#include <QtTest>

#include <utility>

namespace {

// Far beyond any start of a shell: a wait that gets there did not notice the end.
const int patience = 60000;

// A condition that never holds, so a wait can only end at its timeout or because a watched child
// has ended; in both cases waitUntil returns false.
bool never()
{
    return false;
}

} // namespace

// Each test starts a real /bin/sh child, hands it to ChildWatch::add, and then checks waitUntil,
// ended and failure against how that child ended.
class TestChildWatch : public QObject {
    Q_OBJECT

private slots:
    void waitEndsWithTheChild_data();
    void waitEndsWithTheChild();
    void deletedChildStillCounts();
    void runningChildKeepsTheWait();
    void clearedChildNoLongerCounts();
};

void TestChildWatch::waitEndsWithTheChild_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QProcess::ProcessChannelMode>("channels");
    // The column is made into an anchored regular expression, so it must match all of ended(), not
    // just a part of it.
    QTest::addColumn<QString>("told"); // a pattern of the whole text

    const QString sh = QStringLiteral("/bin/sh");
    // Only the standard error text is reported, so "ignored" on standard output must not appear;
    // an exit code of 0 still counts as the child ending.
    QTest::newRow("error text, exit code 0")
        << sh << QStringLiteral("echo ignored; echo 'ERROR Config: no schema' >&2; exit 0") << QProcess::SeparateChannels
        << QStringLiteral("sh ended with exit code 0:\nERROR Config: no schema");
    QTest::newRow("exit code, no text") << sh << QStringLiteral("exit 3") << QProcess::SeparateChannels
                                        << QStringLiteral("sh ended with exit code 3");
    // kill -9 $$ makes the shell kill itself, so it ends by signal 9 rather than by an exit code.
    QTest::newRow("killed") << sh << QStringLiteral("kill -9 $$") << QProcess::SeparateChannels
                            << QStringLiteral("sh died of signal 9");
    QTest::newRow("text merged into the output") << sh << QStringLiteral("echo 'cannot open display'; exit 1")
                                                 << QProcess::MergedChannels
                                                 << QStringLiteral("sh ended with exit code 1:\ncannot open display");
    // With ForwardedChannels nothing is captured, so the text points to the test's own standard
    // error instead of quoting it.
    QTest::newRow("text forwarded to the test's") << sh << QStringLiteral("exit 1") << QProcess::ForwardedChannels
                                                  << QStringLiteral("sh ended with exit code 1; its messages are on "
                                                                    "standard error above");
    // A null script means no arguments are passed, and the missing program makes the start fail;
    // .* leaves open whatever text comes before the system's error message.
    QTest::newRow("no such program") << QStringLiteral("/nonexistent/onboard") << QString()
                                     << QProcess::SeparateChannels
                                     << QStringLiteral("onboard did not start: .*No such file or directory");
}

void TestChildWatch::waitEndsWithTheChild()
{
    QFETCH(QString, program);
    QFETCH(QString, script);
    QFETCH(QProcess::ProcessChannelMode, channels);
    QFETCH(QString, told);

    QProcess child;
    child.setProcessChannelMode(channels);
    // isNull tells the no-such-program row, whose script is QString(), apart from rows that run a
    // script with -c.
    child.start(program, script.isNull() ? QStringList() : QStringList{QStringLiteral("-c"), script});
    ChildWatch watch;
    watch.add(&child);

    // Started before the wait, so the check below shows the wait returned before patience ran out,
    // that is, because of the child's end and not its timeout.
    const QDeadlineTimer deadline(patience);
    QVERIFY(!watch.waitUntil(never, patience));
    QVERIFY(!deadline.hasExpired());
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(told));
    QVERIFY2(pattern.match(watch.ended()).hasMatch(), qPrintable(watch.ended()));
    // After a child has ended, failure adds ", because " and the ended text to the reason it is
    // given.
    QCOMPARE(watch.failure(QStringLiteral("no window")), QStringLiteral("no window, because ") + watch.ended());
}

// The desk deletes its keyboard process once it has ended.
void TestChildWatch::deletedChildStillCounts()
{
    // The child is allocated on the heap and deletes itself through deleteLater once it finishes.
    auto* child = new QProcess;
    connect(child, &QProcess::finished, child, &QObject::deleteLater);
    // The QPointer turns null once the deleteLater has run, and this is what QTRY_VERIFY waits for
    // below.
    const QPointer<QProcess> alive(child);
    child->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo gone >&2; exit 2")});
    ChildWatch watch;
    watch.add(child);

    QVERIFY(!watch.waitUntil(never, patience));
    // QTRY_VERIFY keeps the event loop running until the deferred delete happens.
    QTRY_VERIFY(alive.isNull());
    // After the QProcess is gone, the wait must still end at once and keep the same text, so the
    // watch must not need the object to be alive.
    QVERIFY(!watch.waitUntil(never, patience));
    QCOMPARE(watch.ended(), QStringLiteral("sh ended with exit code 2:\ngone"));
}

void TestChildWatch::runningChildKeepsTheWait()
{
    QProcess child;
    // exec replaces the shell with sleep, so the child keeps running after it prints "ready".
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo ready; exec sleep 60")});
    ChildWatch watch;
    watch.add(&child);

    // waitUntil returns true once the condition holds, here when the line "ready" can be read.
    QVERIFY(watch.waitUntil([&] { return child.canReadLine(); }, patience));
    // With the child still running, a 200 ms wait runs to its timeout; ended() then stays empty
    // and failure gives the reason back unchanged.
    QVERIFY(!watch.waitUntil(never, 200));
    QCOMPARE(watch.ended(), QString());
    QCOMPARE(watch.failure(QStringLiteral("no window")), QStringLiteral("no window"));
    // The child is killed and waited for, so the QProcess on the stack is not destroyed while its
    // process is still running.
    child.kill();
    child.waitForFinished();
}

// A test forgets its children before it ends them; the next test's waits go on.
void TestChildWatch::clearedChildNoLongerCounts()
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 1")});
    ChildWatch watch;
    watch.add(&ended);
    QVERIFY(!watch.waitUntil(never, patience));

    // clear makes the watch forget the child that ended, so ended() goes back to empty.
    watch.clear();
    QCOMPARE(watch.ended(), QString());
    bool asked = false;
    // std::exchange gives false on the first check and true on every later one, so a true result
    // needs waitUntil to check again instead of stopping on the cleared child.
    QVERIFY(watch.waitUntil([&] { return std::exchange(asked, true); }, patience));
}

QTEST_GUILESS_MAIN(TestChildWatch)
#include "tst_childwatch.moc"
