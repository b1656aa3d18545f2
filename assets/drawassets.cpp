// Draws the desk's own pictures into PNG files: drawassets OUTDIR NAME...
// Every picture is drawn here with QPainter, so the sources of all artwork
// stay readable text.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <cstdio>
#include <functional>
#include <map>

namespace {

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Window icon: an orange coin with a green tick.
QImage drawIcon()
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x05, 0x63, 0xAD), 3));
    p.setBrush(QColor(0xFF, 0x80, 0x21));
    p.drawEllipse(QRectF(4, 4, 56, 56));
    QPainterPath tick;
    tick.moveTo(18, 33);
    tick.lineTo(28, 44);
    tick.lineTo(47, 21);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return img;
}

const std::map<QString, std::function<QImage()>>& painters()
{
    static const std::map<QString, std::function<QImage()>> all = {
        {"icon", drawIcon},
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
        if (!it->second().save(out.filePath(name + ".png"))) {
            std::fprintf(stderr, "drawassets: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
