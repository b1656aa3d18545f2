#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray activationWord = QByteArrayLiteral("activate\n");

} // namespace

SingleInstance::SingleInstance(const QString& instanceName, QObject* parent)
    : QObject(parent)
{
    // The user's runtime folder, which only the user may enter; without one
    // the shared temporary folder.
    const QString ownFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_private = !ownFolder.isEmpty();
    const QString folder = m_private ? ownFolder : QDir::tempPath();
    m_socketPath = folder + QLatin1Char('/') + instanceName + QStringLiteral(".socket");
    const QByteArray lockPath = QFile::encodeName(folder + QLatin1Char('/') + instanceName + QStringLiteral(".lock"));

    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        m_first = (errno != EWOULDBLOCK);
    }
    if (m_first)
        listen();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // In the shared temporary folder the socket is the user's alone; the
    // runtime folder already keeps others out (and setting the permissions
    // costs the start a detour through a temporary folder).
    if (!m_private)
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath); // a socket left by a killed instance
    if (!m_server->listen(m_socketPath))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(activationWord))
                    emit activationReceived();
            });
        }
    });
}

void SingleInstance::sendActivation() const
{
    // The first instance may still be starting up: try for a short while.
    QDeadlineTimer deadline(800);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(200)) {
            socket.write(activationWord);
            socket.waitForBytesWritten(200);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(50);
    }
}

} // namespace platform
