#pragma once

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <functional>

// Waits on what child processes bring about (a window, a line, a socket)
// that end as soon as one of those children has ended: a child that fails
// at its start fails the test at once, with its own words, instead of after
// the wait's time-out.

// How a child ended: its program, its exit, and what it wrote to its
// standard error when that comes through a pipe (the text stays there for
// later reads).
inline QString endOf(QProcess& process)
{
    const QString name = QFileInfo(process.program()).fileName();
    if (process.error() == QProcess::FailedToStart)
        return name + QStringLiteral(" did not start: ") + process.errorString();
    // After a crash the exit code is the signal's number.
    QString text = process.exitStatus() == QProcess::CrashExit
        ? name + QStringLiteral(" died of signal %1").arg(process.exitCode())
        : name + QStringLiteral(" ended with exit code %1").arg(process.exitCode());
    const QProcess::ProcessChannelMode mode = process.processChannelMode();
    if (mode == QProcess::ForwardedChannels || mode == QProcess::ForwardedErrorChannel)
        return text + QStringLiteral("; its messages are on standard error above");
    const QProcess::ProcessChannel channel = process.readChannel();
    process.setReadChannel(mode == QProcess::MergedChannels ? QProcess::StandardOutput : QProcess::StandardError);
    const QByteArray errors = process.peek(process.bytesAvailable()).trimmed();
    process.setReadChannel(channel);
    return errors.isEmpty() ? text : text + QStringLiteral(":\n") + QString::fromLocal8Bit(errors);
}

// The children that a test's waits depend on. A child is watched from its
// start on: the first one to end is told by ended(), even when it was
// deleted since.
class ChildWatch {
public:
    ChildWatch() = default;
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    // Call after process->start(); a child that already failed counts at once.
    void add(QProcess* process)
    {
        if (m_watched.value(process)) // a deleted one's address may come again
            return;
        m_watched.insert(process, QPointer<QProcess>(process));
        if (process->state() == QProcess::NotRunning) {
            note(*process);
            return;
        }
        QObject::connect(process, &QProcess::finished, &m_context, [this, process] { note(*process); });
        QObject::connect(process, &QProcess::errorOccurred, &m_context, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                note(*process);
        });
    }

    // Forgets every child, as before ending them on purpose.
    void clear()
    {
        for (const QPointer<QProcess>& process : std::as_const(m_watched)) {
            if (process)
                QObject::disconnect(process, nullptr, &m_context, nullptr);
        }
        m_watched.clear();
        m_ended.clear();
    }

    // How the first watched child ended; empty while all run.
    QString ended() const { return m_ended; }

    // Polls the condition, handling events, until it holds (true). False as
    // soon as a watched child has ended, or after timeoutMs.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (!m_ended.isEmpty() || deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // A failure message for a wait that failed: `what` did not happen, and
    // why, when a child ended.
    QString failure(const QString& what) const
    {
        return m_ended.isEmpty() ? what : what + QStringLiteral(", because ") + m_ended;
    }

private:
    void note(QProcess& process)
    {
        if (m_ended.isEmpty())
            m_ended = endOf(process);
    }

    QObject m_context; // ends the connections with the watch
    QHash<const QProcess*, QPointer<QProcess>> m_watched;
    QString m_ended;
};
