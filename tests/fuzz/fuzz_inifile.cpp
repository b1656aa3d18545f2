// libFuzzer target for the settings file. For any file bytes and a few key
// writes, each write must
// - read back: the value, CR, LF and NUL as blanks, cut at 2,047 characters;
// - leave every other key of the file reading as before;
// - change the bytes of one line only (or insert lines), the BOM kept; or,
//   only in a file without BOM that is not UTF-8, rewrite the file as UTF-8
//   with BOM whose text differs from the old text in one line only.

#include "platform/Cp1252.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Names in other case are the same section or key.
const QStringList sections{ "S", "T", "s" };
const QStringList keys{ "K", "A", "k" };
const QString none = QStringLiteral("<none>");
const QByteArray utf8Bom("\xEF\xBB\xBF");

struct Write {
    QString section;
    QString key;
    QString value;
};

[[noreturn]] void fail(const char* what, const QByteArray& before, const Write& write)
{
    std::fprintf(stderr, "%s\nwrite [%s] %s=\"%s\"\nfile before: %s\n", what, qPrintable(write.section),
                 qPrintable(write.key), qPrintable(write.value), before.toHex(' ').constData());
    std::abort();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// What reading gives back after writing `value`.
QString readBack(QString value)
{
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    value.truncate(2047);
    return value.isEmpty() ? none : value;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every section and key pair but the written one, read.
QStringList otherValues(const QString& path, const Write& write)
{
    const platform::IniFile ini(path);
    QStringList values;
    for (const QString& section : { "S", "T" }) {
        for (const QString& key : { "K", "A" }) {
            if (!same(section, write.section) || !same(key, write.key))
                values.append(ini.readString(section, key, none));
        }
    }
    return values;
}

bool isUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

bool hasBom(const QByteArray& bytes)
{
    return bytes.startsWith(utf8Bom) || isUtf16(bytes);
}

bool isUtf8(const QByteArray& bytes, QString& text)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
}

// The file's code units: UTF-16 after a UTF-16 BOM (an odd last byte left
// off), else bytes.
std::u16string codeUnits(const QByteArray& bytes)
{
    std::u16string units;
    if (!isUtf16(bytes)) {
        for (const char byte : bytes)
            units += char16_t(uchar(byte));
        return units;
    }
    const int low = bytes.startsWith("\xFF\xFE") ? 0 : 1;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(uchar(bytes[i + low]) | uchar(bytes[i + 1 - low]) << 8);
    return units;
}

// Whether `after` is `before` with at most a run of units without a line
// break removed, and anything inserted in its place.
bool changesOneLine(const std::u16string& before, const std::u16string& after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return before.substr(prefix, before.size() - prefix - suffix).find_first_of(u"\r\n") == std::u16string::npos;
}

void checkBytes(const QByteArray& before, const QByteArray& after, const Write& write)
{
    QString oldText;
    const bool oldUtf8 = isUtf8(before, oldText) && !isAscii(before);
    if (hasBom(before) && !after.startsWith(before.left(before.startsWith(utf8Bom) ? 3 : 2)))
        fail("the file lost its BOM", before, write);
    if (!hasBom(before) && oldUtf8 && after.startsWith(utf8Bom))
        fail("a UTF-8 file without BOM gained one", before, write);
    const bool oddByteKept = !isUtf16(before) || before.size() % 2 == 0
        || (after.size() % 2 == 1 && after.back() == before.back());
    if (oddByteKept && changesOneLine(codeUnits(before), codeUnits(after)))
        return;

    // The one rewrite: a file without BOM, not UTF-8, becomes UTF-8 with BOM.
    QString newText;
    if (hasBom(before) || oldUtf8 || !after.startsWith(utf8Bom) || !isUtf8(after.mid(3), newText))
        fail("a write changed more than one line", before, write);
    if (!isUtf8(before, oldText))
        oldText = platform::fromCp1252(before);
    if (!changesOneLine(oldText.toStdU16String(), newText.toStdU16String()))
        fail("the rewrite as UTF-8 changed the text of more than one line", before, write);
}

void checkWrite(const QString& path, const Write& write)
{
    const QByteArray before = readFile(path);
    const QStringList othersBefore = otherValues(path, write);
    platform::IniFile(path).writeString(write.section, write.key, write.value);
    const QByteArray after = readFile(path);

    if (platform::IniFile(path).readString(write.section, write.key, none) != readBack(write.value))
        fail("the value does not read back", before, write);
    if (otherValues(path, write) != othersBefore)
        fail("another key changed", before, write);
    checkBytes(before, after, write);
}

QString scratchFolder()
{
    // Every write is flushed to disk: a memory file system keeps that quick.
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir folder(scratchFolder() + QStringLiteral("/fuzz_inifile-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("settings.ini"));

    FuzzedDataProvider input(data, size);
    QList<Write> writes(input.ConsumeIntegralInRange(1, 3));
    for (Write& write : writes) {
        write.section = sections[input.ConsumeIntegralInRange<qsizetype>(0, sections.size() - 1)];
        write.key = keys[input.ConsumeIntegralInRange<qsizetype>(0, keys.size() - 1)];
        write.value = QString::fromStdString(input.ConsumeRandomLengthString(3000));
    }
    const std::string file = input.ConsumeRemainingBytesAsString();
    writeFile(path, QByteArray::fromStdString(file));

    for (const Write& write : writes)
        checkWrite(path, write);
    return 0;
}
