// The desk as a whole, driven as a cashier drives it: the real program on a
// private X server (Xvfb, no window manager unless a test starts openbox or
// GNOME's mutter on a display of its own), against the stand-in payment
// library, clicked and typed with xdotool. Windows are found by their titles,
// the message window (which has none) by its size. A wait on the desk or on a
// tool's window ends at once when a process that the test started and that
// should still run has ended; the test's output then tells that process's end.
#include "ChildWatch.h"
#include "TestFiles.h"
#include "XServer.h"

#include "desk/EntryLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

#include <csignal>
#include <locale.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString mainTitle = QStringLiteral("Diridavuzeru Ruve 2.62");
const QString entryTitle = QStringLiteral("Akzeptanzstelle : Teststelle");
const QString questionTitle = QStringLiteral("Informationen");
const QString germanLocale = QStringLiteral("de_DE.UTF-8");

const QSize screenSize(1280, 1024);
const QSize mainClientSize(414, 636);
const QSize messageSize(520, 195);

// The screen under mutter, GNOME's window manager; without a panel its work
// area is the whole screen.
const QSize gnomeScreen(1920, 1080);
// The entry window's client size in the desktop layout and its title bar's
// height in both, from its design.
const QSize entryClientSize(678, 486);
const int entryTitleHeight = 41;
const int tabletEntryTitleHeight = 50;

// The main window's buttons for the daily report and the settings, and the
// close buttons of those two windows (at the left of a panel docked at the
// bottom, 110 and 86 high, inside 3 px margins), from their designs.
const QPoint reportButton(mainClientSize.width() / 2, 41 + 3 + 89 + 3 + 3 + 151 + 3 + 3 + 151 / 2);
const QPoint settingsButton(3 + 2 * (133 + 4) + 133 / 2, 41 + 408 + 3 + 145 / 2);
const QString reportTitle = QStringLiteral("Diridavuzeru Tagesbericht");
const QSize reportClientSize(418, 553);
const QPoint reportCloseFromBottomLeft(3 + 194 / 2, 110 / 2);
const QString settingsTitle = QStringLiteral("Rizuzuruz Einstellungen");
const int settingsOuterWidth = 734;
const QPoint settingsCloseFromBottomLeft(3 + 346 / 2, 86 / 2);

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

// Mutter as the X11 window manager of "GNOME on Xorg", or as the Wayland
// compositor of a GNOME session, which runs X11 programs through XWayland.
enum class Mutter { OnXorg, WithXWayland };

// Where a window stands, frame included, and where the test wants it.
struct Place {
    QRect outer, wanted;
};

// A place given from the bottom-left corner of a window's inside, as a place
// in that inside.
QPoint aboveBottomLeft(const QRect& inside, const QPoint& offset)
{
    return {offset.x(), inside.height() - offset.y()};
}

