// The list lives in the desk's state folder, outside the working directory,
// so that a full disk or a broken folder there does not take it along. One
// record per line: the day file's path and the line, each percent-encoded
// UTF-8, a blank between them and a line feed after.
#include "desk/Nachtragsliste.h"

#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"

#include <QFile>

namespace nachtragsliste {

namespace {

QByteArray eintrag(const QString& datei, const QString& zeile)
{
    return datei.toUtf8().toPercentEncoding() + ' ' + zeile.toUtf8().toPercentEncoding() + '\n';
}

// Desks of one user that run side by side share the list: each change is
// made under its lock.
QString sperrDatei()
{
    return platform::deskStateFolder() + QStringLiteral("/nachzutragen.sperre");
}

// The records that end in their line feed, in file order.
QList<QByteArray> eintraege(const QByteArray& bytes)
{
    QList<QByteArray> liste = bytes.split('\n');
    liste.removeLast();   // after the last line feed: empty, or a record cut short
    for (QByteArray& e : liste)
        e += '\n';
    return liste;
}

} // namespace

QString dateiName()
{
    return platform::deskStateFolder() + QStringLiteral("/nachzutragen.txt");
}

Zeilen lesen()
{
    const std::optional<QByteArray> bytes = platform::readFileIfPresent(dateiName());
    if (!bytes)
        return {};
    Zeilen zeilen;
    for (const QByteArray& e : eintraege(*bytes)) {
        const QList<QByteArray> teile = e.chopped(1).split(' ');
        if (teile.size() == 2 && !teile[0].isEmpty())
            zeilen[QString::fromUtf8(QByteArray::fromPercentEncoding(teile[0]))]
                << QString::fromUtf8(QByteArray::fromPercentEncoding(teile[1]));
    }
    return zeilen;
}

void vormerken(const QString& datei, const QString& zeile)
{
    platform::makeFolderDurably(platform::deskStateFolder());
    const platform::FileLock sperre(sperrDatei());
    platform::appendRecordDurably(dateiName(), eintrag(datei, zeile));
}

void streichen(const QString& datei, const QStringList& zeilen)
{
    const platform::FileLock sperre(sperrDatei());
    const std::optional<QByteArray> bytes = platform::readFileIfPresent(dateiName());
    if (!bytes)
        return;
    QList<QByteArray> bleiben = eintraege(*bytes);
    bool geaendert = false;
    for (const QString& zeile : zeilen)
        geaendert = bleiben.removeOne(eintrag(datei, zeile)) || geaendert;
    if (!geaendert)
        return;
    if (bleiben.isEmpty())
        QFile::remove(dateiName());
    else
        platform::writeFileAtomically(dateiName(), bleiben.join());
}

} // namespace nachtragsliste
