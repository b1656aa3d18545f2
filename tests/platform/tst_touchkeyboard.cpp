// The on-screen keyboard with the real onboard: on a private X server, with a
// session bus of the test's own, onboard's settings kept in memory and its
// files in a temporary home. A keyboard counts as shown when onboard says so
// and its window is on the screen; since onboard answers the test's question
// after the requests that the code under test sent before it on the same
// connection, its answer is the outcome of those requests. Every wait fails
// at once when onboard, the bus or the X server ends before it is over.
#include "platform/TouchKeyboard.h"
#include "ChildWatch.h"
#include "XServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

const QString onboard = QStringLiteral("/usr/bin/onboard");
const QString onboardService = QStringLiteral("org.onboard.Onboard");
const QString onboardPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString onboardInterface = QStringLiteral("org.onboard.Onboard.Keyboard");

// How long onboard may take to come up or to answer (ms); it is a Python
// program, and the tests run beside others on a loaded machine.
const int patience = 30000;

enum class Opener { Nobody, AnotherProgram, Desk };

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestTouchKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void closeHidesTheOpenKeyboard_data();
    void closeHidesTheOpenKeyboard();
    void tapShowsTheKeyboard_data();
    void tapShowsTheKeyboard();

private:
    void open(Opener opener);
    // Watches the keyboard processes that the desk runs.
    void watchDesksKeyboard();
    bool waitUntil(const std::function<bool()>& condition) const { return m_watch.waitUntil(condition, patience); }
    // One keyboard shown, or none.
    bool keyboardShown() const;
    bool keyboardHidden() const;
    // onboard's windows that are on the screen.
    QStringList keyboardWindows() const;
    static bool onboardSaysVisible();
    static bool keyboardRuns();

    std::unique_ptr<XServer> m_xserver;
    QProcess m_bus;
    QTemporaryDir m_home;
    QProcess* m_otherProgram = nullptr;
    ChildWatch m_watch; // the processes a test depends on
};

void TestTouchKeyboard::initTestCase()
{
    QStringList missing;
    for (const QString& program : {onboard, QStringLiteral("dbus-daemon"), QStringLiteral("Xvfb"), QStringLiteral("xdotool")}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    }
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs onboard, dbus-daemon, Xvfb and xdotool (scripts/install-deps installs "
                                        "them); missing: ") + missing.join(QStringLiteral(", "))));
    QVERIFY(m_home.isValid());

    m_xserver = std::make_unique<XServer>(QSize(1024, 768), patience);
    QVERIFY2(!m_xserver->display().isEmpty(), qPrintable(m_xserver->error()));

    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    m_watch.add(&m_bus);
    QVERIFY2(waitUntil([this] { return m_bus.canReadLine(); }),
             qPrintable(m_watch.failure(QStringLiteral("the session bus announced no address"))));
    const QByteArray address = m_bus.readLine();

    // Set before the first use of the session bus; onboard, run by the test
    // or by the code under test, inherits them.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    qputenv("DISPLAY", m_xserver->display().toLatin1());
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("NO_AT_BRIDGE", "1");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestTouchKeyboard::cleanupTestCase()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
    m_xserver.reset();
}

void TestTouchKeyboard::init()
{
    m_watch.add(m_xserver->process());
    m_watch.add(&m_bus);
}

// Ends the keyboard, whoever started it, so the next test finds none.
void TestTouchKeyboard::cleanup()
{
    m_watch.clear();
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const uint pid = bus->servicePid(onboardService);
    if (pid != 0)
        ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!keyboardRuns(), patience);
    // The desk's keyboard process is a child of the application.
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(QCoreApplication::instance()->findChildren<QProcess*>(),
                                                 [](const QProcess* p) { return p->state() == QProcess::NotRunning; }),
                             patience);
    if (m_otherProgram) {
        m_otherProgram->waitForFinished(patience);
        delete m_otherProgram;
        m_otherProgram = nullptr;
    }
}

