// Built-in pictures kept as raw pixels: what is encoded decodes to the same
// picture, and bytes that hold no picture give none.
#include "platform/BuiltInPicture.h"

#include <QPainter>
#include <QtTest>

using namespace platform;

namespace {

// An antialiased, semi-transparent ellipse gives pixels of varied colour and partial alpha; after
// conversion to Grayscale8 each 7-byte line is padded to 8 bytes in memory, so the round trip
// covers padding between lines.
QImage sample(QImage::Format format)
{
    QImage picture(7, 5, QImage::Format_ARGB32); // odd width: lines are padded
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF, 0x80, 0x21, 0xA0));
    painter.drawEllipse(QRectF(0.5, 0.5, 6, 4));
    painter.end();
    return picture.convertToFormat(format);
}

} // namespace

class TestBuiltInPicture : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("with alpha") << QImage::Format_ARGB32;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("opaque") << QImage::Format_RGB32;
        QTest::newRow("grey, padded lines") << QImage::Format_Grayscale8;
    }

    void roundTrip()
    {
        QFETCH(QImage::Format, format);
        const QImage picture = sample(format);
        // The round trip must keep the format as well as the pixels, which the two comparisons
        // check separately.
        const QImage decoded = decodePicture(encodePicture(picture));
        QCOMPARE(decoded.format(), format);
        QCOMPARE(decoded, picture);
    }

    void noPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // whole is a valid encoding of a 7 by 5 ARGB32 picture. Each row damages it in one way: it
        // is cut to 16 bytes, loses 28 bytes (one line of 7 four-byte pixels), gains a byte, gets
        // Format_Indexed8 written into byte 12, or has byte 0 zeroed.
        const QByteArray whole = encodePicture(sample(QImage::Format_ARGB32));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << whole.left(16);
        QTest::newRow("a line short") << whole.chopped(7 * 4);
        QTest::newRow("a byte too many") << whole + QByteArray(1, '\0');
        QByteArray indexed = whole;
        indexed[12] = char(QImage::Format_Indexed8);
        QTest::newRow("a colour table format") << indexed;
        QByteArray noWidth = whole;
        noWidth[0] = 0;
        QTest::newRow("no width") << noWidth;
    }

    void noPicture()
    {
        QFETCH(QByteArray, bytes);
        // Every damaged input must give a null QImage, never a partial picture.
        QVERIFY(decodePicture(bytes).isNull());
    }
};

QTEST_MAIN(TestBuiltInPicture)
#include "tst_builtinpicture.moc"
