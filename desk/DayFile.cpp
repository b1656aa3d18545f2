#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "platform/DeskError.h"
#include "platform/SystemLocale.h"

#include <QFile>
#include <QHash>
#include <QMap>

namespace {

// Lines whose write failed, by day file, in payment order.
QMap<QString, QStringList>& ausstehend()
{
    static QMap<QString, QStringList> zeilen;
    return zeilen;
}

QString feld(QString text)
{
    for (QChar c : {QLatin1Char(';'), QLatin1Char('\r'), QLatin1Char('\n')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

// Appends each of `zeilen` that `basis` does not hold yet, counting repeats.
void ergaenzen(QStringList& basis, const QStringList& zeilen)
{
    QHash<QString, int> vorhanden;
    for (const QString& z : std::as_const(basis))
        ++vorhanden[z];
    for (const QString& z : zeilen) {
        if (vorhanden.value(z) > 0)
            --vorhanden[z];
        else
            basis << z;
    }
}

// Writes a day file from its present lines, the list's lines when the list
// belongs to it, and its kept lines, and returns the lines written. Raises
// when the file cannot be read or written; then nothing changes.
QStringList tagesdateiSchreiben(const QString& datei)
{
    QStringList zeilen;
    if (QFile::exists(datei)) {
        platform::TextList vorhanden;
        vorhanden.loadFromFile(datei);
        zeilen = vorhanden.lines;
        if (datei == transaktionFileDatei)
            ergaenzen(zeilen, transaktionFile->lines);
    }
    ergaenzen(zeilen, ausstehend().value(datei));

    platform::TextList neu;
    neu.lines = zeilen;
    neu.encoding = transaktionFile->encoding;
    neu.saveToFile(datei);

    ausstehend().remove(datei);
    return zeilen;
}

// Kept lines of other days go to their files with this write; a day that
// still fails keeps its lines for the next time.
void andereTageNachtragen(const QString& ausser)
{
    for (const QString& datei : ausstehend().keys()) {
        if (datei == ausser)
            continue;
        try {
            tagesdateiSchreiben(datei);
        } catch (const platform::DeskError&) {
        }
    }
}

} // namespace

QString TTagesTransaktion::zeile() const
{
    QString z;
    for (const QString& f : {transaktionsID, transaktionsMitgliedsNummer, transaktionsBetrag, transaktionsDate,
                             transaktionsTime, transaktionsWaehrung})
        z += feld(f) + QLatin1Char(';');
    return z;
}

void transaktionSpeichern(const QString& transaktionsID, const QString& mitgliedsnummer, const QString& summe,
                          const QDateTime& tag, const QDateTime& zeit, const QString& WaehrungSpeicher)
{
    const TTagesTransaktion transaktion{
        transaktionsID,
        mitgliedsnummer,
        summe,
        datumText(tag.date()),
        platform::SystemLocale::current().formatLongTime(zeit.time()),
        WaehrungSpeicher,
    };
    const QString datei = transaktionsDateiName(tag.date());
    ausstehend()[datei] << transaktion.zeile();
    transaktionFile->lines = tagesdateiSchreiben(datei);
    transaktionFileDatei = datei;
    // Other days' files are written without taking the list from this day.
    andereTageNachtragen(datei);
}

void ausstehendeZeilenVergessen()
{
    ausstehend().clear();
}
