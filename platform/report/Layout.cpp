#include "platform/report/Layout.h"

#include "platform/DeskError.h"
#include "platform/SystemLocale.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>

namespace platform::report {

namespace {

template <typename T>
const T& findItem(const std::vector<Item>& items, const QString& name)
{
    for (const Item& item : items) {
        const T* found = std::get_if<T>(&item);
        if (found && found->name == name)
            return *found;
    }
    throw DeskError(QStringLiteral("Das Berichtselement %1 fehlt.").arg(name));
}

template <typename T>
T& findItem(std::vector<Item>& items, const QString& name)
{
    return const_cast<T&>(findItem<T>(std::as_const(items), name));
}

template <typename T>
qint64 field(const QByteArray& file, int offset)
{
    return qFromLittleEndian<T>(file.constData() + offset);
}

// Qt's reader fills in what is missing from a bitmap cut short; such a file
// is broken. Checks that the pixel rows of an uncompressed bitmap are all
// there (compressed ones are left to the reader).
bool pixelRowsComplete(const QByteArray& file)
{
    constexpr int coreHeaderSize = 12;
    constexpr int compressionOffset = 30;
    if (file.size() < 14 + coreHeaderSize)
        return false;
    const qint64 pixelOffset = field<quint32>(file, 10);
    const bool core = field<quint32>(file, 14) == coreHeaderSize;
    if (!core && file.size() < compressionOffset + 4)
        return false;
    const qint64 width = core ? field<quint16>(file, 18) : field<qint32>(file, 18);
    const qint64 height = core ? field<quint16>(file, 20) : field<qint32>(file, 22);
    const qint64 bitsPerPixel = core ? field<quint16>(file, 24) : field<quint16>(file, 28);
    const qint64 compression = core ? 0 : field<quint32>(file, compressionOffset);
    constexpr qint64 uncompressed = 0, bitFields = 3;
    if (compression != uncompressed && compression != bitFields)
        return true;
    const qint64 rowBytes = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
    return file.size() >= pixelOffset + rowBytes * std::abs(height);
}

} // namespace

Label& Layout::label(const QString& name) { return findItem<Label>(items, name); }
Memo& Layout::memo(const QString& name) { return findItem<Memo>(items, name); }
Image& Layout::image(const QString& name) { return findItem<Image>(items, name); }
DateTimeField& Layout::dateTimeField(const QString& name) { return findItem<DateTimeField>(items, name); }
const Label& Layout::label(const QString& name) const { return findItem<Label>(items, name); }
const Memo& Layout::memo(const QString& name) const { return findItem<Memo>(items, name); }
const Image& Layout::image(const QString& name) const { return findItem<Image>(items, name); }
const DateTimeField& Layout::dateTimeField(const QString& name) const
{
    return findItem<DateTimeField>(items, name);
}

bool Image::loadFromBmp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (!pixelRowsComplete(content))
        return false;
    // The bitmap reader is chosen by hand: a file of another format is no
    // bitmap, whatever Qt could make of it.
    QBuffer buffer;
    buffer.setData(content);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage loaded;
    if (!reader.read(&loaded))
        return false;
    picture = loaded;
    return true;
}

QString momentText(const QDateTime& moment, const SystemLocale& locale)
{
    const QString date = locale.formatShortDate(moment.date());
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.formatLongTime(moment.time());
}

} // namespace platform::report
