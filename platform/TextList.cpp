#include "platform/TextList.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/FileAccess.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

// UTF-16 code units are taken as they stand; an odd last byte is dropped.
template <typename ReadUnit>
QString decodeUtf16(QByteArrayView bytes, ReadUnit readUnit)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(readUnit(bytes.data() + 2 * i));
    return text;
}

// Every line followed by CR LF.
QString withLineBreaks(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

} // namespace

QString TextList::decode(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: {
        // The BOM is already gone; a second one is text.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    case TextEncoding::Utf16LE:
        return decodeUtf16(bytes, [](const char* p) { return qFromLittleEndian<quint16>(p); });
    case TextEncoding::Utf16BE:
        return decodeUtf16(bytes, [](const char* p) { return qFromBigEndian<quint16>(p); });
    case TextEncoding::Ansi:
        break;
    }
    return fromCp1252(bytes);
}

QByteArray TextList::encode(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const quint16 unit = text.at(i).unicode();
            if (encoding == TextEncoding::Utf16LE)
                qToLittleEndian(unit, bytes.data() + 2 * i);
            else
                qToBigEndian(unit, bytes.data() + 2 * i);
        }
        return bytes;
    }
    case TextEncoding::Ansi:
        break;
    }
    return toCp1252(text);
}

QStringList TextList::splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

bool cutToBound(QStringList& lines, const TextBound& bound)
{
    bool cut = lines.size() > bound.lines;
    if (cut)
        lines.resize(bound.lines);
    qsizetype left = bound.characters;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        if (line.size() <= left) {
            left -= line.size();
            continue;
        }
        if (left > 0 && line.at(left - 1).isHighSurrogate())
            --left;
        line.truncate(left);
        lines.resize(line.isEmpty() ? i : i + 1);
        return true;
    }
    return cut;
}

TextList::Loaded TextList::loadFromFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readFileIfPresent(path);
    if (!bytes)
        return Loaded::Missing;
    *this = fromBytes(*bytes);
    return Loaded::Whole;
}

TextList::Loaded TextList::loadHeadFromFile(const QString& path, const TextBound& bound)
{
    // Every character and a CR LF after every line take at most 3 bytes per
    // UTF-16 unit (UTF-8; UTF-16 takes 2, Windows-1252 1), after a BOM of at
    // most 3 bytes. A text within the bound fits into that head whole.
    constexpr qsizetype maxBomBytes = 3;
    constexpr qsizetype maxBytesPerUnit = 3;
    const std::optional<FileHead> head
        = readFileHeadIfPresent(path, maxBomBytes + maxBytesPerUnit * (bound.characters + 2 * bound.lines));
    if (!head)
        return Loaded::Missing;
    TextList list = fromBytes(head->bytes);
    const bool cut = cutToBound(list.lines, bound);
    *this = std::move(list);
    return cut || !head->complete ? Loaded::Head : Loaded::Whole;
}

void TextList::saveToFile(const QString& path) const
{
    writeFileAtomically(path, toBytes());
}

QString TextList::text() const
{
    return withLineBreaks(lines);
}

QByteArray TextList::toBytes() const
{
    return fileBytes(text(), encoding);
}

QByteArray TextList::fileBytes(const QString& text, TextEncoding encoding)
{
    return bom(encoding) + encode(text, encoding);
}

QByteArray TextList::bom(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return kUtf8Bom;
    case TextEncoding::Utf16LE: return kUtf16LEBom;
    case TextEncoding::Utf16BE: return kUtf16BEBom;
    case TextEncoding::Ansi: break;
    }
    return {};
}

qsizetype TextList::unitSize(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? 2 : 1;
}

bool TextList::findBom(const QByteArray& bytes, TextEncoding& encoding)
{
    for (const TextEncoding e : { TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE }) {
        if (bytes.startsWith(bom(e))) {
            encoding = e;
            return true;
        }
    }
    return false;
}

namespace {

// Zeros hide nothing, not even a BOM: it is looked for in the first bytes
// that are not zero. Gives where the text after it begins, 0 without one.
qsizetype findBomAmongNonZero(const QByteArray& bytes, TextEncoding& encoding)
{
    QByteArray head;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < bytes.size() && head.size() < 3; ++i) {
        if (bytes[i] != '\0') {
            head += bytes[i];
            positions << i;
        }
    }
    if (!TextList::findBom(head, encoding))
        return 0;
    return positions[TextList::bom(encoding).size() - 1] + 1;
}

} // namespace

