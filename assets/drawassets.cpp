// Draws the desk's own pictures into files of raw pixels
// (platform/BuiltInPicture.h): drawassets OUTDIR NAME... Every picture is
// drawn here with QPainter, so the sources of all artwork stay readable text.
// Each is kept as a PNG file would give it back, and at the size it is shown.
//
// The glyphs share one flat style: each shape is filled with one colour and
// edged with a darker shade of it. They are drawn on a grid of 48 units, which
// is scaled to the picture's size.
#include "platform/BuiltInPicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QFont>
#include <QFontMetricsF>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

namespace colour {
const QColor blue(0x05, 0x63, 0xAD);
const QColor orange(0xFF, 0x80, 0x21);
const QColor green(0x2E, 0xA0, 0x43);
const QColor red(0xD9, 0x2B, 0x2B);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor ink(0x9E, 0xA7, 0xAD);
const QColor steel(0x9A, 0xAB, 0xB5);
const QColor slate(0x5B, 0x6B, 0x75);
const QColor wood(0xC8, 0x8A, 0x4A);
const QColor graphite(0x33, 0x33, 0x33);
const QColor eraser(0xF0, 0x8C, 0x9A);
} // namespace colour

const QString wordMark = QStringLiteral("Ruve");
const QString wordFont = QStringLiteral("Liberation Sans");
constexpr qreal gridUnits = 48;

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A square picture of `size` pixels whose drawing works on the 48-unit grid.
QImage glyph(int size, const std::function<void(QPainter&)>& draw)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / gridUnits, size / gridUnits);
    draw(p);
    return img;
}

