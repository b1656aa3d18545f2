#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray activationWord = QByteArrayLiteral("activate\n");

// The address of the socket file at `path`; none when the path is too long
// for one.
std::optional<sockaddr_un> socketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), name.size());
    return address;
}

const sockaddr* asSockaddr(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

// One connection to the instance socket, read as its bytes come, until the
// sender ends it or the instance goes. Each activation word in it is an
// activation message.
class Connection : public QObject {
public:
    Connection(int fd, SingleInstance* instance)
        : QObject(instance)
        , m_fd(fd)
    {
        auto* readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(readable, &QSocketNotifier::activated, this, [this, instance] { read(instance); });
    }

    ~Connection() override { ::close(m_fd); }

private:
    void read(SingleInstance* instance)
    {
        char bytes[64];
        const ssize_t count = ::read(m_fd, bytes, sizeof bytes);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count <= 0) {
            deleteLater();   // ended, or broken
            return;
        }
        m_received.append(bytes, count);
        for (qsizetype at; (at = m_received.indexOf(activationWord)) >= 0;) {
            m_received.remove(0, at + activationWord.size());
            emit instance->activationReceived();
        }
    }

    int m_fd;
    QByteArray m_received;
};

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
    if (m_socketFd >= 0) {
        ::close(m_socketFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    ::unlink(address->sun_path);   // a socket left by a killed instance
    // In the shared temporary folder the socket is the user's alone; the
    // runtime folder already keeps others out.
    const mode_t mask = m_private ? 0 : ::umask(S_IRWXG | S_IRWXO);
    const bool bound = ::bind(fd, asSockaddr(*address), sizeof(*address)) == 0;
    if (!m_private)
        ::umask(mask);
    if (!bound || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return;
    }
    m_socketFd = fd;
    auto* incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections()
{
    for (int fd; (fd = ::accept4(m_socketFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        new Connection(fd, this);
}

void SingleInstance::sendActivation() const
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address)
        return;
    // The first instance may still be starting up: try for a short while.
    QDeadlineTimer deadline(800);
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        const bool connected = ::connect(fd, asSockaddr(*address), sizeof(*address)) == 0;
        if (connected)
            ::send(fd, activationWord.constData(), activationWord.size(), MSG_NOSIGNAL);
        ::close(fd);
        if (connected)
            return;
        QThread::msleep(50);
    }
}

} // namespace platform
