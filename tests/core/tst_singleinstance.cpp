// One instance per user session, checked with real processes: the real desk
// binary for the start outcomes, and this binary in probe mode for the
// delivery of the activation message. A wait on the first instance ends at
// once when that process has ended.
#include "platform/SingleInstance.h"
#include "ChildWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Every probe process uses this same name, so a second probe finds the first probe's instance
// instead of becoming a first instance of its own.
const QString probeName = QStringLiteral("{00000000-0000-0000-0000-0000000000AB}");

// Probe mode: become an instance; the first prints "activated" for every
// activation message it receives, a second one sends the activation.
int runProbe(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SingleInstance instance(probeName);
    if (!instance.isFirst()) {
        instance.sendActivation();
        return 0;
    }
    // The connection is made before "first" is printed below. The test sends the activation only
    // after it has read that line, so the message cannot arrive before this handler is in place.
    QObject::connect(&instance, &platform::SingleInstance::activationReceived, [] {
        std::printf("activated\n");
        // Flushed at once because standard output to a pipe is buffered; without the flush, the
        // test's canReadLine() would not see the line while the probe keeps running.
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_work.isValid());
    }

    void cleanup()
    {
        // Cleared before the processes below are killed and deleted, so the watch no longer refers
        // to them.
        m_watch.clear();
        for (QProcess* p : std::as_const(m_processes)) {
            // Processes that already ended are killed too; each one is waited on for up to 3 s and
            // then deleted.
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
        m_processes.clear();
    }

    void secondStartOfTheDeskEndsAtOnce()
    {
        QProcess* first = startDesk();
        QVERIFY2(waitForFirstInstance(first),
                 qPrintable(m_watch.failure(QStringLiteral("the first instance did not listen"))));

        QElapsedTimer timer;
        timer.start();
        QProcess* second = startDesk();
        // The second start must end on its own within 10 s, with exit code 0 and no error output,
        // while the first keeps running.
        QVERIFY(second->waitForFinished(10000));
        qInfo("second start ended after %lld ms", timer.elapsed());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardError().isEmpty());
        QCOMPARE(first->state(), QProcess::Running);
    }

    void startAfterAKilledFirstInstanceRunsAsFirst()
    {
        QProcess* first = startDesk();
        QVERIFY2(waitForFirstInstance(first),
                 qPrintable(m_watch.failure(QStringLiteral("the first instance did not listen"))));
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        QProcess* next = startDesk();
        QVERIFY(!next->waitForFinished(1500)); // still running: it is the first instance now
        QProcess* another = startDesk();
        QVERIFY(another->waitForFinished(10000)); // and it holds the lock
        QCOMPARE(another->exitCode(), 0);
    }

    void runningInstanceReceivesTheActivation()
    {
        QProcess* first = startProbe();
        m_watch.add(first);
        // The watched probe also ends this wait early if it exits, so a crash fails the check at
        // once.
        QVERIFY2(m_watch.waitUntil([first] { return first->canReadLine(); }, 10000),
                 qPrintable(m_watch.failure(QStringLiteral("the first probe said nothing"))));
        QCOMPARE(first->readLine().trimmed(), QByteArray("first"));

        QProcess* second = startProbe();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
        // An empty output shows that this probe did not take the first-instance branch, which
        // would have printed "first".
        QVERIFY(second->readAllStandardOutput().isEmpty());

        QVERIFY2(m_watch.waitUntil([first] { return first->canReadLine(); }, 5000),
                 qPrintable(m_watch.failure(QStringLiteral("the first probe was not activated"))));
        QCOMPARE(first->readLine().trimmed(), QByteArray("activated"));
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every process of the test object shares this temporary runtime folder, which is where
        // waitForFirstInstance() looks for the first instance's socket.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The desk starts without these two variables, even if they are set in the test's own
        // environment.
        env.remove(QStringLiteral("RIZUZURUZ_SIM"));
        env.remove(QStringLiteral("RIZUZURUZ_SIM_LOG"));
        return env;
    }

    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(environment());
        p->setWorkingDirectory(m_work.path());
        p->start(program, arguments);
        // The process is recorded here so that cleanup() kills and deletes it, even when a check
        // fails partway through a test.
        m_processes << p;
        return p;
    }

    QProcess* startDesk() { return start(QStringLiteral(DESK_BIN_DIR "/diridavuzeru_plus"), {}); }
    QProcess* startProbe() { return start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe")}); }

    // The first instance listens on its socket once it is ready.
    bool waitForFirstInstance(QProcess* first)
    {
        m_watch.add(first);
        return m_watch.waitUntil(
            [this] {
                // QDir::System is needed because, on Unix, Qt lists socket files only under that
                // filter and not as plain files.
                return !QDir(m_runtime.path()).entryList({QStringLiteral("*.socket")}, QDir::System | QDir::Files).isEmpty();
            },
            10000);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    QList<QProcess*> m_processes;
    ChildWatch m_watch; // the first instance
};

int main(int argc, char** argv)
{
    // Probe mode is chosen before QTest sees the arguments, so "--probe" never reaches qExec().
    if (argc > 1 && qstrcmp(argv[1], "--probe") == 0)
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
