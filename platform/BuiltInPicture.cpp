/*
 * Turns a picture into four little-endian 32-bit fields followed by its raw pixel lines, and back
 * again. It also loads built-in pictures from Qt resources by name. decodePicture accepts bytes
 * only when the pixel part is exactly bytesPerLine times height, which encodePicture always
 * writes.
 */
#include "platform/BuiltInPicture.h"

#include <QResource>
#include <QtEndian>

#include <array>

namespace platform {

namespace {

// Width, height, bytes per line and QImage::Format, little-endian.
constexpr qsizetype headerSize = 4 * sizeof(qint32);

// The formats whose pixels hold their colours: a colour table is not kept.
bool withoutColourTable(qint32 format)
{
    // The upper bound also rejects a format number, read from the bytes, that Qt does not define.
    return format > QImage::Format_Indexed8 && format < QImage::NImageFormats;
}

} // namespace

QByteArray encodePicture(const QImage& picture)
{
    // Checked in debug builds only.
    Q_ASSERT(withoutColourTable(picture.format()));
    QByteArray bytes(headerSize, Qt::Uninitialized);
    const std::array<qint32, 4> header{picture.width(), picture.height(), qint32(picture.bytesPerLine()),
                                       qint32(picture.format())};
    for (size_t i = 0; i < header.size(); ++i)
        qToLittleEndian(header[i], bytes.data() + i * sizeof(qint32));
    // sizeInBytes is bytesPerLine times height, padding included, so decodePicture's size check
    // holds.
    bytes.append(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    return bytes;
}

QImage decodePicture(const QByteArray& bytes)
{
    if (bytes.size() < headerSize)
        return QImage();
    const auto field = [&](int i) { return qFromLittleEndian<qint32>(bytes.constData() + i * sizeof(qint32)); };
    const qint32 width = field(0), height = field(1), bytesPerLine = field(2), format = field(3);
    // The product is 64-bit so it cannot overflow. For example, width 100 in RGB32 gives 400 bytes
    // per line; with height 50 that needs exactly 20000 bytes after the header.
    if (width <= 0 || height <= 0 || !withoutColourTable(format)
        || bytes.size() - headerSize != qint64(bytesPerLine) * height)
        return QImage();
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData() + headerSize), width, height, bytesPerLine,
                      QImage::Format(format));
    // The view borrows the caller's bytes; the copy owns its pixels.
    return view.copy();
}

QImage builtInPicture(const QString& name)
{
    const QResource resource(QStringLiteral(":/assets/") + name + QStringLiteral(".pixels"));
    // uncompressedData also covers resources stored compressed.
    return decodePicture(resource.uncompressedData());
}

QPixmap builtInPixmap(const QString& name)
{
    return QPixmap::fromImage(builtInPicture(name));
}

} // namespace platform