TextEncoding TextList::encodingOf(const QByteArray& bytes)
{
    TextEncoding encoding = TextEncoding::Ansi;
    findBomAmongNonZero(bytes, encoding);
    return encoding;
}

namespace {

// A text as readers take it: zeros are no characters.
QString withoutZeros(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

// A file without a BOM whose bytes are all zeros: new lines go to it in
// the encoding the caller chooses, as to a new file.
bool showsNothing(const QByteArray& file, qsizetype textStart)
{
    return textStart == 0 && std::all_of(file.begin(), file.end(), [](char c) { return c == '\0'; });
}

// Where the text after the last line break of `body` begins: the offset
// after its last CR or LF code unit, 0 without one.
qsizetype afterLastBreak(QByteArrayView body, TextEncoding encoding)
{
    if (TextList::unitSize(encoding) == 1)
        return std::max(body.lastIndexOf('\n'), body.lastIndexOf('\r')) + 1;
    for (qsizetype at = body.size() - body.size() % 2; at > 0; at -= 2) {
        const char* unit = body.data() + at - 2;
        const quint16 c = encoding == TextEncoding::Utf16LE ? qFromLittleEndian<quint16>(unit) : qFromBigEndian<quint16>(unit);
        if (c == u'\n' || c == u'\r')
            return at;
    }
    return 0;
}

} // namespace

TextEncoding TextList::appendEncoding(const QByteArray& file, TextEncoding forEmpty)
{
    TextEncoding encoding = TextEncoding::Ansi;
    return showsNothing(file, findBomAmongNonZero(file, encoding)) ? forEmpty : encoding;
}

std::optional<QByteArray> TextList::bytesToAppend(const QByteArray& file, const QStringList& lines, TextEncoding forEmpty)
{
    TextEncoding encoding = TextEncoding::Ansi;
    const qsizetype textStart = findBomAmongNonZero(file, encoding);
    if (showsNothing(file, textStart)) {
        const QByteArray bytes = fileBytes(withLineBreaks(lines), forEmpty);
        if (fromBytes(file + bytes).lines != asStored(lines, forEmpty))
            return std::nullopt;
        return bytes;
    }
    // The lines up to the file's last line break stay as they are whatever
    // follows; only its last line and what is added are read anew.
    const QByteArrayView body = QByteArrayView(file).sliced(textStart);
    const QByteArrayView lastLine = body.sliced(afterLastBreak(body, encoding));
    const QString lastText = withoutZeros(decode(lastLine, encoding));
    // A reader pairs the bytes after the BOM into units; a zero byte left
    // over pairs with a zero into a character that readers drop.
    QByteArray bytes(body.size() % unitSize(encoding), '\0');
    if (!lastText.isEmpty())
        bytes += encode(QStringLiteral("\r\n"), encoding);
    bytes += encode(withLineBreaks(lines), encoding);
    // Whatever the file's bytes are, what a reader makes of them with the
    // new ones decides.
    const QString lastTextAfter = withoutZeros(decode(lastLine.toByteArray() + bytes, encoding));
    if (splitLines(lastTextAfter) != splitLines(lastText) + asStored(lines, encoding))
        return std::nullopt;
    return bytes;
}

QString TextList::asStored(const QString& line, TextEncoding encoding)
{
    return decode(encode(line, encoding), encoding);
}

QStringList TextList::asStored(const QStringList& lines, TextEncoding encoding)
{
    QStringList stored;
    for (const QString& line : lines)
        stored << asStored(line, encoding);
    return stored;
}

TextList TextList::fromBytes(const QByteArray& bytes, TextEncoding withoutBom)
{
    TextList list;
    list.encoding = withoutBom;
    const qsizetype textStart = findBomAmongNonZero(bytes, list.encoding);
    list.lines = splitLines(withoutZeros(decode(QByteArrayView(bytes).sliced(textStart), list.encoding)));
    return list;
}

} // namespace platform
