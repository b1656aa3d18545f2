#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"
#include "platform/TextList.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

constexpr qsizetype kMaxValueLength = 2047;
const QString kLineBreak = QStringLiteral("\r\n");

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);   // decode() converts lazily
    return !decoder.hasError();
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
}

// The code unit at `pos`: one byte, two for UTF-16.
char16_t codeUnit(const QByteArray& bytes, qsizetype pos, TextEncoding encoding)
{
    const char* p = bytes.constData() + pos;
    if (encoding == TextEncoding::Utf16LE)
        return qFromLittleEndian<quint16>(p);
    if (encoding == TextEncoding::Utf16BE)
        return qFromBigEndian<quint16>(p);
    return uchar(*p);
}

// One line of the file: the bytes [start, end) of its text, its line break
// up to `next`, and its text decoded on its own.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    QString text;
};

// The file as reader and writer see it. A BOM decides the encoding; a file
// without one is UTF-8 when it is valid UTF-8 and not pure ASCII, else
// Windows-1252 (pure ASCII reads alike in both). The lines cover the bytes
// after the BOM up to `textEnd`; an odd last byte of UTF-16 belongs to no
// line.
struct IniText {
    TextEncoding encoding = TextEncoding::Ansi;
    qsizetype bodyStart = 0;
    qsizetype textEnd = 0;
    QList<Line> lines;

    QStringList texts() const
    {
        QStringList texts;
        for (const Line& line : lines)
            texts.append(line.text);
        return texts;
    }
};

// Lines end at CR LF, a lone CR or a lone LF, found per code unit.
IniText parseIni(const QByteArray& bytes)
{
    IniText ini;
    if (TextList::findBom(bytes, ini.encoding))
        ini.bodyStart = TextList::bom(ini.encoding).size();
    else
        ini.encoding = isValidUtf8(bytes) && !isAscii(bytes) ? TextEncoding::Utf8 : TextEncoding::Ansi;
    const qsizetype unit = TextList::unitSize(ini.encoding);
    ini.textEnd = bytes.size() - (bytes.size() - ini.bodyStart) % unit;

    const auto addLine = [&](qsizetype start, qsizetype end, qsizetype next) {
        const QByteArrayView text = QByteArrayView(bytes).sliced(start, end - start);
        ini.lines.append({ start, end, next, TextList::decode(text, ini.encoding) });
    };
    qsizetype start = ini.bodyStart;
    qsizetype pos = start;
    while (pos < ini.textEnd) {
        const char16_t c = codeUnit(bytes, pos, ini.encoding);
        pos += unit;
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype end = pos - unit;
        if (c == u'\r' && pos < ini.textEnd && codeUnit(bytes, pos, ini.encoding) == u'\n')
            pos += unit;
        addLine(start, end, pos);
        start = pos;
    }
    if (start < ini.textEnd)
        addLine(start, ini.textEnd, ini.textEnd);
    return ini;
}

// Windows trims ASCII white space and Ctrl-Z around names and values,
// nothing else.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'\t' && u <= u'\r') || u == u'\x1A' || u == u' ';
}

QString withoutBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

// A name or a value ends at a NUL, as a C string does; the line goes on.
QString upToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// A line as Windows reads it: blank; a section, "[" up to the last "]"; or
// else a key, its name up to the first "=" and its value as stored after it
// (a line without "=" is a key with an empty value).
struct Entry {
    enum Kind { Blank, Section, Key } kind = Blank;
    QString name;
    QString value;
};

Entry entryOf(const QString& line)
{
    const QString trimmed = withoutBlanks(line);
    if (trimmed.isEmpty())
        return {};
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (trimmed.startsWith(QLatin1Char('[')) && close > 0)
        return { Entry::Section, upToNul(withoutBlanks(QStringView(trimmed).sliced(1, close - 1))), QString() };
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return { Entry::Key, upToNul(trimmed), QString() };
    return { Entry::Key, upToNul(withoutBlanks(QStringView(trimmed).first(equals))), trimmed.mid(equals + 1) };
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands in the file: its line, or where a new line for it goes.
// Only the first section of the name counts, and in it the key's first line.
struct KeyPlace {
    qsizetype section = -1;   // index of the section's line; -1 when missing
    qsizetype key = -1;       // index of the key's line; -1 when missing
    qsizetype last = -1;      // index of the section's last non-blank line
};

KeyPlace findKey(const QList<Line>& lines, const QString& section, const QString& key)
{
    KeyPlace place;
    const QString wantedSection = withoutBlanks(section);
    const QString wantedKey = withoutBlanks(key);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Entry entry = entryOf(lines[i].text);
        if (entry.kind == Entry::Section) {
            if (place.section >= 0)
                break;
            if (sameName(entry.name, wantedSection))
                place.section = place.last = i;
            continue;
        }
        if (place.section < 0 || entry.kind == Entry::Blank)
            continue;
        place.last = i;
        if (sameName(entry.name, wantedKey)) {
            place.key = i;
            return place;
        }
    }
    return place;
}

