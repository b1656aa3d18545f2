// libFuzzer target for the bitmap loader, which reads whatever file lies in
// the working directory as the logo: no bytes may crash it or do anything the
// sanitizers object to, and what it accepts is a picture that can be drawn.
//
// Qt's reader is not instrumented, so libFuzzer sees none of its paths, and
// random bytes seldom get past its headers. Each input is therefore read
// twice: as it is, and as the pixels of a bitmap whose headers have a real
// shape, with fields drawn from the input's first bytes.

#include "platform/Bitmap.h"

#include <QtEndian>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

[[noreturn]] void fail(const char* what, const QImage& picture)
{
    std::fprintf(stderr, "%s: %d x %d pixels, format %d\n", what, picture.width(), picture.height(),
                 int(picture.format()));
    std::abort();
}

// Each kind of picture the reader returns takes a branch of its own, so that
// an input that decodes to a new kind counts as new.
volatile int kind;

void noteKind(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_Mono: kind = 1; break;
    case QImage::Format_Indexed8: kind = 2; break;
    case QImage::Format_RGB32: kind = 3; break;
    case QImage::Format_ARGB32: kind = 4; break;
    default: kind = 5; break;
    }
}

void check(const QByteArray& file)
{
    const QImage picture = platform::bitmapFromBytes(file);
    if (picture.isNull())
        return;
    noteKind(picture);
    if (picture.width() <= 0 || picture.height() <= 0)
        fail("accepted an empty picture", picture);
    // As a receipt draws it: every pixel through its colour table.
    const QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
    if (drawn.size() != picture.size())
        fail("a drawn picture changed its size", picture);
}

// A file header and an info header of one of the sizes in use, then the rest
// of the input as colour masks, palette and pixels.
QByteArray shapedBitmap(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t fieldBytes = 9;
    if (size < fieldBytes)
        return {};
    static constexpr quint16 depths[] = {1, 4, 8, 16, 24, 32};
    static constexpr quint32 infoSizes[] = {12, 40, 52, 56, 108, 124};
    const quint32 infoSize = infoSizes[data[7] % std::size(infoSizes)];
    const auto rest = QByteArray::fromRawData(reinterpret_cast<const char*>(data + fieldBytes),
                                              qsizetype(size - fieldBytes));
    QByteArray file(14 + qsizetype(infoSize), '\0');
    char* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size() + rest.size()), p + 2);
    qToLittleEndian<quint32>(quint32(file.size() + data[8] * 4), p + 10);   // pixels after a palette
    qToLittleEndian<quint32>(infoSize, p + 14);
    const quint16 depth = depths[data[4] % std::size(depths)];
    if (infoSize == 12) {
        qToLittleEndian<quint16>(qFromLittleEndian<quint16>(data), p + 18);
        qToLittleEndian<quint16>(qFromLittleEndian<quint16>(data + 2), p + 20);
        qToLittleEndian<quint16>(1, p + 22);
        qToLittleEndian<quint16>(depth, p + 24);
    } else {
        qToLittleEndian<qint32>(qFromLittleEndian<qint16>(data), p + 18);
        qToLittleEndian<qint32>(qFromLittleEndian<qint16>(data + 2), p + 22);
        qToLittleEndian<quint16>(1, p + 26);
        qToLittleEndian<quint16>(depth, p + 28);
        qToLittleEndian<quint32>(data[5] % 4, p + 30);   // none, RLE8, RLE4, bit fields
        qToLittleEndian<quint32>(quint32(rest.size()), p + 34);
        qToLittleEndian<quint32>(data[6], p + 46);       // colours used
    }
    return file + rest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt's warnings about bad offsets would flood the output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(shapedBitmap(data, size));
    return 0;
}
