// The desk as a whole, driven as a cashier drives it: the real program on a
// private X server (Xvfb, no window manager unless a test starts openbox on an
// X server of its own), against the stand-in payment library, clicked and
// typed with xdotool. Windows are found by their titles, the message window
// (which has none) by its size. A wait on the desk or on a tool's window ends
// at once when a process that the test started and that should still run has
// ended; the test's output then tells that process's end.
#include "ChildWatch.h"
#include "TestFiles.h"
#include "XServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <csignal>
#include <locale.h>
#include <sys/prctl.h>

namespace {

const QString mainTitle = QStringLiteral("Diridavuzeru Ruve 2.62");
const QString entryTitle = QStringLiteral("Akzeptanzstelle : Teststelle");
const QString questionTitle = QStringLiteral("Informationen");
const QString germanLocale = QStringLiteral("de_DE.UTF-8");

const QSize screenSize(1280, 1024);
const QSize mainClientSize(414, 636);
const QSize messageSize(520, 195);

// How long the desk and the X server may take for any one step (ms). Generous,
// because the tests run beside others on a loaded machine; every wait polls.
const int patience = 30000;

// Places in the main window's client area, from its design: a 41 px title
// panel, then the 408 px base panel holding the 89 px logo and the 151 px
// "Anmelden" button, each with 3 px margins; below it the bottom row, whose
// first button (the close button) sits at left 3, top 3, 133 x 145.
const QPoint anmeldenButton(mainClientSize.width() / 2, 41 + 3 + 89 + 3 + 3 + 151 / 2);
const QPoint closeButton(3 + 133 / 2, 41 + 408 + 3 + 145 / 2);

// The stand-in library: an acceptance point "Teststelle" outside the test
// environment, whose first payment succeeds with transaction number 4711.
const char* const libraryConfig =
    "initialize.0 = 99200001\n"
    "info.istausgabe. = NEIN\n"
    "info.user.NName = Teststelle\n"
    "info.test.NName =\n"
    "info.waehrung.egal = EUR\n"
    "info.member.TID = 100200\n"
    "info.transaction.beguenstigter.Nname = Muster-Projekt\n"
    "info.transaction.beguenstigter.betrag = 0.50\n"
    "info.transaction.TransactionId = T-%n\n"
    "pay2.results = 4711\n";

// The host name up to its first ".", upper-cased, at most 15 characters.
QString computerName()
{
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper().left(15);
}

bool localeInstalled(const QString& name)
{
    locale_t loc = newlocale(LC_ALL_MASK, name.toLatin1().constData(), static_cast<locale_t>(nullptr));
    if (!loc)
        return false;
    freelocale(loc);
    return true;
}

// Whether the process still runs. QProcess learns of a start and of an end in
// the event loop, and a test whose every wait held at its first look has run
// none (a loaded machine makes that likely), so the state is brought up to
// date first.
bool stillRunning(QProcess* process)
{
    process->waitForFinished(0);
    return process->state() == QProcess::Running;
}

// xdotool matches titles with POSIX extended regular expressions.
QString exactly(const QString& title)
{
    QString pattern = QStringLiteral("^");
    for (const QChar c : title) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

QString id(qulonglong window)
{
    return QString::number(window);
}

// Whether a process runs until the test ends it, or ends by itself.
enum class Ends { WithTheTest, ByItself };

} // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paymentAtAnAcceptancePoint();
    void secondStartActivatesTheRunningDesk();
    void closeButtonEndsTheDesk_data();
    void closeButtonEndsTheDesk();
    void secondStartRestoresAMinimisedWindow_data();
    void secondStartRestoresAMinimisedWindow();

private:
    // Processes, each ended with the test (or with this binary, should it die).
    // The waits depend on those that run until the test ends them.
    QProcess* start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                    Ends ends = Ends::WithTheTest);
    QProcess* startDesk(Ends ends = Ends::WithTheTest);
    // Polls the condition until it holds, the patience runs out, or a process
    // that the test depends on has ended.
    bool waitUntil(const std::function<bool()>& condition) const { return m_watch.waitUntil(condition, patience); }
    QProcessEnvironment toolEnvironment() const;
    QString useWindowManager();

    // Runs an X tool to its end; its standard output, or a null string when
    // it failed or found nothing.
    QString tool(const QString& program, const QStringList& arguments) const;
    QString xdotool(const QStringList& arguments) const { return tool(QStringLiteral("xdotool"), arguments); }

    QList<qulonglong> visibleWindows(const QStringList& criteria) const;
    QList<qulonglong> visibleWindowsOf(const QProcess* process) const;
    qulonglong waitForWindow(const QProcess* process, const QString& title) const;
    qulonglong waitForMainWindow(const QProcess* process) const;
    qulonglong waitForMessageWindow(const QProcess* process) const;
    bool waitUntilPlaced(qulonglong window) const;
    QRect geometry(qulonglong window) const;
    qulonglong focusWindow() const;
    QList<qulonglong> stackingTopFirst() const;
    bool isAbove(qulonglong upper, qulonglong lower) const;
    void click(qulonglong window, const QPoint& place) const;
    void screenshot(const QString& name) const;

    QString workPath(const QString& relative) const { return m_work->filePath(relative); }
    QString dayFilePath(const QString& date) const;
    QStringList calls() const;
    void writeSettings(const QByteArray& content) const;

    QString m_display;                    // the X server the test uses
    std::unique_ptr<XServer> m_xserver;   // the plain one, without a window manager
    std::unique_ptr<XServer> m_wmServer;  // one test's own, under openbox
    std::unique_ptr<QTemporaryDir> m_work;    // the desk's working folder
    std::unique_ptr<QTemporaryDir> m_runtime; // its XDG_RUNTIME_DIR
    QList<QProcess*> m_processes;
    ChildWatch m_watch;
};

