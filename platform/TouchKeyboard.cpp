#include "platform/TouchKeyboard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace platform::touchKeyboard {

namespace {

const QString programPath = QStringLiteral("/usr/bin/onboard");

Handler& handler()
{
    static Handler instance;
    return instance;
}

// The keyboard process started last, until it is asked to close.
QPointer<QProcess>& running()
{
    static QPointer<QProcess> process;
    return process;
}

} // namespace

void close()
{
    if (handler()) {
        handler()(Call::Close);
        return;
    }
    if (QProcess* process = running()) {
        running() = nullptr;
        process->terminate();   // deletes itself once it has ended
    }
}

void start()
{
    if (handler()) {
        handler()(Call::Start);
        return;
    }
    if (!QFileInfo::exists(programPath))
        return;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start(programPath, {});
    running() = process;
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace platform::touchKeyboard
