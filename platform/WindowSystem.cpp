#include "platform/WindowSystem.h"

#include <QProcessEnvironment>

namespace platform {

QString platformToAskFor(const QProcessEnvironment& environment)
{
    // Qt takes an empty value for none, and so does the desk.
    const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!chosen.isEmpty())
        return chosen;
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return QStringLiteral("xcb");
    return {};
}

void askForPlatform()
{
    const QString platform = platformToAskFor(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
}

} // namespace platform
