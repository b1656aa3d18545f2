// libFuzzer target for the day file's writer, read back as the daily report
// reads it: whatever bytes today's file holds when the desk starts, or holds
// after another hand changed it while the desk ran, one payment later the
// reader sees every line the file showed before, in their order, but those
// that carry the number of a line of the desk's own list that the file lost
// (changed by hand: the list's line takes the place of one of them); every
// line of the list; and the new line last, complete with an amount. The
// first byte of an input chooses the road, the rest is the file.

#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/DayFileLine.h"
#include "platform/DeskError.h"
#include "platform/Numbers.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A working folder in memory where there is one, the desk's state beside it.
struct Kasse {
    QTemporaryDir ordner{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz_dayfile-XXXXXX")
                                                                   : QDir::tempPath() + QStringLiteral("/fuzz_dayfile-XXXXXX")};
    Kasse()
    {
        if (!ordner.isValid() || !QDir::setCurrent(ordner.path()))
            fail("no working folder");
        qputenv("XDG_STATE_HOME", QFile::encodeName(ordner.filePath(QStringLiteral("zustand"))));
        qunsetenv("RIZUZURUZ_SIM");
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    }
};

void schreiben(const QString& datei, const QByteArray& bytes)
{
    QFile file(datei);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("the test cannot write the day file");
}

// Whether `teil` stands in `ganz` in its order, other lines between.
bool inDerFolge(const QStringList& teil, const QStringList& ganz)
{
    qsizetype i = 0;
    for (const QString& z : ganz) {
        if (i < teil.size() && z == teil[i])
            ++i;
    }
    return i == teil.size();
}

QString nummer(const QString& zeile)
{
    const qsizetype ende = zeile.indexOf(QLatin1Char(';'));
    return ende > 0 ? zeile.left(ende) : QString();
}

// How many lines of `liste` `datei` lacks, counting repeats.
qsizetype fehlend(const QStringList& liste, const QStringList& datei)
{
    QHash<QString, qsizetype> vorhanden;
    for (const QString& z : datei)
        ++vorhanden[z];
    qsizetype anzahl = 0;
    for (const QString& z : liste) {
        if (vorhanden.value(z) > 0)
            --vorhanden[z];
        else
            ++anzahl;
    }
    return anzahl;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Kasse kasse;
    if (size == 0)
        return 0;
    const bool vonHand = data[0] & 1;   // the file changes while the desk runs
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const QDateTime jetzt = QDateTime::currentDateTime();

    ausstehendeZeilenVergessen();
    Initialisierung();
    const QString datei = transaktionsDateiName(jetzt.date());
    QStringList liste;
    if (vonHand) {
        liste = QStringList{QStringLiteral("A-1;100200;5;01-01-2018;09:00:00;EUR;"),
                            QStringLiteral("A-2;100200;7,5;01-01-2018;09:00:01;EUR;")};
        schreiben(datei, platform::TextList{liste, platform::TextEncoding::Ansi}.toBytes());
        Initialisierung();
    }
    schreiben(datei, bytes);
    if (!vonHand)
        Initialisierung();

    transaktionSpeichern(QStringLiteral("N-1"), QStringLiteral("100200"), QStringLiteral("12,5"), jetzt, jetzt,
                         QStringLiteral("EUR"));

    platform::TextList gelesen;
    gelesen.loadFromFile(datei);
    QFile::remove(datei);
    if (gelesen.lines.isEmpty()
        || gelesen.lines.last() != QStringLiteral("N-1;100200;12,5;%1;%2;EUR;")
                                       .arg(datumText(jetzt.date()),
                                            platform::SystemLocale::current().formatLongTime(jetzt.time())))
        fail("the new line is not the last one, or not as written");
    const QStringList vorher = platform::TextList::fromBytes(bytes).lines;
    const QStringList davor = gelesen.lines.first(gelesen.lines.size() - 1);
    // Each line of the list (one per number) that the file lost takes the
    // place of a line with its number, where the file has one.
    QSet<QString> geaendert;
    for (const QString& z : std::as_const(liste)) {
        if (!vorher.contains(z) && std::any_of(vorher.cbegin(), vorher.cend(), [&](const QString& v) { return nummer(v) == nummer(z); }))
            geaendert.insert(nummer(z));
    }
    QStringList bleiben;
    for (const QString& z : vorher) {
        if (!geaendert.contains(nummer(z)))
            bleiben << z;
    }
    if (!inDerFolge(bleiben, davor))
        fail("a line that the file showed is lost or out of its order");
    if (fehlend(liste, davor) != 0 || davor.size() != vorher.size() + fehlend(liste, vorher) - geaendert.size())
        fail("a line of the list is missing, or a line came twice");
    try {
        platform::strToFloat(TTagesTransaktion::ausZeile(gelesen.lines.last()).transaktionsBetrag, QLatin1Char(','));
    } catch (const platform::DeskError&) {
        fail("the new line's amount does not read back");
    }
    return 0;
}