// Fills a shape and edges it with a darker shade of its colour.
void shape(QPainter& p, const QPainterPath& path, const QColor& fill)
{
    p.setPen(QPen(fill.darker(150), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// A thick line with round ends, drawn as one edged shape.
void bar(QPainter& p, const QPainterPath& line, const QColor& fill, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    shape(p, stroker.createStroke(line).simplified(), fill);
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& pt : points) {
        if (path.elementCount() == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

QPainterPath rect(const QRectF& r, qreal radius = 0)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Runs `draw` in a frame whose origin is `at` and whose x axis points along
// `degrees` (clockwise, as on screen), for tools drawn lying along the x axis.
void turned(QPainter& p, QPointF at, qreal degrees, const std::function<void()>& draw)
{
    p.save();
    p.translate(at);
    p.rotate(degrees);
    draw();
    p.restore();
}

// A pencil whose point is at `tip`, its body running `length` units away
// from the point in the direction `degrees`.
void pencil(QPainter& p, QPointF tip, qreal degrees, qreal length)
{
    constexpr qreal half = 3.5;
    constexpr qreal point = 8;
    turned(p, tip, degrees, [&] {
        shape(p, rect(QRectF(length - 5, -half, 5, 2 * half), 1.5), colour::eraser);
        shape(p, rect(QRectF(point, -half, length - point - 5, 2 * half)), colour::orange);
        shape(p, polyline({{point, -half}, {0, 0}, {point, half}}), colour::wood);
        shape(p, polyline({{3, -1.3}, {0, 0}, {3, 1.3}}), colour::graphite);
    });
}

// --- Button glyphs ---------------------------------------------------------

void paintTick(QPainter& p)
{
    bar(p, polyline({{9, 25}, {19, 35}, {39, 13}}), colour::green, 8);
}

void paintCross(QPainter& p)
{
    QPainterPath lines = polyline({{12, 12}, {36, 36}});
    lines.addPath(polyline({{36, 12}, {12, 36}}));
    bar(p, lines, colour::red, 8);
}

// A head and shoulders, and a pencil for signing in.
void paintSignIn(QPainter& p)
{
    QPainterPath bust;
    bust.moveTo(4, 44);
    bust.cubicTo(4, 25, 34, 25, 34, 44);
    bust.closeSubpath();
    shape(p, bust, colour::blue);
    QPainterPath head;
    head.addEllipse(QPointF(19, 14), 9, 9);
    shape(p, head, colour::blue);
    pencil(p, {27, 44}, -50, 27);
}

void paintPrinter(QPainter& p)
{
    shape(p, rect(QRectF(13, 4, 22, 16)), colour::paper);
    shape(p, rect(QRectF(4, 17, 40, 19), 4), colour::slate);
    shape(p, rect(QRectF(10, 29, 28, 4), 1), colour::graphite);
    QPainterPath lamp;
    lamp.addEllipse(QPointF(37.5, 22.5), 2, 2);
    shape(p, lamp, colour::green);
    shape(p, rect(QRectF(13, 31, 22, 14)), colour::paper);
    p.setPen(QPen(colour::ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {35.5, 39.0, 42.5})
        p.drawLine(QPointF(16.5, y), QPointF(31.5, y));
}

// A sheet with a folded corner and lines of text, and a pencil.
void paintPageAndPencil(QPainter& p)
{
    shape(p, polyline({{7, 3}, {27, 3}, {35, 11}, {35, 45}, {7, 45}, {7, 3}}), colour::paper);
    shape(p, polyline({{27, 3}, {27, 11}, {35, 11}, {27, 3}}), colour::ink.lighter(130));
    p.setPen(QPen(colour::ink, 2, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {17.0, 23.0, 29.0, 35.0})
        p.drawLine(QPointF(12, y), QPointF(y < 20 ? 22 : 30, y));
    pencil(p, {25, 42}, -55, 27);
}

// A wrench lying along the x axis, its jaw at x = length.
void wrench(QPainter& p, qreal length)
{
    QPainterPath head;
    head.addEllipse(QPointF(length, 0), 8, 8);
    QPainterPath tool = rect(QRectF(-3, -3.5, length, 7), 3.5).united(head);
    tool = tool.subtracted(rect(QRectF(length - 1, -3, 10, 6)));
    QPainterPath hole;
    hole.addEllipse(QPointF(1, 0), 1.3, 1.3);
    shape(p, tool.subtracted(hole), colour::steel);
}

// A hammer lying along the x axis, its head at x = length.
void hammer(QPainter& p, qreal length)
{
    shape(p, rect(QRectF(-2, -2.8, length, 5.6), 2.8), colour::wood);
    shape(p, rect(QRectF(length - 6, -11, 10, 20), 2), colour::slate);
}

void paintTools(QPainter& p)
{
    turned(p, {39, 40}, -135, [&] { wrench(p, 30); });
    turned(p, {9, 40}, -45, [&] { hammer(p, 32); });
}

// --- The scheme's emblem and word ------------------------------------------

struct CoinColours {
    QColor rim;
    QColor face;
    QColor leaf;
};

const CoinColours brightCoin{colour::blue, colour::orange, colour::paper};
const CoinColours printedCoin{Qt::black, Qt::white, Qt::black};

// The coin: a rimmed disc with a leaf on its face, its veins cut out. It is
// drawn on a radius of 100 units: path operations flatten curves to lines at
// a fixed tolerance, which would show on a smaller scale.
void paintCoin(QPainter& p, const QRectF& box, const CoinColours& c)
{
    p.save();
    p.translate(box.center());
    p.scale(box.width() / 200, box.width() / 200);
    p.setPen(Qt::NoPen);
    p.setBrush(c.rim);
    p.drawEllipse(QPointF(0, 0), 100, 100);
    p.setBrush(c.face);
    p.drawEllipse(QPointF(0, 0), 80, 80);

    // The leaf lies from its base at the origin to its tip at (120, 0), and
    // is turned to point up to the right.
    p.rotate(-45);
    p.translate(-55, 0);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(25, -50, 85, -50, 120, 0);
    leaf.cubicTo(85, 50, 25, 50, 0, 0);
    QPainterPathStroker stroker;
    stroker.setWidth(9);
    stroker.setCapStyle(Qt::RoundCap);
    const QPainterPath stem = stroker.createStroke(polyline({{-18, 0}, {10, 0}}));
    QPainterPath veins = polyline({{10, 0}, {100, 0}});
    for (qreal x : {38.0, 68.0}) {
        veins.addPath(polyline({{x, 0}, {x + 18, -18}}));
        veins.addPath(polyline({{x, 0}, {x + 18, 18}}));
    }
    p.setBrush(c.leaf);
    p.drawPath(leaf.united(stem).subtracted(stroker.createStroke(veins)));
    p.restore();
}

// The largest bold font in which `text` fits into `box`, measured by its ink.
QFont fittedFont(const QString& text, const QSizeF& box)
{
    QFont font(wordFont);
    font.setBold(true);
    font.setPixelSize(100);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const qreal scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    font.setPixelSize(int(100 * scale));
    return font;
}

// Draws `text` so that its ink is centred in `box`.
void paintWord(QPainter& p, const QString& text, const QRectF& box, const QColor& fill)
{
    const QFont font = fittedFont(text, box.size());
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    p.setFont(font);
    p.setPen(fill);
    p.drawText(box.center() - ink.center(), text);
}

QImage drawIcon()
{
    return glyph(64, [](QPainter& p) { paintCoin(p, QRectF(2, 2, 44, 44), brightCoin); });
}

// A picture as a PNG file holds it: the 8 bits of each colour channel
// without premultiplied alpha, and greys as greys.
QImage asPng(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QImage::fromData(png, "PNG");
}

// The main window's logo: the coin above the word, drawn on 590 x 481 and
// scaled smoothly to the height of the window's logo strip, 83 pixels, where
// it is shown.
QImage drawLogo()
{
    QImage img = canvas(590, 481);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintCoin(p, QRectF(145, 4, 300, 300), brightCoin);
        paintWord(p, wordMark, QRectF(40, 326, 510, 150), colour::blue);
    }
    const QImage drawn = asPng(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shown = canvas(drawn.size().scaled(QSize(drawn.width(), 83), Qt::KeepAspectRatio).width(), 83);
    QPainter p(&shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shown.rect(), drawn);
    p.end();
    return shown;
}

// The receipt's logo for thermal printing: black on white, coin and word side
// by side, 8 bits per pixel with a 256-entry grey colour table (the PNG
// writer stores an all-grey table as an 8-bit greyscale image).
QImage drawReceiptLogo()
{
    QImage img(355, 70, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintCoin(p, QRectF(70, 4, 62, 62), printedCoin);
        paintWord(p, wordMark, QRectF(146, 10, 150, 50), Qt::black);
    }
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    return img.convertToFormat(QImage::Format_Indexed8, greys);
}

const std::map<QString, std::function<QImage()>>& painters()
{
    static const std::map<QString, std::function<QImage()>> all = {
        {"icon", [] { return asPng(drawIcon()); }},
        {"logo", drawLogo},
        {"bonlogo", [] { return asPng(drawReceiptLogo()); }},
        {"anmelden", [] { return asPng(glyph(48, paintSignIn)); }},
        {"drucker", [] { return asPng(glyph(48, paintPrinter)); }},
        {"konfiguration", [] { return asPng(glyph(48, paintPageAndPencil)); }},
        {"werkzeug", [] { return asPng(glyph(48, paintTools)); }},
        {"kreuz48", [] { return asPng(glyph(48, paintCross)); }},
        {"kreuz64", [] { return asPng(glyph(64, paintCross)); }},
        {"haken48", [] { return asPng(glyph(48, paintTick)); }},
        {"haken64", [] { return asPng(glyph(64, paintTick)); }},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: drawassets OUTDIR NAME...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const auto it = painters().find(name);
        if (it == painters().end()) {
            std::fprintf(stderr, "drawassets: no picture named %s\n", argv[i]);
            return 1;
        }
        QFile file(out.filePath(name + ".pixels"));
        if (!file.open(QIODevice::WriteOnly) || file.write(platform::encodePicture(it->second())) < 0) {
            std::fprintf(stderr, "drawassets: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
