/*
 * Derives a NetBIOS-style computer name from the host name.
 */
#include "platform/ComputerName.h"

#include <unistd.h>

namespace platform {

QString netbiosComputerName()
{
    char buffer[256] = {};
    // One byte is held back so the name stays terminated even if gethostname truncates it.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return QStringLiteral("PC");
    QString name = QString::fromLocal8Bit(buffer);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name = name.toUpper().left(15);
    return name.isEmpty() ? QStringLiteral("PC") : name;
}

} // namespace platform