// A value as the reader takes it from what stands after "=": blanks around
// it dropped, up to a NUL, then one pair of quotes around it, double or
// single.
QString unquoted(QStringView stored)
{
    QString value = upToNul(withoutBlanks(stored));
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front();
    return quoted ? value.mid(1, value.size() - 2) : value;
}

QString valueOf(const QString& line)
{
    return unquoted(entryOf(line).value);
}

// The value as it stands in its line, so that the reader gives it back: CR,
// LF and NUL cannot stand inside a line and become blanks, and a value that
// the reader would change (blanks at an end, a pair of quotes around it) is
// put in double quotes.
QString storedValue(QString value)
{
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return unquoted(value) == value ? value : QLatin1Char('"') + value + QLatin1Char('"');
}

// A change of the file: the bytes [from, to) give way to `text`.
struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
};

// New lines after the line `after`; -1 when the file has no lines.
Edit insertion(const IniText& ini, qsizetype after, const QStringList& lines)
{
    const QString text = lines.join(kLineBreak);
    if (after < 0)
        return { ini.textEnd, ini.textEnd, text + kLineBreak };
    const Line& line = ini.lines[after];
    if (line.next > line.end)
        return { line.next, line.next, text + kLineBreak };
    return { line.end, line.end, kLineBreak + text };   // the file keeps ending without a break
}

// The file with the key's line replaced, or a line for it added; every other
// byte stays. The new text is written in the file's encoding (Windows-1252
// for pure ASCII, an empty or a missing file) when the whole file then reads
// back as intended; otherwise, when Windows-1252 cannot hold a character or
// its bytes would make the file read as UTF-8, the whole text is rewritten as
// UTF-8 with BOM.
QByteArray withKey(const QByteArray& old, const QString& section, const QString& key, const QString& value)
{
    const IniText ini = parseIni(old);
    const KeyPlace place = findKey(ini.lines, section, key);
    const QString keyLine = key + QLatin1Char('=') + storedValue(value);

    QStringList intended = ini.texts();
    Edit edit;
    if (place.key >= 0) {
        const Line& line = ini.lines[place.key];
        edit = { line.start, line.end, keyLine };
        intended[place.key] = keyLine;
    } else {
        QStringList added;
        if (place.section < 0)
            added.append(QLatin1Char('[') + section + QLatin1Char(']'));
        added.append(keyLine);
        const qsizetype after = place.section >= 0 ? place.last : ini.lines.size() - 1;
        edit = insertion(ini, after, added);
        intended = intended.mid(0, after + 1) + added + intended.mid(after + 1);
    }

    const QByteArray kept = old.left(edit.from) + TextList::encode(edit.text, ini.encoding) + old.mid(edit.to);
    if (parseIni(kept).texts() == intended)
        return kept;
    const QByteArrayView bytes(old);
    const QString head = TextList::decode(bytes.sliced(ini.bodyStart, edit.from - ini.bodyStart), ini.encoding);
    const QString tail = TextList::decode(bytes.sliced(edit.to), ini.encoding);
    return TextList::fileBytes(head + edit.text + tail, TextEncoding::Utf8);
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = base;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

// Length of a hexadecimal prefix ("$", "x", "0x", any case) at the start, or 0.
qsizetype hexPrefixLength(QStringView text)
{
    if (text.startsWith(QLatin1Char('$')) || text.startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
        return 1;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return 2;
    return 0;
}

} // namespace

std::optional<qint32> parseIniInteger(const QString& text)
{
    QStringView rest(text);
    while (rest.startsWith(QLatin1Char(' ')))
        rest = rest.sliced(1);
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative || rest.startsWith(QLatin1Char('+')))
        rest = rest.sliced(1);
    const qsizetype prefix = hexPrefixLength(rest);
    const int base = prefix > 0 ? 16 : 10;
    rest = rest.sliced(prefix);
    if (rest.isEmpty())
        return std::nullopt;

    // The magnitude may reach 2^31 for the most negative value.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (const QChar c : rest) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return qint32(negative ? -magnitude : magnitude);
}

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    IniText ini;
    try {
        ini = parseIni(readWholeFile(m_path));
    } catch (const DeskError&) {
        return def;   // a missing or unreadable file holds no values
    }
    const KeyPlace place = findKey(ini.lines, section, key);
    if (place.key < 0)
        return def;
    const QString value = valueOf(ini.lines[place.key].text);
    return value.isEmpty() ? def : value.left(kMaxValueLength);
}

qint32 IniFile::readInteger(const QString& section, const QString& key, qint32 def) const
{
    return parseIniInteger(readString(section, key, QString())).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    try {
        // A file that is missing when read is created, unless one was made
        // meanwhile: then that one is read and changed.
        for (;;) {
            const std::optional<QByteArray> old = readFileIfPresent(m_path);
            if (old) {
                writeFileAtomically(m_path, withKey(*old, section, key, value));
                return;
            }
            if (createFileAtomically(m_path, withKey(QByteArray(), section, key, value)))
                return;
        }
    } catch (const WrittenButNotDurable&) {
        return;   // the key's new line is in place
    } catch (const DeskError&) {
        throw DeskError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(m_path));
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, qint32 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace platform
