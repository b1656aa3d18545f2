#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// Windows-1252, the ANSI code page of the Windows machines the desk shares
// files with.

// Every character that the code page cannot hold becomes one "?".
QByteArray toCp1252(const QString& text);

// Every byte has a character; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081, U+008D, U+008F, U+0090 and
// U+009D, as on Windows, so that they survive a round trip.
QString fromCp1252(QByteArrayView bytes);

} // namespace platform
