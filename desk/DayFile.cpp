#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "desk/Nachtragsliste.h"
#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"

#include <QFileInfo>
#include <QHash>

using platform::TextEncoding;
using platform::TextList;

namespace {

// Lines of payments whose write failed, by day file, in payment order.
nachtragsliste::Zeilen& ausstehend()
{
    static nachtragsliste::Zeilen zeilen;
    return zeilen;
}

// How a day file stands before new lines go to it.
enum class Stand {
    Neu,            // no file yet: it is started in the list's encoding
    Anhaengen,      // its bytes stay and the new lines follow them
    Neuschreiben,   // it lost lines of the list it was written from (by
                    // hand): it is written again with them
};

struct Grundlage {
    Stand stand;
    QByteArray bytes;        // the file as read; empty when new
    QStringList zeilen;      // the lines that go in front of the new ones
    TextEncoding encoding;   // of the new lines
};

// The file's lines and, where lines of the list are missing from them, those
// too, each after the line that comes before it in the list. No line of the
// file is dropped or moved: lines that the list lacks may be another desk's
// payments, and a line changed by hand cannot be told from one.
QStringList zusammenfuehren(const QStringList& liste, const QStringList& datei)
{
    QHash<QString, QList<qsizetype>> stellen;   // each line's places in the file
    for (qsizetype i = 0; i < datei.size(); ++i)
        stellen[datei[i]] << i;
    QHash<QString, qsizetype> vergeben;
    QList<QStringList> danach(datei.size() + 1);   // [i + 1]: missing lines after the file's line i
    qsizetype anker = -1;
    for (const QString& z : liste) {
        const QList<qsizetype> orte = stellen.value(z);
        qsizetype& n = vergeben[z];
        if (n < orte.size())
            anker = orte[n++];
        else
            danach[anker + 1] << z;
    }
    QStringList zeilen = danach[0];
    for (qsizetype i = 0; i < datei.size(); ++i)
        zeilen << datei[i] << danach[i + 1];
    return zeilen;
}

// Looks at the day file: only a file that the system says does not exist
// counts as missing, and one that cannot be read raises, so that it is
// never replaced unread.
Grundlage grundlage(const QString& datei)
{
    const TextEncoding listenKodierung = transaktionFile->encoding;
    std::optional<QByteArray> bytes = platform::readFileIfPresent(datei);
    if (!bytes)
        return {Stand::Neu, {}, {}, listenKodierung};
    const TextEncoding encoding = TextList::appendEncoding(*bytes, listenKodierung);
    const bool listeGehoertDazu = datei == transaktionFileDatei && transaktionFileBytes;
    if (listeGehoertDazu && *bytes == *transaktionFileBytes)
        return {Stand::Anhaengen, *bytes, transaktionFile->lines, encoding};
    const QStringList dateiZeilen = TextList::fromBytes(*bytes).lines;
    if (listeGehoertDazu && !bytes->startsWith(*transaktionFileBytes)) {
        const QStringList zeilen = zusammenfuehren(transaktionFile->lines, dateiZeilen);
        if (zeilen.size() != dateiZeilen.size())
            return {Stand::Neuschreiben, *bytes, zeilen, encoding};
    }
    return {Stand::Anhaengen, *bytes, dateiZeilen, encoding};
}

// Drops the kept lines that the file already holds, counting repeats: a
// write that failed late (its sync, say) may have stored its line after all.
QStringList nochNichtGespeichert(const QStringList& zeilen, const Grundlage& basis)
{
    if (zeilen.isEmpty())
        return {};
    QHash<QString, int> vorhanden;
    for (const QString& z : basis.zeilen)
        ++vorhanden[z];
    QStringList offen;
    for (const QString& z : zeilen) {
        int& anzahl = vorhanden[TextList::asStored(z, basis.encoding)];
        if (anzahl > 0)
            --anzahl;
        else
            offen << z;
    }
    return offen;
}

// A new day file is durable only together with the folders above it, made
// at start: their entries are synced again, so that a sync that failed then
// fails this write.
void ordnerSichern(const QString& datei)
{
    const QString tagesOrdner = QFileInfo(datei).path();
    if (!platform::syncFolderOf(tagesOrdner) || !platform::syncFolderOf(QFileInfo(tagesOrdner).path()))
        platform::throwWriteError(datei, errno);
}

// Writes the file whole from the lines; false when it was changed meanwhile.
bool neuSchreiben(const QString& datei, const Grundlage& basis, const QStringList& neue, QByteArray& geschrieben)
{
    geschrieben = TextList{basis.zeilen + neue, basis.encoding}.toBytes();
    return platform::replaceFileIfUnchanged(datei, basis.bytes, geschrieben);
}

// Writes the new lines to the file; false when the file was made or changed
// meanwhile. `geschrieben` takes the file's bytes as written.
bool schreiben(const QString& datei, const Grundlage& basis, const QStringList& neue, bool gesperrt,
               QByteArray& geschrieben)
{
    switch (basis.stand) {
    case Stand::Neu:
        geschrieben = TextList{neue, basis.encoding}.toBytes();
        if (!platform::createFileAtomically(datei, geschrieben))
            return false;
        ordnerSichern(datei);
        return true;
    case Stand::Neuschreiben:
        return neuSchreiben(datei, basis, neue, geschrieben);
    case Stand::Anhaengen:
        break;
    }
    const std::optional<QByteArray> anhang = TextList::appendix(basis.bytes, neue, basis.encoding);
    if (!anhang)   // no bytes after the file's own keep its lines as they are
        return neuSchreiben(datei, basis, neue, geschrieben);
    geschrieben = basis.bytes + *anhang;
    // Without the lock another desk may write at the same time: only an
    // append at the file's end never loses its lines.
    const auto seiten = gesperrt ? platform::PageRule::WithinLastPage : platform::PageRule::AcrossPages;
    switch (platform::appendInPlace(datei, basis.bytes, *anhang, seiten)) {
    case platform::Appended::Done:
        return true;
    case platform::Appended::Changed:
        return false;
    case platform::Appended::NotInPlace:
        break;
    }
    return platform::replaceFileIfUnchanged(datei, basis.bytes, geschrieben);
}

// The list takes the lines of the file just written, as a reader gets them.
void listeNachfuehren(const QString& datei, Grundlage basis, const QStringList& neue, const QByteArray& geschrieben)
{
    transaktionFile->lines = QStringList();   // so that lines taken from it grow in place
    QStringList zeilen = std::move(basis.zeilen);
    zeilen += TextList::asStored(neue, basis.encoding);
    transaktionFile->lines = std::move(zeilen);
    transaktionFileBytes = geschrieben;
    transaktionFileDatei = datei;
}

// The lock that every desk takes to read, compare and write the day files
// of a folder, also desks on other computers sharing it.
QString sperrDatei(const QString& datei)
{
    return QFileInfo(datei).path() + QStringLiteral("/.sperre");
}

// Writes the kept lines of `datei` and then `neue` to it, under the lock.
// The list follows when it belongs to that file, and with `listeNehmen` in
// any case; the kept lines leave the list on disk. Raises when the file
// cannot be read or written; then nothing changes.
void tagesdateiSchreiben(const QString& datei, const QStringList& neue, bool listeNehmen)
{
    const QStringList gemerkt = ausstehend().value(datei);
    Grundlage basis;
    QStringList zeilen;
    QByteArray geschrieben;
    {
        const platform::FileLock sperre(sperrDatei(datei));
        do {
            basis = grundlage(datei);
            zeilen = nochNichtGespeichert(gemerkt, basis) + neue;
        } while (!schreiben(datei, basis, zeilen, sperre.held(), geschrieben));
    }
    ausstehend().remove(datei);
    if (listeNehmen || datei == transaktionFileDatei)
        listeNachfuehren(datei, std::move(basis), zeilen, geschrieben);
    if (!gemerkt.isEmpty()) {
        try {
            nachtragsliste::streichen(datei, gemerkt);
        } catch (const platform::DeskError&) {
            // The next start finds these lines in their file and drops them.
        }
    }
}

// Kept lines go to their files; a day that still fails keeps its lines for
// the next time.
void ausstehendeSchreiben()
{
    for (const QString& datei : ausstehend().keys()) {
        try {
            tagesdateiSchreiben(datei, {}, false);
        } catch (const platform::DeskError&) {
        }
    }
}

// Keeps the line of a failed write on disk; raises ZeileNichtGesichert with
// the write's error when even that fails.
void zeileVormerken(const QString& datei, const QString& zeile, const platform::DeskError& fehler)
{
    ausstehend()[datei] << zeile;
    try {
        nachtragsliste::vormerken(datei, zeile);
    } catch (const platform::DeskError&) {
        throw ZeileNichtGesichert(fehler.message());
    }
}

} // namespace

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
    const QString zeile = transaktion.zeile();
    try {
        tagesdateiSchreiben(datei, {zeile}, true);
    } catch (const platform::DeskError& fehler) {
        zeileVormerken(datei, zeile, fehler);
        throw;
    }
    ausstehendeSchreiben();
}

void ausstehendeZeilenNachtragen()
{
    try {
        ausstehend() = nachtragsliste::lesen();
    } catch (const platform::DeskError&) {
        return;   // the list stays as it is, for a start that can read it
    }
    ausstehendeSchreiben();
}

void ausstehendeZeilenVergessen()
{
    ausstehend().clear();
}
