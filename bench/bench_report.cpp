// Prints what the daily report and the receipt cost to render to PDF, each
// against a baseline: QPdfWriter drawing the same texts and picture directly,
// at their design places, without the report engine. Every figure is taken
// in a new process (cold font and glyph caches, as at the desk's first
// print), the report and its baseline alternating; the medians of the pairs
// and their ratio are printed.
//
//   bench_report                 all figures
//   bench_report KIND [ZAHLUNGEN] one measurement in this process, in ms
//                                (KIND: bericht, bericht-direkt, bon, bon-direkt)
#include "core/UnitTcUtils.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/unitRepBon.h"
#include "platform/BitmapButton.h"
#include "platform/MonthCalendar.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "platform/report/Output.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace platform::report;

namespace {

const QDate berichtsTag(2018, 9, 17);
constexpr double mmPerInch = 25.4;
constexpr int aufloesung = 1200; // dpi, as the engine writes PDF files

// --- One measurement, in a process of its own -------------------------------

// A day file of `zahlungen` payments, as the desk writes them.
void tagesdateiSchreiben(int zahlungen)
{
    platform::TextList datei;
    for (int n = 0; n < zahlungen; ++n) {
        datei.lines << QStringLiteral("T-%1;100200;%2,50;17-09-2018;%3;EUR;")
                           .arg(1001 + n)
                           .arg(n % 500)
                           .arg(QTime(8, 0).addSecs(n % 36000).toString(QStringLiteral("HH:mm:ss")));
    }
    datei.saveToFile(transaktionsDateiName(berichtsTag));
}

// The daily report of the day, as the daily-report window hands it to the
// printer: the window's print button with a sink that gets the layout.
void berichtDrucken(const OutputSink& sink)
{
    setOutputSink(sink);
    formTagesberichtDrucken->ADVSCALDatum->setSelectedDate(berichtsTag.startOfDay());
    formTagesberichtDrucken->btnTagesberichtDrucken->click();
    setOutputSink({});
}

Layout gefuellterBericht()
{
    Layout bericht;
    berichtDrucken([&](OutputKind, const Layout& layout) { bericht = layout; });
    return bericht;
}

Layout gefuellterBon()
{
    Layout bon = TRepBon();
    bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption = QStringLiteral("100200");
    bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption = QStringLiteral("T-1001");
    bon.label(QStringLiteral("QRlblBetrag1")).caption = QStringLiteral("12,50 EUR");
    bon.memo(QStringLiteral("qrmemAnschrift")).lines = anschriftKopf();
    return bon;
}

QFont schrift(const Font& font)
{
    QFont result(font.family);
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}

// One text line of the baseline, in device units of its page.
struct DirekteZeile {
    QRectF ort;
    int ausrichtung;
    const QFont* font;
    QString text;
};

// The baseline: the layout's picture and texts drawn with QPdfWriter at their
// design places, each memo's lines one below the other from its box's top and
// running on over as many pages as they need. Nothing is measured before it
// is drawn, nothing wraps, nothing grows.
void direktesPdf(const Layout& layout, const QString& pdf)
{
    QPdfWriter writer(pdf);
    writer.setResolution(aufloesung);
    writer.setPageSize(QPageSize(QSizeF(layout.page.width, layout.page.length), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const double px = aufloesung / mmPerInch;
    const double seitenLaenge = layout.page.length - layout.page.topMargin - layout.page.bottomMargin;
    const auto geraet = [&](double left, double top, double width, double height) {
        return QRectF((layout.page.leftMargin + left) * px, (layout.page.topMargin + top) * px, width * px, height * px);
    };

    std::vector<std::vector<DirekteZeile>> seiten(1);
    std::vector<QFont> fonts;
    fonts.reserve(layout.items.size());
    const QImage* bild = nullptr;
    QRectF bildOrt;
    for (const Item& item : layout.items) {
        if (const auto* image = std::get_if<Image>(&item)) {
            bild = &image->picture;
            bildOrt = geraet(image->box.left, image->box.top, image->box.width, image->box.height);
            continue;
        }
        const auto* label = std::get_if<Label>(&item);
        const auto* memo = std::get_if<Memo>(&item);
        if (!label && !memo)
            continue;
        fonts.push_back(schrift(layout.fontOf(label ? label->font : memo->font)));
        const double zeilenHoehe = QFontMetricsF(fonts.back(), &writer).height() / px;
        const QStringList zeilen = label ? QStringList{label->caption} : memo->lines;
        const Align align = label ? label->alignment : memo->alignment;
        const int ausrichtung = (align == Align::Left ? Qt::AlignLeft : align == Align::Right ? Qt::AlignRight
                                                                                              : Qt::AlignHCenter)
                                | Qt::AlignTop | Qt::TextDontClip;
        const double left = label ? label->x : memo->box.left;
        const double breite = label ? 0 : memo->box.width;
        double top = label ? label->top : memo->box.top;
        for (const QString& zeile : zeilen) {
            const auto seite = size_t(top / seitenLaenge);
            if (seite >= seiten.size())
                seiten.resize(seite + 1);
            seiten[seite].push_back({geraet(left, top - seite * seitenLaenge, breite, zeilenHoehe), ausrichtung,
                                     &fonts.back(), zeile});
            top += zeilenHoehe;
        }
    }

    QPainter painter(&writer);
    if (bild)
        painter.drawImage(bildOrt, *bild);
    for (size_t k = 0; k < seiten.size(); ++k) {
        if (k > 0)
            writer.newPage();
        for (const DirekteZeile& zeile : seiten[k]) {
            painter.setFont(*zeile.font);
            painter.drawText(zeile.ort, zeile.ausrichtung, zeile.text);
        }
    }
}

// Runs one measurement and prints its milliseconds.
int messen(const QString& art, int zahlungen)
{
    QTemporaryDir ordner;
    if (!ordner.isValid() || !QDir::setCurrent(ordner.path()))
        return 1;
    platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    Initialisierung();
    const QString pdf = QDir::current().filePath(QStringLiteral("bericht.pdf"));
    const QDateTime moment = QDateTime::currentDateTime();

    // Both halves of a pair start from the same state: the day file written
    // and the daily-report window created.
    tagesdateiSchreiben(zahlungen);
    formTagesberichtDrucken = new TformTagesberichtDrucken;
    const Layout bericht = art == QLatin1String("bericht-direkt") ? gefuellterBericht() : Layout();
    const Layout bon = gefuellterBon();

    QElapsedTimer uhr;
    uhr.start();
    if (art == QLatin1String("bericht"))
        berichtDrucken([&](OutputKind, const Layout& layout) { renderToPdf(layout, pdf, moment); });
    else if (art == QLatin1String("bericht-direkt"))
        direktesPdf(bericht, pdf);
    else if (art == QLatin1String("bon"))
        renderToPdf(bon, pdf, moment);
    else if (art == QLatin1String("bon-direkt"))
        direktesPdf(bon, pdf);
    else
        return 2;
    // In the C notation, whatever the locale: the parent reads it back.
    std::printf("%s\n", QByteArray::number(uhr.nsecsElapsed() / 1e6, 'f', 3).constData());
    return 0;
}

// --- All figures ------------------------------------------------------------

double median(std::vector<double> werte)
{
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

double kind(const QString& art, int zahlungen)
{
    QProcess prozess;
    prozess.start(QCoreApplication::applicationFilePath(), {art, QString::number(zahlungen)});
    bool gelesen = false;
    double ms = 0;
    if (prozess.waitForFinished(-1) && prozess.exitCode() == 0)
        ms = prozess.readAllStandardOutput().trimmed().toDouble(&gelesen);
    if (!gelesen) {
        std::fprintf(stderr, "bench_report: %s %d failed: %s\n", qPrintable(art), zahlungen,
                     prozess.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

struct Paar {
    double bericht;
    double direkt;
};

// `paare` alternating pairs of new processes; the medians of each side.
Paar paare(const QString& art, int zahlungen, int paare)
{
    std::vector<double> bericht, direkt;
    for (int i = 0; i < paare; ++i) {
        bericht.push_back(kind(art, zahlungen));
        direkt.push_back(kind(art + QStringLiteral("-direkt"), zahlungen));
    }
    return {median(bericht), median(direkt)};
}

void zeigen(const QString& was, const Paar& p, int paare)
{
    std::printf("%-36s %9.1f ms, baseline %9.1f ms: %5.2fx (median of %d pairs)\n", qPrintable(was), p.bericht, p.direkt,
                p.bericht / p.direkt, paare);
}

int alles()
{
    std::printf("Rendered to PDF in a new process, against QPdfWriter drawing the same content directly:\n");
    std::map<int, double> bericht;
    for (const auto& [zahlungen, anzahl] : std::vector<std::pair<int, int>>{{10, 11}, {1000, 11}, {10000, 5}, {100000, 3}}) {
        const Paar p = paare(QStringLiteral("bericht"), zahlungen, anzahl);
        bericht[zahlungen] = p.bericht;
        zeigen(QStringLiteral("daily report, %1 payments:").arg(zahlungen), p, anzahl);
    }
    zeigen(QStringLiteral("receipt (80 mm):"), paare(QStringLiteral("bon"), 0, 11), 11);
    std::printf("daily report, 100,000 against 10,000 payments: %.2fx the time\n", bericht[100000] / bericht[10000]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QApplication app(argc, argv);
        return messen(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0);
    }
    QCoreApplication app(argc, argv);
    return alles();
}