// A rectangle of the given size centred in `area` (halves cut towards zero).
QRect centredIn(const QSize& area, const QSize& size)
{
    return {QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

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
    void placesUnderMutter_data();
    void placesUnderMutter();
    void dialogsUnderMutter();
    void waylandSessionWithAnXDisplay();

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
    QString mutterMissing(Mutter kind) const;
    QString useMutter(Mutter kind);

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
    std::optional<QMargins> frameOf(qulonglong window) const;
    Place placeOf(qulonglong window, const std::function<QRect(const QMargins& frame)>& wanted) const;
    void loginAndBack(QProcess* desk, qulonglong main, bool tablet, const QRect& mainPlace);
    qulonglong openFromMain(QProcess* desk, qulonglong main, const QPoint& button, const QString& title);
    void clickToClose(QProcess* desk, qulonglong window, const QPoint& place);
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
    QString m_xauthority;                 // its key, where it asks for one (XWayland)
    QProcessEnvironment m_session;        // what a desktop session gives the programs it starts
    std::unique_ptr<XServer> m_xserver;   // the plain one, without a window manager
    std::unique_ptr<XServer> m_wmServer;  // one test's own, under openbox or mutter
    std::unique_ptr<QTemporaryDir> m_wmRuntime; // mutter's XDG_RUNTIME_DIR
    qint64 m_mutterGroup = 0;             // the process group of mutter and its helpers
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
    if (m_mutterGroup != 0)
        ::kill(-pid_t(m_mutterGroup), SIGKILL); // the bus and XWayland too
    m_mutterGroup = 0;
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
    m_wmRuntime.reset();
    m_display = m_xserver->display();
    m_xauthority.clear();
    m_session = QProcessEnvironment();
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
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SESSION_MANAGER", "XAUTHORITY", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    if (!m_xauthority.isEmpty())
        env.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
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

// Why the test cannot run mutter of the kind given; empty when it can.
QString TestWholeProgram::mutterMissing(Mutter kind) const
{
    QStringList programs = {QStringLiteral("mutter"), QStringLiteral("dbus-run-session"), QStringLiteral("xprop")};
    if (kind == Mutter::WithXWayland)
        programs << QStringLiteral("Xwayland");
    QStringList missing;
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("needs mutter, dbus and xwayland (scripts/install-deps installs them); missing: ")
        + missing.join(QStringLiteral(", "));
}

// Moves the running test to a display of its own under mutter (cleanup()
// moves back); an error text when that fails. As an X11 window manager mutter
// runs on an Xvfb of the test's; as a headless Wayland compositor it brings
// its own X server, XWayland, on a display number that it picks itself. Once
// it manages the screen, mutter runs the command after its options with the
// environment it gives every program of its session: the command writes that
// down and waits for the test to end (mutter ends with it, also when the test
// dies). The desk is then started as that session would start it.
QString TestWholeProgram::useMutter(Mutter kind)
{
    QProcessEnvironment env = toolEnvironment();
    QStringList mode;
    if (kind == Mutter::OnXorg) {
        m_wmServer = std::make_unique<XServer>(gnomeScreen, patience);
        if (m_wmServer->display().isEmpty())
            return m_wmServer->error();
        m_watch.add(m_wmServer->process());
        env.insert(QStringLiteral("DISPLAY"), m_wmServer->display());
        mode = {QStringLiteral("--x11"), QStringLiteral("--replace"), QStringLiteral("--sm-disable")};
    } else {
        env.remove(QStringLiteral("DISPLAY"));
        mode = {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                QStringLiteral("%1x%2").arg(gnomeScreen.width()).arg(gnomeScreen.height())};
    }
    m_wmRuntime = std::make_unique<QTemporaryDir>();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_wmRuntime->path());
    const QString sessionFile = m_runtime->filePath(QStringLiteral("mutter-session"));
    const QString writeSession =
        QStringLiteral("env > \"$1.part\" && mv \"$1.part\" \"$1\" && exec tail -f /dev/null --pid=\"$2\"");

    auto* mutter = new QProcess;
    mutter->setProcessEnvironment(env);
    mutter->setChildProcessModifier([] {
        ::setpgid(0, 0); // one group, ended as one by cleanup()
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    mutter->start(QStringLiteral("dbus-run-session"),
                  QStringList{QStringLiteral("--"), QStringLiteral("mutter")} + mode
                      + QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), writeSession,
                                    QStringLiteral("sh"), sessionFile,
                                    QString::number(QCoreApplication::applicationPid())});
    m_processes << mutter;
    m_watch.add(mutter);
    m_mutterGroup = mutter->processId();
    if (!waitUntil([&] { return QFile::exists(sessionFile); }))
        return m_watch.failure(QStringLiteral("mutter did not start its session"));

    QFile file(sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QProcessEnvironment session;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype at = line.indexOf('=');
        if (at > 0)
            session.insert(QString::fromLocal8Bit(line.left(at)), QString::fromLocal8Bit(line.mid(at + 1)));
    }
    m_display = session.value(QStringLiteral("DISPLAY"));
    m_xauthority = session.value(QStringLiteral("XAUTHORITY"));
    if (m_display.isEmpty())
        return QStringLiteral("mutter named no X display");
    if (kind == Mutter::OnXorg) {
        m_session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    } else {
        m_session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        // The compositor's socket, wherever the desk's XDG_RUNTIME_DIR is.
        m_session.insert(QStringLiteral("WAYLAND_DISPLAY"),
                         m_wmRuntime->filePath(session.value(QStringLiteral("WAYLAND_DISPLAY"))));
    }
    return {};
}

// Started as a desktop session's launcher starts it, where the test runs one
// (m_session): the desk then chooses its window system itself.
QProcess* TestWholeProgram::startDesk(Ends ends)
{
    QProcessEnvironment env = toolEnvironment();
    if (m_session.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(m_session);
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

// The window's inside, in the screen's coordinates. (xdotool's geometry
// adds the inside's offset in the frame once more where a window manager
// frames the window.)
QRect TestWholeProgram::geometry(qulonglong window) const
{
    static const QRegularExpression value(
        QStringLiteral("^\\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s*(-?\\d+)$"),
        QRegularExpression::MultilineOption);
    QHash<QString, int> values;
    const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
    for (const QRegularExpressionMatch& m : value.globalMatch(info))
        values.insert(m.captured(1), m.captured(2).toInt());
    return {values.value(QStringLiteral("Absolute upper-left X")), values.value(QStringLiteral("Absolute upper-left Y")),
            values.value(QStringLiteral("Width")), values.value(QStringLiteral("Height"))};
}

// The frame around the window once the window manager has taken it on (it
// then sets WM_STATE): the _NET_FRAME_EXTENTS it tells, none for a window it
// does not decorate; nothing before.
std::optional<QMargins> TestWholeProgram::frameOf(qulonglong window) const
{
    const QString props = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id(window), QStringLiteral("-notype"),
                                                        QStringLiteral("WM_STATE"), QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!props.contains(QLatin1String("window state: Normal")))
        return std::nullopt;
    static const QRegularExpression extents(QStringLiteral("_NET_FRAME_EXTENTS = (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = extents.match(props);
    if (!m.hasMatch())
        return QMargins();
    // left, right, top, bottom
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// Where the window stands with its frame once the window manager has taken
// it on and it has come to rest where `wanted` (given its frame) says, through
// several looks in a row; else, after the patience, where it was last seen.
Place TestWholeProgram::placeOf(qulonglong window, const std::function<QRect(const QMargins& frame)>& wanted) const
{
    Place place;
    int stillLooks = 0;
    waitUntil([&] {
        const std::optional<QMargins> frame = frameOf(window);
        if (!frame)
            return false;
        place = {geometry(window).marginsAdded(*frame), wanted(*frame)};
        stillLooks = place.outer == place.wanted ? stillLooks + 1 : 0;
        return stillLooks == 3;
    });
    return place;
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

// A click at a place in the window's inside.
void TestWholeProgram::click(qulonglong window, const QPoint& place) const
{
    const QPoint at = geometry(window).topLeft() + place;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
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

void TestWholeProgram::placesUnderMutter_data()
{
    QTest::addColumn<Mutter>("mutter");
    QTest::addColumn<bool>("tablet");

    QTest::newRow("desktop layout, GNOME on Xorg") << Mutter::OnXorg << false;
    QTest::newRow("tablet layout, GNOME on Xorg") << Mutter::OnXorg << true;
    QTest::newRow("desktop layout, GNOME on Wayland") << Mutter::WithXWayland << false;
    QTest::newRow("tablet layout, GNOME on Wayland") << Mutter::WithXWayland << true;
}

// Under GNOME's window manager, which draws a title bar above every window
// it decorates and tells its size only once the window is shown, the places
// are those of the whole window with its frame: the main window centred in
// the work area at its first showing (the tablet layout's size is the outer
// one), the desktop entry window centred on the screen at every login, the
// tablet entry window filling the work area. Hidden by the entry window at
// each login and shown again, the main window comes back to its place.
void TestWholeProgram::placesUnderMutter()
{
    QFETCH(Mutter, mutter);
    QFETCH(bool, tablet);
    if (const QString missing = mutterMissing(mutter); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString noMutter = useMutter(mutter);
    QVERIFY2(noMutter.isEmpty(), qPrintable(noMutter));
    if (tablet)
        writeSettings("[DiridAvuzeru]\r\nAufloesungModus=1\r\n");

    QProcess* desk = startDesk();
    const qulonglong main = waitForWindow(desk, mainTitle);
    QVERIFY2(main, "the main window did not appear");
    // Tablet layout: half the work area's width, 8 x 6 + 4 x 151 high (the
    // two large buttons and their margins), a quarter of the width from the
    // left, centred from top to bottom.
    const QRect tabletMain = centredIn(gnomeScreen, QSize(gnomeScreen.width() / 2, 8 * 6 + 4 * 151));
    const Place first = placeOf(main, [&](const QMargins& frame) {
        return tablet ? tabletMain : centredIn(gnomeScreen, mainClientSize.grownBy(frame));
    });
    if (mutter == Mutter::OnXorg)
        screenshot(QStringLiteral("erste-anzeige.png"));
    QCOMPARE(first.outer, first.wanted);

    for (int login = 1; login <= 3; ++login) {
        loginAndBack(desk, main, tablet, first.outer);
        if (QTest::currentTestFailed()) {
            qInfo("at login %d", login);
            return;
        }
    }
}

// A login through the main window, the entry window's place, a click on its
// cancel button, which closes the empty entry, and the main window's place
// once it is shown again.
void TestWholeProgram::loginAndBack(QProcess* desk, qulonglong main, bool tablet, const QRect& mainPlace)
{
    click(main, anmeldenButton);
    const qulonglong entry = waitForWindow(desk, entryTitle);
    QVERIFY2(entry, "the entry window did not appear after Anmelden");
    const Place entryPlace = placeOf(entry, [&](const QMargins& frame) {
        return tablet ? QRect(QPoint(0, 0), gnomeScreen) : centredIn(gnomeScreen, entryClientSize.grownBy(frame));
    });
    QCOMPARE(entryPlace.outer, entryPlace.wanted);

    const QRect inside = geometry(entry);
    const EntryLayout layout = layoutEntryWindow(inside.size(), tablet ? tabletEntryTitleHeight : entryTitleHeight,
                                                 FontSize::designPixels(27), [](const FontSize&) { return 0; });
    clickToClose(desk, entry, layout.pnlLinks.topLeft() + layout.btnAbbrechen.center());
    QVERIFY2(waitForWindow(desk, mainTitle) == main, "the main window did not come back");
    const Place back = placeOf(main, [&](const QMargins&) { return mainPlace; });
    QCOMPARE(back.outer, back.wanted);
}

// The daily-report window, centred on the screen whenever it is shown, and
// the settings dialog, 734 wide with its frame and centred on the work area
// whenever it is shown, each opened twice under mutter: the second showing
// stands where the first did.
void TestWholeProgram::dialogsUnderMutter()
{
    if (const QString missing = mutterMissing(Mutter::OnXorg); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString noMutter = useMutter(Mutter::OnXorg);
    QVERIFY2(noMutter.isEmpty(), qPrintable(noMutter));
    QProcess* desk = startDesk();
    const qulonglong main = waitForWindow(desk, mainTitle);
    QVERIFY2(main, "the main window did not appear");

    for (int showing = 1; showing <= 2; ++showing) {
        const qulonglong report = openFromMain(desk, main, reportButton, reportTitle);
        QVERIFY2(report, "the daily-report window did not appear");
        const Place place = placeOf(report, [](const QMargins& frame) {
            return centredIn(gnomeScreen, reportClientSize.grownBy(frame));
        });
        QCOMPARE(place.outer, place.wanted);
        clickToClose(desk, report, aboveBottomLeft(geometry(report), reportCloseFromBottomLeft));
    }

    QRect firstShowing;
    for (int showing = 1; showing <= 2; ++showing) {
        const qulonglong settings = openFromMain(desk, main, settingsButton, settingsTitle);
        QVERIFY2(settings, "the settings dialog did not appear");
        const Place place = placeOf(settings, [&](const QMargins& frame) {
            if (showing > 1)
                return firstShowing;
            const int outerHeight = geometry(settings).height() + frame.top() + frame.bottom();
            return centredIn(gnomeScreen, QSize(settingsOuterWidth, outerHeight));
        });
        QCOMPARE(place.outer, place.wanted);
        firstShowing = place.outer;
        clickToClose(desk, settings, aboveBottomLeft(geometry(settings), settingsCloseFromBottomLeft));
    }
}

// Clicks a button of the main window once it has come to rest; the window
// with the title that the click opens, or 0.
qulonglong TestWholeProgram::openFromMain(QProcess* desk, qulonglong main, const QPoint& button, const QString& title)
{
    if (!waitUntilPlaced(main))
        return 0;
    click(main, button);
    return waitForWindow(desk, title);
}

// Clicks a button that closes the window, and waits until the window is gone.
void TestWholeProgram::clickToClose(QProcess* desk, qulonglong window, const QPoint& place)
{
    click(window, place);
    QVERIFY2(waitUntil([&] { return !visibleWindowsOf(desk).contains(window); }), "the window did not close");
}

// A desk started in a Wayland session that has an X display (XWayland) runs
// on that display: here Xvfb, with WAYLAND_DISPLAY naming no compositor. It
// asks Qt for X11 straight away: Qt does not try a Wayland plugin first.
void TestWholeProgram::waylandSessionWithAnXDisplay()
{
    m_session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_session.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    QProcess* desk = startDesk();
    QVERIFY2(waitForMainWindow(desk), "the main window did not appear on the X display");
    desk->waitForReadyRead(0);
    const QString errors = QString::fromLocal8Bit(desk->readAllStandardError());
    QVERIFY2(!errors.contains(QLatin1String("wayland"), Qt::CaseInsensitive), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"