void TestWholeProgram::initTestCase()
{
    QStringList missing;
    for (const char* program : {"Xvfb", "xdotool", "xwininfo", "xev", "xmessage", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    }
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs Xvfb, xdotool, x11-utils and imagemagick (scripts/install-deps "
                                        "installs them); missing: ") + missing.join(QStringLiteral(", "))));
    if (!localeInstalled(germanLocale))
        QSKIP("needs the de_DE.UTF-8 locale (scripts/install-deps generates it)");

    m_xserver = std::make_unique<XServer>(screenSize, patience);
    m_display = m_xserver->display();
    QVERIFY2(!m_display.isEmpty(), qPrintable(m_xserver->error()));
    qInfo("X server on display %s", qPrintable(m_display));
}

void TestWholeProgram::cleanupTestCase()
{
    m_xserver.reset();
}

void TestWholeProgram::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(m_runtime->isValid());
    m_watch.add(m_xserver->process());
    QFile config(workPath(QStringLiteral("sim.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(libraryConfig);
}

void TestWholeProgram::cleanup()
{
    const bool failed = QTest::currentTestFailed();
    m_watch.clear();
    for (QProcess* p : std::as_const(m_processes)) {
        const bool endedByItself = p->state() == QProcess::NotRunning;
        if (failed && endedByItself)
            qInfo("%s", qPrintable(endOf(*p)));
        p->kill();
        p->waitForFinished(5000);
        const QByteArray errors = p->readAllStandardError();
        if (failed && !endedByItself && !errors.isEmpty())
            qInfo("%s wrote:\n%s", qPrintable(p->program()), errors.constData());
        delete p;
    }
    m_processes.clear();
    m_wmServer.reset();
    m_display = m_xserver->display();
    if (failed) {
        m_work->setAutoRemove(false);
        qInfo("the desk's working folder is kept: %s", qPrintable(m_work->path()));
    }
    m_work.reset();
    m_runtime.reset();
}

QProcess* TestWholeProgram::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                                  Ends ends)
{
    auto* p = new QProcess;
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    if (m_work)
        p->setWorkingDirectory(m_work->path());
    p->start(program, arguments);
    m_processes << p;
    if (ends == Ends::WithTheTest)
        m_watch.add(p);
    return p;
}

QProcessEnvironment TestWholeProgram::toolEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("QT_")))
            env.remove(name); // the tests' offscreen platform and any scaling
    }
    for (const char* name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "XAUTHORITY", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    return env;
}

