#pragma once

#include <QObject>
#include <QString>

namespace platform {

// One running instance per user session. A lock file held with flock (the
// kernel drops it when the process ends, so a killed instance never blocks
// the next start) decides who is first; the first instance listens on a local
// socket, and a second start sends it the activation message there.
// Both live in the user's runtime folder and are named by the instance name.
// The socket is a plain Unix socket: Qt's network module would cost every
// start about a millisecond of loading.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& instanceName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process runs as the first instance. A lock that cannot be
    // created at all counts as first instance (then without protection).
    bool isFirst() const { return m_first; }

    // Second start: hands the activation message to the running instance.
    // Gives up quietly when no instance answers within a short time.
    void sendActivation() const;

signals:
    void activationReceived();

private:
    void listen();
    void acceptConnections();
    QString m_socketPath;
    int m_lockFd = -1;
    int m_socketFd = -1;   // listening, in the first instance
    bool m_first = true;
    bool m_private = false;   // in the user's runtime folder
};

} // namespace platform
