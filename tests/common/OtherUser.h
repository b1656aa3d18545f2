#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs code as the user "nobody", as a cashier without root's rights runs the
// desk: root may write any file, so refusals are only seen without it. When
// the tests already run without root, the code runs as the present user.
namespace OtherUser {

inline const passwd* nobody()
{
    return ::getpwnam("nobody");
}

// Whether files can be set up as another user's (the tests run as root).
inline bool available()
{
    return ::geteuid() == 0 && nobody() != nullptr;
}

// Makes `path` a file of the user the code runs as.
inline void giveFile(const QString& path)
{
    if (available())
        (void)::chown(QFile::encodeName(path).constData(), nobody()->pw_uid, nobody()->pw_gid);
}

// Runs `code` in a child process as "nobody" and returns its text.
inline QString run(const std::function<QString()>& code)
{
    if (!available())
        return code();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("(no pipe)");
    const uid_t uid = nobody()->pw_uid;
    const gid_t gid = nobody()->pw_gid;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const QByteArray text = code().toUtf8();
        const bool written = ::write(pipeFds[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("(the other user's process failed: %1)").arg(status);
    return QString::fromUtf8(text);
}

} // namespace OtherUser