// Moves the running test to an X server of its own under the window manager
// openbox (cleanup() moves back); an error text when that fails.
//
// Openbox claims the screen (_NET_SUPPORTING_WM_CHECK on the root window) at
// the very start, then reads its configuration, theme and fonts, takes over
// the windows already there, and only then runs its event loop. A window
// mapped in between may never be managed: openbox reads the map request off
// the connection into a queue of its own, which its event loop looks at only
// when a further event arrives, so the window stays unmapped. The desk maps
// its main window before it reads the font configuration, so on a busy
// machine it can get there first. Hence the test waits for openbox's start-up
// command, which runs just before the event loop and leaves a file behind.
QString TestWholeProgram::useWindowManager()
{
    m_wmServer = std::make_unique<XServer>(screenSize, patience);
    if (m_wmServer->display().isEmpty())
        return m_wmServer->error();
    m_display = m_wmServer->display();
    m_watch.add(m_wmServer->process());
    QProcessEnvironment env = toolEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_runtime->path()); // its log
    const QString ready = m_runtime->filePath(QStringLiteral("openbox-ready"));
    QString quoted = ready; // for openbox's shell-like parsing of the command
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    start(QStringLiteral("openbox"),
          {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(quoted)}, env);
    if (!waitUntil([&] { return QFile::exists(ready); }))
        return m_watch.failure(QStringLiteral("openbox did not finish its start"));
    return {};
}

QProcess* TestWholeProgram::startDesk(Ends ends)
{
    QProcessEnvironment env = toolEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    env.insert(QStringLiteral("LANG"), germanLocale);
    env.insert(QStringLiteral("LC_ALL"), germanLocale);
    env.insert(QStringLiteral("RIZUZURUZ_SIM"), workPath(QStringLiteral("sim.conf")));
    env.insert(QStringLiteral("RIZUZURUZ_SIM_LOG"), workPath(QStringLiteral("calls.log")));
    return start(QStringLiteral(DESK_BIN_DIR "/diridavuzeru_plus"), {}, env, ends);
}

QString TestWholeProgram::tool(const QString& program, const QStringList& arguments) const
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(program, arguments);
    if (!p.waitForFinished(patience)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s %s did not end", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QList<qulonglong> TestWholeProgram::visibleWindows(const QStringList& criteria) const
{
    QList<qulonglong> windows;
    const QString found = xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria);
    for (const QString& line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << line.trimmed().toULongLong();
    return windows;
}

QList<qulonglong> TestWholeProgram::visibleWindowsOf(const QProcess* process) const
{
    return visibleWindows({QStringLiteral("--pid"), QString::number(process->processId())});
}

// The one visible window of the process with exactly this title, or 0.
qulonglong TestWholeProgram::waitForWindow(const QProcess* process, const QString& title) const
{
    QList<qulonglong> windows;
    waitUntil([&] {
        windows = visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(process->processId()),
                                  QStringLiteral("--name"), exactly(title)});
        return !windows.isEmpty();
    });
    if (windows.size() > 1)
        qWarning("%d visible windows are called %s", int(windows.size()), qPrintable(title));
    return windows.size() == 1 ? windows.first() : 0;
}

// The main window at its first showing: centred on the screen (without a
// window manager the work area is the whole screen), at its design size. Only
// there may it be clicked: a click while it still moves would miss.
qulonglong TestWholeProgram::waitForMainWindow(const QProcess* process) const
{
    const qulonglong main = waitForWindow(process, mainTitle);
    if (!main)
        return 0;
    const QRect centred(QPoint((screenSize.width() - mainClientSize.width()) / 2,
                               (screenSize.height() - mainClientSize.height()) / 2),
                        mainClientSize);
    QRect place;
    if (!waitUntil([&] { return (place = geometry(main)) == centred; })) {
        qWarning("the main window is at %d,%d %dx%d", place.x(), place.y(), place.width(), place.height());
        return 0;
    }
    return main;
}

