/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions without a GUI.
 * Every byte value must survive a round trip, chosen bytes must map to known characters both ways,
 * and characters with no byte must be written as a question mark. The rows pin the row-0x80
 * punctuation, the five undefined bytes and the Latin-1 upper half separately.
 */
#include "platform/Cp1252.h"

#include <QtTest>

using platform::fromCp1252;
using platform::toCp1252;

class TestCp1252 : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void mapping_data();
    void mapping();
    void unmappableBecomesQuestionMark_data();
    void unmappableBecomesQuestionMark();
};

// All 256 bytes must decode to one QChar each and encode back unchanged, including the five
// undefined bytes, which the mapping rows show pass through as same-valued C1 controls.
void TestCp1252::everyByteRoundTrips()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = fromCp1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toCp1252(text), all);
}

void TestCp1252::mapping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Summe: 12,50") << QStringLiteral("Summe: 12,50");
    QTest::newRow("umlauts") << QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC\xDF") << QStringLiteral("ÄÖÜäöüß");
    QTest::newRow("euro and row 0x80") << QByteArray("\x80\x84\x8A\x8C\x8E\x93\x96\x99\x9F")
                                       << QStringLiteral("€„ŠŒŽ“–™Ÿ");
    QTest::newRow("undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                     << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("latin-1 half") << QByteArray("\xA0\xA7\xFF") << QStringLiteral("\u00A0§ÿ");
}

void TestCp1252::mapping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromCp1252(bytes), text);
    // Each row is checked both ways, so every byte sequence and text pair must map one to one.
    QCOMPARE(toCp1252(text), bytes);
}

void TestCp1252::unmappableBecomesQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin extended") << QStringLiteral("Łódź") << QByteArray("?\xF3" "d?");
    // U+0080 and U+009F are C1 controls whose byte slots hold € and Ÿ in this code page, so they
    // have no byte of their own.
    QTest::newRow("c1 control without byte") << QStringLiteral("\u0080\u009F") << QByteArray("??");
    // The emoji is a surrogate pair, two QChars, yet must yield a single '?'.
    QTest::newRow("outside bmp is one character") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TestCp1252::unmappableBecomesQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1252(text), bytes);
}

QTEST_GUILESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
