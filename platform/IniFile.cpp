#include "platform/IniFile.h"

#include "platform/Cp1252.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"
#include "platform/TextList.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace platform {

namespace {

constexpr qsizetype kMaxValueLength = 2047;

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);   // decode() converts lazily
    return !decoder.hasError();
}

TextList fromIniBytes(const QByteArray& bytes)
{
    return TextList::fromBytes(bytes, isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Ansi);
}

bool fitsCp1252(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (fromCp1252(toCp1252(line)) != line)
            return false;
    }
    return true;
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';'));
}

// The name of a "[section]" line, if the line is one.
std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands in the file: its line, or where a new line for it goes.
struct KeyPlace {
    qsizetype section = -1;   // index of the section's line; -1 when missing
    qsizetype key = -1;       // index of the key's line; -1 when missing
    qsizetype insertAt = -1;  // after the section's last non-blank line
};

KeyPlace findKey(const QStringList& lines, const QString& section, const QString& key)
{
    KeyPlace place;
    const QString wantedKey = key.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (place.section >= 0)
                break;
            if (sameName(*name, section.trimmed())) {
                place.section = i;
                place.insertAt = i + 1;
            }
            continue;
        }
        if (place.section < 0)
            continue;
        const QString trimmed = lines[i].trimmed();
        if (!trimmed.isEmpty())
            place.insertAt = i + 1;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (!isComment(trimmed) && equals > 0 && sameName(trimmed.left(equals).trimmed(), wantedKey)) {
            place.key = i;
            return place;
        }
    }
    return place;
}

QString valueOf(const QString& line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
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
    TextList file;
    try {
        file = fromIniBytes(readWholeFile(m_path));
    } catch (const DeskError&) {
        return def;   // a missing or unreadable file holds no values
    }
    const KeyPlace place = findKey(file.lines, section, key);
    if (place.key < 0)
        return def;
    const QString value = valueOf(file.lines[place.key]);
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
        TextList file;
        if (QFileInfo::exists(m_path))
            file = fromIniBytes(readWholeFile(m_path));
        const QString line = key + QLatin1Char('=') + value;
        const KeyPlace place = findKey(file.lines, section, key);
        if (place.key >= 0) {
            file.lines[place.key] = line;
        } else if (place.section >= 0) {
            file.lines.insert(place.insertAt, line);
        } else {
            file.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            file.lines.append(line);
        }
        file.encoding = fitsCp1252(file.lines) ? TextEncoding::Ansi : TextEncoding::Utf8;
        file.saveToFile(m_path);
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