// The message window has no title: it is the process's visible window of its size.
qulonglong TestWholeProgram::waitForMessageWindow(const QProcess* process) const
{
    qulonglong message = 0;
    waitUntil([&] {
        for (qulonglong w : visibleWindowsOf(process)) {
            if (geometry(w).size() == messageSize)
                message = w;
        }
        return message != 0;
    });
    return message;
}

// A window that the window manager has framed and placed: it stands still
// through several looks in a row.
bool TestWholeProgram::waitUntilPlaced(qulonglong window) const
{
    QRect last;
    int stillLooks = 0;
    return waitUntil([&] {
        const QRect now = geometry(window);
        stillLooks = now == last ? stillLooks + 1 : 0;
        last = now;
        return stillLooks == 5;
    });
}

QRect TestWholeProgram::geometry(qulonglong window) const
{
    QHash<QString, int> values;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id(window)});
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
            values.value(QStringLiteral("HEIGHT"))};
}

qulonglong TestWholeProgram::focusWindow() const
{
    return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}).trimmed().toULongLong();
}

// The children of the root window, the topmost first, as xwininfo lists them.
QList<qulonglong> TestWholeProgram::stackingTopFirst() const
{
    QList<qulonglong> windows;
    static const QRegularExpression child(QStringLiteral("^\\s+0x([0-9a-fA-F]+) "), QRegularExpression::MultilineOption);
    const QString tree = tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QRegularExpressionMatch& m : child.globalMatch(tree))
        windows << m.captured(1).toULongLong(nullptr, 16);
    return windows;
}

bool TestWholeProgram::isAbove(qulonglong upper, qulonglong lower) const
{
    const QList<qulonglong> order = stackingTopFirst();
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) < order.indexOf(lower);
}

