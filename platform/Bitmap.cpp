#include "platform/Bitmap.h"

#include "platform/DeskError.h"
#include "platform/FileAccess.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>

namespace platform {

namespace {

template <typename T>
qint64 field(QByteArrayView head, int offset)
{
    return qFromLittleEndian<T>(head.data() + offset);
}

// The file header and the longest info header whose fields are read here.
constexpr int headerBytes = 14 + 40;

// Qt's reader fills in what is missing from a bitmap cut short; such a file
// is broken. Checks, from the file's first bytes and its size, that the pixel
// rows of an uncompressed bitmap are all there (compressed ones are left to
// the reader). The header's fields are taken as 64-bit numbers: a row of a
// 32-bit width at a 16-bit depth stays below 2^47 bytes, and the rows are
// counted by division, so no product can overflow whatever the header holds.
bool pixelRowsComplete(QByteArrayView head, qint64 fileSize)
{
    constexpr int coreHeaderSize = 12;
    constexpr int compressionOffset = 30;
    if (head.size() < 14 + coreHeaderSize)
        return false;
    const qint64 pixelOffset = field<quint32>(head, 10);
    const bool core = field<quint32>(head, 14) == coreHeaderSize;
    if (!core && head.size() < compressionOffset + 4)
        return false;
    const qint64 width = core ? field<quint16>(head, 18) : field<qint32>(head, 18);
    const qint64 height = core ? field<quint16>(head, 20) : field<qint32>(head, 22);
    const qint64 bitsPerPixel = core ? field<quint16>(head, 24) : field<quint16>(head, 28);
    const qint64 compression = core ? 0 : field<quint32>(head, compressionOffset);
    constexpr qint64 uncompressed = 0, bitFields = 3;
    if (compression != uncompressed && compression != bitFields)
        return true;
    const qint64 pixelBytes = fileSize - pixelOffset;
    const qint64 rowBytes = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
    if (pixelBytes < 0)
        return false;
    return rowBytes == 0 || std::abs(height) <= pixelBytes / rowBytes;
}

} // namespace

QImage bitmapFromBytes(const QByteArray& file)
{
    if (!pixelRowsComplete(file, file.size()))
        return {};
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage picture;
    return reader.read(&picture) ? picture : QImage();
}

QImage readBitmapFile(const QString& path)
{
    // A file too large is refused unread; reading no more than the bound
    // also catches one that is no plain file or grows meanwhile.
    if (QFileInfo(path).size() > maxBitmapFileBytes)
        return {};
    try {
        const FileHead head = readFileHead(path, maxBitmapFileBytes);
        return head.complete ? bitmapFromBytes(head.bytes) : QImage();
    } catch (const DeskError&) {
        return {};
    }
}

bool bitmapFileComplete(const QString& path)
{
    try {
        const FileHead head = readFileHead(path, headerBytes);
        return pixelRowsComplete(head.bytes, QFileInfo(path).size());
    } catch (const DeskError&) {
        return false;
    }
}

} // namespace platform
