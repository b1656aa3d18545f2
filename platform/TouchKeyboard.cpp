#include "platform/TouchKeyboard.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace platform::touchKeyboard {

namespace {

const QString programPath = QStringLiteral("/usr/bin/onboard");

// onboard's interface on the session bus: one keyboard per session, whoever
// started it, with the methods Show and Hide.
const QString service = QStringLiteral("org.onboard.Onboard");
const QString objectPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString interfaceName = QStringLiteral("org.onboard.Onboard.Keyboard");

Handler& handler()
{
    static Handler instance;
    return instance;
}

// The keyboard process the desk started last.
QPointer<QProcess>& started()
{
    static QPointer<QProcess> process;
    return process;
}

bool startedRuns()
{
    return started() && started()->state() != QProcess::NotRunning;
}

bool keyboardOnBus()
{
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(service);
}

// Sends the request to the keyboard and goes on at once; the answer, or the
// error when no keyboard runs, is dropped. The request never starts one.
void request(const QString& method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interfaceName, method);
    message.setAutoStartService(false);
    QDBusConnection::sessionBus().send(message);
}

void run()
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start(programPath, {});
    started() = process;
}

} // namespace

void close()
{
    if (handler()) {
        handler()(Call::Close);
        return;
    }
    request(QStringLiteral("Hide"));
}

void start()
{
    if (handler()) {
        handler()(Call::Start);
        return;
    }
    if (!QFileInfo::exists(programPath))
        return;
    if (keyboardOnBus())
        request(QStringLiteral("Show"));
    else if (!startedRuns()) // one that is still coming up shows itself
        run();
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace platform::touchKeyboard