void TestWholeProgram::click(qulonglong window, const QPoint& place) const
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id(window), QString::number(place.x()),
             QString::number(place.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void TestWholeProgram::screenshot(const QString& name) const
{
    const QString file = workPath(name);
    tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    qInfo("screenshot: %s", qPrintable(file));
}

QString TestWholeProgram::dayFilePath(const QString& date) const
{
    return workPath(computerName() + QStringLiteral("/transaktionen/Transaktion vom ") + date + QStringLiteral(".txt"));
}

QStringList TestWholeProgram::calls() const
{
    return readCallLog(workPath(QStringLiteral("calls.log")));
}

void TestWholeProgram::writeSettings(const QByteArray& content) const
{
    QVERIFY(QDir(m_work->path()).mkpath(computerName()));
    QFile ini(workPath(computerName() + QStringLiteral("/diridavuzeru.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(content);
}

// Login, an amount typed on the keyboard, the thank-you message, the day file
// and every question the library was asked, in order.
void TestWholeProgram::paymentAtAnAcceptancePoint()
{
    QProcess* desk = startDesk();
    const qulonglong main = waitForMainWindow(desk);
    QVERIFY2(main, "the main window did not appear in its place");

    click(main, anmeldenButton);
    const qulonglong entry = waitForWindow(desk, entryTitle);
    QVERIFY2(entry, "the entry window did not appear after Anmelden");
    QVERIFY2(waitUntil([&] { return visibleWindows({QStringLiteral("--name"), QStringLiteral("^Diridavuzeru")}).isEmpty(); }),
             "the main window stays visible beside the entry window");
    QVERIFY2(waitUntil([&] { return focusWindow() == entry; }), "the entry window did not take the keyboard");

    const QDateTime beforePayment = QDateTime::currentDateTime();
    xdotool({QStringLiteral("type"), QStringLiteral("12.5")}); // "." arrives as ","
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const qulonglong message = waitForMessageWindow(desk);
    QVERIFY2(message, "no message window after the payment");
    const QDateTime messageShown = QDateTime::currentDateTime();
    screenshot(QStringLiteral("danke.png"));

    const QStringList login = {
        QStringLiteral("SetTabletmode(0)"),
        QStringLiteral("initialize(\"0\")"),
        QStringLiteral("getinfo(\"istausgabe\", \"\")"),
        QStringLiteral("getinfo(\"user\", \"NName\")"),
        QStringLiteral("getinfo(\"waehrung\", \"egal\")"),
    };
    const QString currency = QStringLiteral("getinfo(\"waehrung\", \"egal\")");
    const QStringList typing(4, currency); // the sum line asks at each of 1, 2, "," and 5
    const QStringList payment = {
        QStringLiteral("pay2(\"0\", \"12,5\", \"\")"),
        QStringLiteral("getinfo(\"transaction\", \"beguenstigter.Nname\")"),
        QStringLiteral("getinfo(\"transaction\", \"beguenstigter.betrag\")"),
        currency,
        QStringLiteral("getinfo(\"member\", \"TID\")"),
        QStringLiteral("getinfo(\"transaction\", \"TransactionId\")"),
        QStringLiteral("getinfo(\"2monitore\", \"\")"), // the message window: which monitor
    };
    // While the thank-you message is open the desk waits in it: everything up
    // to here is asked, the day file is written, nothing after it is asked yet.
    QCOMPARE(calls(), login + typing + payment);

    const QStringList dayFiles = QDir(workPath(computerName() + QStringLiteral("/transaktionen")))
                                     .entryList(QDir::Files);
    QCOMPARE(dayFiles.size(), 1);
    QFile dayFile(workPath(computerName() + QStringLiteral("/transaktionen/") + dayFiles.first()));
    QVERIFY(dayFile.open(QIODevice::ReadOnly));
    const QByteArray content = dayFile.readAll();
    static const QRegularExpression line(
        QStringLiteral("^T-4711;100200;12,5;(\\d\\d-\\d\\d-\\d{4});(\\d\\d:\\d\\d:\\d\\d);EUR;\r\n$"));
    const QRegularExpressionMatch fields = line.match(QString::fromLatin1(content));
    QVERIFY2(fields.hasMatch(), content.constData());
    QCOMPARE(dayFile.fileName(), dayFilePath(fields.captured(1)));
    const QDateTime recorded(QDate::fromString(fields.captured(1), QStringLiteral("dd-MM-yyyy")),
                             QTime::fromString(fields.captured(2), QStringLiteral("HH:mm:ss")));
    QVERIFY2(recorded.isValid(), content.constData());
    QVERIFY2(recorded.secsTo(beforePayment) <= 0 && recorded.secsTo(messageShown) >= 0,
             qPrintable(QStringLiteral("recorded %1, paid between %2 and %3")
                            .arg(recorded.toString(Qt::ISODate), beforePayment.toString(Qt::ISODate),
                                 messageShown.toString(Qt::ISODate))));

    QVERIFY2(waitUntil([&] { return focusWindow() == message; }), "the message window did not take the keyboard");
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitUntil([&] { return !visibleWindowsOf(desk).contains(message); }), "Return did not close the message");

    const QStringList receipt = {
        // kept for the reprint button, asked again
        QStringLiteral("getinfo(\"member\", \"TID\")"),
        // the receipt layout is filled although none is printed (BonTyp 0)
        currency,
        QStringLiteral("getinfo(\"user\", \"NName\")"),
        QStringLiteral("getinfo(\"user\", \"NName\")"),
        QStringLiteral("getinfo(\"user\", \"Strasse\")"),
        QStringLiteral("getinfo(\"user\", \"Strasse\")"),
        QStringLiteral("getinfo(\"user\", \"PLZ\")"),
        QStringLiteral("getinfo(\"user\", \"Ort\")"),
        QStringLiteral("getinfo(\"user\", \"PLZ\")"),
        QStringLiteral("getinfo(\"user\", \"Ort\")"),
        QStringLiteral("getinfo(\"user\", \"TELEFON\")"),
        QStringLiteral("getinfo(\"user\", \"TELEFON\")"),
        QStringLiteral("getinfo(\"user\", \"TID\")"),
        QStringLiteral("getinfo(\"user\", \"TID\")"),
        currency, // the emptied entry's sum line
    };
    const QStringList expected = login + typing + payment + receipt;
    waitUntil([&] { return calls().size() >= expected.size(); });
    QCOMPARE(calls(), expected);
    QVERIFY2(visibleWindowsOf(desk) == QList<qulonglong>{entry}, "after the payment only the entry window is open");
    QVERIFY2(stillRunning(desk), "the desk ended");
}

// A second start while the desk runs ends at once, shows nothing, and the
// running desk's main window comes to the front with the keyboard focus.
// Without a window manager nothing can be minimised, so the main window is
// covered by another program's window that holds the focus; the activation
// must raise the main window above it and take the focus from it.
void TestWholeProgram::secondStartActivatesTheRunningDesk()
{
    QProcess* first = startDesk();
    const qulonglong main = waitForMainWindow(first);
    QVERIFY2(main, "the main window did not appear in its place");

    // Map events of every top-level window, to see whether the second start shows anything.
    QProcess* mapWatch = start(QStringLiteral("xev"),
                               {QStringLiteral("-root"), QStringLiteral("-event"), QStringLiteral("substructure")},
                               toolEnvironment());
    QByteArray watched;
    auto watchedSoFar = [&] {
        watched += mapWatch->readAllStandardOutput();
        return QString::fromLocal8Bit(watched);
    };

    const QString coverTitle = QStringLiteral("Deckfenster-%1").arg(QCoreApplication::applicationPid());
    const QRect mainPlace = geometry(main);
    start(QStringLiteral("xmessage"),
          {QStringLiteral("-title"), coverTitle, QStringLiteral("-geometry"),
           QStringLiteral("%1x%2+%3+%4").arg(mainPlace.width() + 100).arg(mainPlace.height() + 100)
               .arg(mainPlace.x() - 50).arg(mainPlace.y() - 50),
           QStringLiteral("ein anderes Programm")},
          toolEnvironment());
    qulonglong cover = 0;
    QVERIFY2(waitUntil([&] {
                 cover = visibleWindows({QStringLiteral("--name"), exactly(coverTitle)}).value(0);
                 return cover != 0;
             }),
             "the covering window did not appear");
    xdotool({QStringLiteral("windowraise"), id(cover)});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id(cover)});
    QVERIFY2(waitUntil([&] { return focusWindow() == cover && isAbove(cover, main); }),
             "the covering window is not in front with the focus");

    // Markers around the second start in the event stream: the cover takes a
    // width it never had, and the watcher reports that change.
    auto mark = [&](int width) {
        xdotool({QStringLiteral("windowsize"), id(cover), QString::number(width), QString::number(mainPlace.height() + 100)});
        const QRegularExpression seen(
            QStringLiteral(R"(ConfigureNotify event.*\n\s*event 0x[0-9a-f]+, window 0x%1, \(-?\d+,-?\d+\), width %2,)")
                .arg(cover, 0, 16)
                .arg(width));
        return waitUntil([&] { return seen.match(watchedSoFar()).hasMatch(); });
    };
    QVERIFY2(mark(mainPlace.width() + 101), "the event watcher sees nothing");
    const qsizetype before = watchedSoFar().size();

    QProcess* second = startDesk(Ends::ByItself);
    QVERIFY2(second->waitForFinished(patience), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QVERIFY2(mark(mainPlace.width() + 102), "the event watcher sees nothing");
    const QString duringSecondStart = watchedSoFar().mid(before);
    QVERIFY2(!duringSecondStart.contains(QLatin1String("MapNotify")),
             qPrintable(QStringLiteral("the second start showed a window:\n") + duringSecondStart));
    QCOMPARE(visibleWindows({QStringLiteral("--name"), exactly(mainTitle)}), QList<qulonglong>{main});

    QVERIFY2(waitUntil([&] { return isAbove(main, cover); }), "the main window did not come to the front");
    QVERIFY2(waitUntil([&] { return focusWindow() == main; }),
             qPrintable(QStringLiteral("the main window did not take the focus; it is at window %1").arg(focusWindow())));
    QVERIFY2(stillRunning(first), "the running desk ended");
    QCOMPARE(calls(), QStringList{QStringLiteral("SetTabletmode(0)")}); // the second start never reached the library
}

void TestWholeProgram::closeButtonEndsTheDesk_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("asks");

    QTest::newRow("without the exit question") << QByteArray("[DiridAvuzeru]\r\nTagestransaktionenDialog=0\r\n") << false;
    QTest::newRow("exit question answered Nein") << QByteArray() << true;
}

void TestWholeProgram::closeButtonEndsTheDesk()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, asks);
    if (!settings.isEmpty())
        writeSettings(settings);

    QProcess* desk = startDesk();
    const qulonglong main = waitForMainWindow(desk);
    QVERIFY2(main, "the main window did not appear in its place");
    click(main, closeButton);

    if (asks) {
        const qulonglong question = waitForWindow(desk, questionTitle);
        QVERIFY2(question, "no exit question");
        QVERIFY2(waitUntil([&] { return focusWindow() == question; }), "the exit question did not take the keyboard");
        xdotool({QStringLiteral("key"), QStringLiteral("n")}); // "&Nein"
    }

    QVERIFY2(desk->waitForFinished(patience), "the desk did not end");
    QCOMPARE(desk->exitStatus(), QProcess::NormalExit);
    QCOMPARE(desk->exitCode(), 0);
    QCOMPARE(calls(), QStringList{QStringLiteral("SetTabletmode(0)")}); // no login on the way out
}

