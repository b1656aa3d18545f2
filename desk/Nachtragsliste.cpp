// The list lives in the desk's state folder, outside the working directory,
// so that a full disk or a broken folder there does not take it along. One
// record per line: the day file's path and the line, each percent-encoded
// UTF-8, a blank between them and a line feed after.
#include "desk/Nachtragsliste.h"

#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>

namespace nachtragsliste {

namespace {

QByteArray eintrag(const QString& datei, const QString& zeile)
{
    return datei.toUtf8().toPercentEncoding() + ' ' + zeile.toUtf8().toPercentEncoding() + '\n';
}

} // namespace

QString dateiName()
{
    return platform::deskStateFolder() + QStringLiteral("/nachzutragen.txt");
}

Zeilen lesen()
{
    QByteArray bytes;
    try {
        bytes = platform::readWholeFile(dateiName());
    } catch (const platform::DeskError&) {
        return {};
    }
    Zeilen zeilen;
    const QList<QByteArray> eintraege = bytes.split('\n');
    for (qsizetype i = 0; i + 1 < eintraege.size(); ++i) {   // only records with their line feed
        const QList<QByteArray> teile = eintraege[i].split(' ');
        if (teile.size() == 2 && !teile[0].isEmpty())
            zeilen[QString::fromUtf8(QByteArray::fromPercentEncoding(teile[0]))]
                << QString::fromUtf8(QByteArray::fromPercentEncoding(teile[1]));
    }
    return zeilen;
}

void vormerken(const QString& datei, const QString& zeile)
{
    QDir().mkpath(platform::deskStateFolder());
    platform::appendRecordDurably(dateiName(), eintrag(datei, zeile));
}

void ersetzen(const Zeilen& offen)
{
    if (offen.isEmpty()) {
        QFile::remove(dateiName());
        return;
    }
    QByteArray bytes;
    for (auto it = offen.cbegin(); it != offen.cend(); ++it) {
        for (const QString& zeile : it.value())
            bytes += eintrag(it.key(), zeile);
    }
    platform::writeFileAtomically(dateiName(), bytes);
}

} // namespace nachtragsliste
