// libFuzzer target for the day-file line as the daily report reads it: no
// line may crash the reader or the amount conversion behind it, a line built
// from any fields has exactly its six fields, and fields without separators
// read back as they were written.

#include "desk/DayFileLine.h"
#include "platform/DeskError.h"
#include "platform/Numbers.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

QList<QString> felder(const TTagesTransaktion& t)
{
    return {t.transaktionsID,   t.transaktionsMitgliedsNummer, t.transaktionsBetrag,
            t.transaktionsDate, t.transaktionsTime,           t.transaktionsWaehrung};
}

bool ohneTrenner(const QString& feld)
{
    for (const QChar c : feld) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // The reader on any line, with the amount as the report converts it.
    const TTagesTransaktion gelesen = TTagesTransaktion::ausZeile(text);
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        try {
            platform::strToFloat(gelesen.transaktionsBetrag, separator);
        } catch (const platform::DeskError&) {
        }
    }

    // The writer on fields cut from the input at every 0x1F.
    QStringList teile = text.split(QChar(0x1F));
    teile.resize(6);
    const TTagesTransaktion t{teile[0], teile[1], teile[2], teile[3], teile[4], teile[5]};
    const QString zeile = t.zeile();
    if (zeile.count(QLatin1Char(';')) != 6 || !zeile.endsWith(QLatin1Char(';')) || !ohneTrenner(QString(zeile).remove(QLatin1Char(';'))))
        fail("a written line has not exactly its six fields");
    const QList<QString> zurueck = felder(TTagesTransaktion::ausZeile(t.zeile()));
    const QList<QString> geschrieben = felder(t);
    for (int i = 0; i < 6; ++i) {
        if (ohneTrenner(geschrieben[i]) && zurueck[i] != geschrieben[i])
            fail("a field without separators does not read back as written");
    }
    return 0;
}
