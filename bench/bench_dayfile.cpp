// Prints what a payment costs the desk besides the library: writing the day
// file with its lines already there, and building and rendering a receipt.
// Each figure is the median of several runs, per call.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/unitRepBon.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "platform/report/Output.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int laeufe = 15;

// The median duration of `laeufe` calls of `aufruf`, in milliseconds.
double medianMs(const std::function<void(int lauf)>& aufruf)
{
    std::vector<qint64> ns;
    for (int lauf = 0; lauf < laeufe; ++lauf) {
        QElapsedTimer uhr;
        uhr.start();
        aufruf(lauf);
        ns.push_back(uhr.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

// A day whose file holds `zeilen` lines, loaded as at the start of the desk.
QDateTime tagMitZeilen(int zeilen, const QDate& tag)
{
    platform::TextList datei;
    for (int n = 0; n < zeilen; ++n)
        datei.lines << QStringLiteral("T-%1;100200;12,5;%2;14:05:09;EUR;").arg(n).arg(datumText(tag));
    const QString name = transaktionsDateiName(tag);
    datei.saveToFile(name);
    transaktionFile->lines = datei.lines;
    transaktionFileDatei = name;
    return QDateTime(tag, QTime(14, 5, 9));
}

void tagesdatei()
{
    QDate tag(2018, 9, 17);
    for (int zeilen : {10, 1000, 10000}) {
        const QDateTime moment = tagMitZeilen(zeilen, tag);
        const double ms = medianMs([&](int lauf) {
            transaktionSpeichern(QStringLiteral("B-%1").arg(lauf), QStringLiteral("100200"), QStringLiteral("12,5"),
                                 moment, moment, QStringLiteral("EUR"));
        });
        std::printf("transaktionSpeichern, %5d lines in the day file: %8.3f ms per call (median of %d)\n",
                    zeilen, ms, laeufe);
        tag = tag.addDays(1);
    }
}

platform::report::Layout gefuellterBon()
{
    platform::report::Layout bon = TRepBon();
    bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption = QStringLiteral("100200");
    bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption = QStringLiteral("1001");
    bon.label(QStringLiteral("QRlblBetrag1")).caption = QStringLiteral("12,50 EUR");
    bon.memo(QStringLiteral("qrmemAnschrift")).lines = {QStringLiteral("Muster-Laden"), QStringLiteral("Marktplatz 1"),
                                                        QStringLiteral("12345 Musterstadt"),
                                                        QStringLiteral("0123 456789"), QStringLiteral("TID: 4711")};
    return bon;
}

void bon()
{
    const double bauen = medianMs([](int) { gefuellterBon(); });
    const platform::report::Layout bon = gefuellterBon();
    const QString pdf = QDir::current().filePath(QStringLiteral("bon.pdf"));
    const double rendern = medianMs([&](int) { platform::report::renderToPdf(bon, pdf, QDateTime::currentDateTime()); });
    std::printf("TRepBon() built and filled:                       %8.3f ms per call (median of %d)\n", bauen, laeufe);
    std::printf("receipt rendered to PDF:                          %8.3f ms per call (median of %d)\n", rendern, laeufe);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir ordner;
    if (!ordner.isValid() || !QDir::setCurrent(ordner.path()))
        return 1;
    platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    Initialisierung();

    tagesdatei();
    bon();
    return 0;
}
