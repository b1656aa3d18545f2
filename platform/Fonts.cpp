#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace platform {

void registerDesignFonts()
{
    static const QStringList files = {
        QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
        QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"),
    };
    for (const QString& file : files) {
        if (QFile::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
}

} // namespace platform

#include <QFontMetricsF>
#include <QImage>

namespace platform {

QFont fontWithCellHeight(QFont font, int cellPixels)
{
    if (cellPixels <= 0)
        return font;
    const QImage device(1, 1, QImage::Format_ARGB32); // 96 dpi
    font.setPixelSize(cellPixels);
    const qreal cell = QFontMetricsF(font, &device).height();
    if (cell > 0)
        font.setPixelSize(qMax(1, qRound(cellPixels * cellPixels / cell)));
    return font;
}

} // namespace platform
