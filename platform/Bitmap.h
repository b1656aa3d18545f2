#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The largest bitmap file the desk reads as its logo. A receipt logo prints
// 61 x 13 mm, some 490 x 105 dots on a 203 dpi print head (230 x 50 pixels
// are recommended); 16 MiB still hold a 24-bit bitmap of 2,300 x 2,300
// pixels, far beyond any logo, while a stray huge file is refused before it
// is read whole and decoded for every receipt. (An upload, read once and
// scaled down, is not bound by it.)
inline constexpr qsizetype maxBitmapFileBytes = 16 * 1024 * 1024;

// The picture of a Windows bitmap file's bytes; a null picture when they are
// no complete bitmap. Only the bitmap reader is used: a file of another
// format is no bitmap, whatever Qt could make of it.
QImage bitmapFromBytes(const QByteArray& file);

// The picture of a Windows bitmap file; a null picture when the file is
// missing, unreadable, larger than maxBitmapFileBytes or no complete bitmap.
QImage readBitmapFile(const QString& path);

// Whether the pixel rows of the bitmap file at `path` are all there, as
// bitmapFromBytes checks them, told by its header and its size alone: the
// check for a file of any size that is read straight from disk. False when
// the file is missing or cannot be read.
bool bitmapFileComplete(const QString& path);

} // namespace platform
