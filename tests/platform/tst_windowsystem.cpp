// The window system the desk asks Qt for, from the four variables that name
// one: the user's choice, an X display, a Wayland display, the session type.
#include "platform/WindowSystem.h"

#include <QProcessEnvironment>
#include <QtTest>

// Each row fills the four variables, leaving out the null ones, and checks what
// platform::platformToAskFor answers. The rows show one order: a non-empty QT_QPA_PLATFORM wins
// outright. Otherwise a non-empty DISPLAY gives "xcb", even in a Wayland session. Otherwise the
// answer is empty and Qt chooses.
class TestWindowSystem : public QObject {
    Q_OBJECT

private slots:
    void platformAskedFor_data()
    {
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("asked"); // empty: Qt chooses

        // A null QString leaves the variable out of the environment, while "" sets it to an empty
        // value. The rows with "" show that an empty DISPLAY or QT_QPA_PLATFORM counts as not set.
        const QString unset; // a null value leaves the variable out
        QTest::newRow("X11 session") << unset << ":0" << unset << "x11" << "xcb";
        QTest::newRow("X display alone") << unset << ":1" << unset << unset << "xcb";
        QTest::newRow("Wayland session with XWayland") << unset << ":0" << "wayland-0" << "wayland" << "xcb";
        QTest::newRow("Wayland display beside an X display, no session type")
            << unset << ":0" << "wayland-0" << unset << "xcb";
        // With no X display, a Wayland display alone is not asked for by name. The empty answer
        // leaves the choice to Qt.
        QTest::newRow("Wayland session without XWayland") << unset << unset << "wayland-0" << "wayland" << QString();
        QTest::newRow("empty DISPLAY names no X display") << unset << "" << "wayland-0" << "wayland" << QString();
        QTest::newRow("no display at all") << unset << unset << unset << "tty" << QString();
        QTest::newRow("the user's wayland beside an X display") << "wayland" << ":0" << "wayland-0" << "wayland"
                                                                << "wayland";
        QTest::newRow("the user's xcb in a session without XWayland") << "xcb" << unset << "wayland-0" << "wayland"
                                                                      << "xcb";
        QTest::newRow("the user's offscreen") << "offscreen" << ":0" << unset << "x11" << "offscreen";
        QTest::newRow("an empty QT_QPA_PLATFORM counts as unset") << "" << ":0" << "wayland-0" << "wayland" << "xcb";
    }

    void platformAskedFor()
    {
        QFETCH(QString, qtPlatform);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, asked);

        // The environment starts empty rather than copying the process environment, so the
        // runner's own DISPLAY or WAYLAND_DISPLAY cannot reach the rows.
        QProcessEnvironment environment;
        const std::pair<const char*, QString> variables[] = {
            {"QT_QPA_PLATFORM", qtPlatform},
            {"DISPLAY", display},
            {"WAYLAND_DISPLAY", waylandDisplay},
            {"XDG_SESSION_TYPE", sessionType},
        };
        for (const auto& [name, value] : variables) {
            // isNull, not isEmpty, so that "" is inserted as an empty value while QString() leaves
            // the variable out.
            if (!value.isNull())
                environment.insert(QString::fromLatin1(name), value);
        }
        // Only the environment passed in is consulted here; the test process's real variables are
        // never read.
        QCOMPARE(platform::platformToAskFor(environment), asked);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
