#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

// Raw file access for tests, past the code under test.

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A receipt text far beyond any closing text: 17,000 numbered lines of 64
// characters, 1.1 MB in Windows-1252, each ending in CR LF.
inline QString longTextLine(int index)
{
    return QStringLiteral("Zeile %1: Vielen Dank f\u00FCr Ihren Einkauf im Hofladen am Markt!")
        .arg(index + 1, 5, 10, QLatin1Char('0'));
}

// Writes the long text; with `size` larger than the text, a hole of zeros
// follows up to `size` bytes.
inline void writeLongText(const QString& path, qint64 size = 0)
{
    QByteArray text;
    for (int i = 0; i < 17000; ++i)
        text += longTextLine(i).toLatin1() + "\r\n";
    writeBytes(path, text);
    if (size > text.size())
        QVERIFY(QFile::resize(path, size));
}

// The long text's cases, as the column "fileSize" (0: the text's own size).
inline void addLongTextRows()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::newRow("1.1 MB, 17,000 lines") << qint64(0);
    QTest::newRow("50 MB") << qint64(50) * 1000 * 1000;
}

// What a bound of `lines` lines and `characters` characters keeps of the long
// text: the whole lines that fit, then the start of the next one.
inline QStringList longTextHead(qsizetype lines, qsizetype characters)
{
    QStringList head;
    for (qsizetype left = characters; head.size() < lines && left > 0; left -= head.last().size())
        head << longTextLine(int(head.size())).left(left);
    return head;
}

// The stand-in payment library's call log: one call per line, in call order;
// empty when nothing was logged yet.
inline QStringList readCallLog(const QString& path)
{
    return QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
