// Prints what a payment costs the desk besides the library: writing the day
// file with its lines already there, against the floor of a durable replace
// of the same bytes, and building and rendering a receipt. Each figure is the
// median of several runs, per call.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/unitRepBon.h"
#include "platform/FileAccess.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "platform/report/Output.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int laeufe = 31;

double median(std::vector<double> werte)
{
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

// The duration of one call of `aufruf`, in milliseconds.
double dauerMs(const std::function<void()>& aufruf)
{
    QElapsedTimer uhr;
    uhr.start();
    aufruf();
    return uhr.nsecsElapsed() / 1e6;
}

// The median duration of `laeufe` calls of `aufruf`, in milliseconds.
double medianMs(const std::function<void()>& aufruf)
{
    std::vector<double> ms;
    for (int lauf = 0; lauf < laeufe; ++lauf)
        ms.push_back(dauerMs(aufruf));
    return median(ms);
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
    transaktionFileBytes = datei.toBytes();
    return QDateTime(tag, QTime(14, 5, 9));
}

// The floor of any durable replace: the same bytes written to a temporary
// file beside the target, synced and renamed over it, with nothing else.
void grundlinie(const QString& ziel, const QByteArray& bytes)
{
    const QByteArray tmp = QFile::encodeName(ziel + QStringLiteral(".tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0
        || ::close(fd) != 0 || ::rename(tmp.constData(), QFile::encodeName(ziel).constData()) != 0)
        std::perror("baseline write");
}

// The write and its floor run in turns, so that both see the same disk; the
// ratio is the median of the turns' ratios.
void tagesdatei()
{
    QDate tag(2018, 9, 17);
    for (int zeilen : {10, 1000, 10000}) {
        const QDateTime moment = tagMitZeilen(zeilen, tag);
        const QString ziel = transaktionsPfad + QStringLiteral("grundlinie.txt");
        std::vector<double> ms, basis, verhaeltnis;
        for (int lauf = 0; lauf < laeufe; ++lauf) {
            ms.push_back(dauerMs([&] {
                transaktionSpeichern(QStringLiteral("B-%1").arg(lauf), QStringLiteral("100200"), QStringLiteral("12,5"),
                                     moment, moment, QStringLiteral("EUR"));
            }));
            const QByteArray bytes = platform::readWholeFile(transaktionsDateiName(tag));
            basis.push_back(dauerMs([&] { grundlinie(ziel, bytes); }));
            verhaeltnis.push_back(ms.back() / basis.back());
        }
        std::printf("transaktionSpeichern, %5d lines in the day file: %7.3f ms per call; same bytes to a temporary "
                    "file, fsync, rename: %7.3f ms, ratio %.2f (medians of %d turns)\n",
                    zeilen, median(ms), median(basis), median(verhaeltnis), laeufe);
        tag = tag.addDays(1);
    }
}

// A busy day from its first payment on, in all: also the payments whose line
// would cross a page boundary of the file, which replace it.
void tagMitZahlungen(const QDate& tag, int zahlungen)
{
    tagMitZeilen(0, tag);
    QFile::remove(transaktionsDateiName(tag));
    const QDateTime moment(tag, QTime(14, 5, 9));
    const QString ziel = transaktionsPfad + QStringLiteral("grundlinie.txt");
    double ms = 0;
    double basis = 0;
    for (int n = 0; n < zahlungen; ++n) {
        ms += dauerMs([&] {
            transaktionSpeichern(QStringLiteral("B-%1").arg(n), QStringLiteral("100200"), QStringLiteral("12,5"),
                                 moment, moment, QStringLiteral("EUR"));
        });
        const QByteArray bytes = platform::readWholeFile(transaktionsDateiName(tag));
        basis += dauerMs([&] { grundlinie(ziel, bytes); });
    }
    std::printf("a day of %d payments from an empty day file: %7.1f ms in all; the same with temporary file, fsync, "
                "rename each: %7.1f ms, ratio %.2f\n",
                zahlungen, ms, basis, ms / basis);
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
    const double bauen = medianMs([] { gefuellterBon(); });
    const platform::report::Layout bon = gefuellterBon();
    const QString pdf = QDir::current().filePath(QStringLiteral("bon.pdf"));
    const double rendern = medianMs([&] { platform::report::renderToPdf(bon, pdf, QDateTime::currentDateTime()); });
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
    tagMitZahlungen(QDate(2018, 10, 1), 2000);
    bon();
    return 0;
}
