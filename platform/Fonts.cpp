#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace platform {

void registerDesignFonts()
{
    // Only the regular face: Wine's bold Tahoma draws hardly bolder than the
    // regular one, while the bold that Qt derives from the regular face reads
    // as bold.
    const QString regular = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(regular))
        QFontDatabase::addApplicationFont(regular);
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
