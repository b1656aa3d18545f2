#pragma once

#include "ChildWatch.h"

#include <QProcess>
#include <QSize>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

// A private X server for a test: Xvfb on the first free display, which it
// picks itself (other X servers may run on the machine). It ends with this
// object, or with the test binary should that die.
class XServer {
public:
    XServer(const QSize& screen, int timeoutMs)
    {
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -displayfd: the server writes its display number to our standard
        // output once it accepts connections.
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        ChildWatch watch;
        watch.add(&m_process);
        if (watch.waitUntil([this] { return m_process.canReadLine(); }, timeoutMs))
            m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine().trimmed());
        else
            m_error = watch.failure(QStringLiteral("Xvfb announced no display within %1 ms").arg(timeoutMs));
    }

    ~XServer()
    {
        m_process.terminate(); // lets it remove its lock and socket
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not come up; error() then says why.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

    // For a ChildWatch of the tests that use the server.
    QProcess* process() { return &m_process; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};
