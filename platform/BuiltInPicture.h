// Pictures compiled into the program. The build draws them (assets/) and
// keeps each as its raw pixels: a header of width, height, bytes per line and
// pixel format, then the lines. Showing one needs neither an image decoder
// nor Qt's image plugins.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace platform {

// A picture of a format whose pixels hold their colours (no colour table).
QByteArray encodePicture(const QImage& picture);
// A null picture when the bytes hold none.
QImage decodePicture(const QByteArray& bytes);

// The built-in picture of that name, from :/assets/NAME.pixels.
QImage builtInPicture(const QString& name);
QPixmap builtInPixmap(const QString& name);

} // namespace platform