void TestTouchKeyboard::open(Opener opener)
{
    switch (opener) {
    case Opener::Nobody:
        return;
    case Opener::AnotherProgram:
        m_otherProgram = new QProcess;
        m_otherProgram->start(onboard, {});
        m_watch.add(m_otherProgram);
        break;
    case Opener::Desk:
        platform::touchKeyboard::start();
        watchDesksKeyboard();
        break;
    }
    QVERIFY2(waitUntil([this] { return keyboardShown(); }),
             qPrintable(m_watch.failure(QStringLiteral("onboard did not show its keyboard"))));
}

void TestTouchKeyboard::watchDesksKeyboard()
{
    for (QProcess* process : QCoreApplication::instance()->findChildren<QProcess*>())
        m_watch.add(process);
}

bool TestTouchKeyboard::keyboardShown() const
{
    return onboardSaysVisible() && keyboardWindows().size() == 1;
}

bool TestTouchKeyboard::keyboardHidden() const
{
    return !onboardSaysVisible() && keyboardWindows().isEmpty();
}

QStringList TestTouchKeyboard::keyboardWindows() const
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                   QStringLiteral("^onboard$")});
    xdotool.waitForFinished(patience);
    return QString::fromLatin1(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TestTouchKeyboard::onboardSaysVisible()
{
    QDBusMessage get = QDBusMessage::createMethodCall(onboardService, onboardPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << onboardInterface << QStringLiteral("Visible");
    const QDBusMessage answer = QDBusConnection::sessionBus().call(get);
    return answer.type() == QDBusMessage::ReplyMessage
        && answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

bool TestTouchKeyboard::keyboardRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(onboardService);
}

void TestTouchKeyboard::closeHidesTheOpenKeyboard_data()
{
    QTest::addColumn<Opener>("opener");

    QTest::newRow("opened by another program") << Opener::AnotherProgram;
    QTest::newRow("opened by the desk") << Opener::Desk;
}

// Closing hides the keyboard that is open, whoever opened it; the keyboard
// goes on running, hidden.
void TestTouchKeyboard::closeHidesTheOpenKeyboard()
{
    QFETCH(Opener, opener);
    open(opener);
    if (QTest::currentTestFailed())
        return;

    platform::touchKeyboard::close();
    QVERIFY2(waitUntil([this] { return keyboardHidden(); }),
             qPrintable(m_watch.failure(QStringLiteral("onboard did not hide its keyboard"))));
    QVERIFY(keyboardRuns());
}

void TestTouchKeyboard::tapShowsTheKeyboard_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<bool>("hiddenBefore");

    QTest::newRow("none running") << Opener::Nobody << false;
    QTest::newRow("shown by another program") << Opener::AnotherProgram << false;
    QTest::newRow("hidden by another program") << Opener::AnotherProgram << true;
    QTest::newRow("shown by the desk") << Opener::Desk << false;
}

// A tap into a text field closes the keyboard and starts it: afterwards one
// keyboard is on the screen, whatever ran before.
void TestTouchKeyboard::tapShowsTheKeyboard()
{
    QFETCH(Opener, opener);
    QFETCH(bool, hiddenBefore);
    open(opener);
    if (QTest::currentTestFailed())
        return;
    if (hiddenBefore) {
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(onboardService, onboardPath, onboardInterface, QStringLiteral("Hide")));
        QVERIFY2(waitUntil([this] { return keyboardHidden(); }),
                 qPrintable(m_watch.failure(QStringLiteral("onboard did not hide its keyboard"))));
    }

    platform::touchKeyboard::close();
    platform::touchKeyboard::start();
    watchDesksKeyboard();
    QVERIFY2(waitUntil([this] { return keyboardShown(); }),
             qPrintable(m_watch.failure(QStringLiteral("onboard did not show its keyboard"))));
}

QTEST_GUILESS_MAIN(TestTouchKeyboard)
#include "tst_touchkeyboard.moc"