void TestWholeProgram::secondStartRestoresAMinimisedWindow_data()
{
    QTest::addColumn<bool>("anmelden");

    QTest::newRow("main window") << false;
    QTest::newRow("entry window, the main window hidden") << true;
}

// Under a window manager the cashier can minimise the desk's window. A second
// start restores it, whichever of the desk's windows it is, and gives it the
// keyboard focus.
void TestWholeProgram::secondStartRestoresAMinimisedWindow()
{
    QFETCH(bool, anmelden);
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("needs the window manager openbox (scripts/install-deps installs it)");
    const QString noWindowManager = useWindowManager();
    QVERIFY2(noWindowManager.isEmpty(), qPrintable(noWindowManager));

    QProcess* desk = startDesk();
    qulonglong window = waitForWindow(desk, mainTitle);
    QVERIFY2(window, "the main window did not appear");
    QVERIFY2(waitUntilPlaced(window), "the main window did not come to rest");
    if (anmelden) {
        click(window, anmeldenButton);
        window = waitForWindow(desk, entryTitle);
        QVERIFY2(window, "the entry window did not appear after Anmelden");
    }
    QVERIFY2(waitUntil([&] { return focusWindow() == window && visibleWindowsOf(desk) == QList<qulonglong>{window}; }),
             "the window is not the desk's only one with the focus");
    screenshot(QStringLiteral("gerahmt.png"));

    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id(window)});
    QVERIFY2(waitUntil([&] { return visibleWindowsOf(desk).isEmpty(); }), "the window manager did not minimise the window");

    QProcess* second = startDesk(Ends::ByItself);
    QVERIFY2(second->waitForFinished(patience), "the second start did not end");
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(waitUntil([&] { return visibleWindowsOf(desk) == QList<qulonglong>{window}; }),
             "the second start did not restore the minimised window");
    QVERIFY2(waitUntil([&] { return focusWindow() == window; }), "the restored window did not take the focus");
    screenshot(QStringLiteral("wiederhergestellt.png"));
}

QTEST_GUILESS_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"
