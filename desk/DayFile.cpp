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

QByteArray zeilenBytes(const QStringList& zeilen, TextEncoding encoding)
{
    QString text;
    for (const QString& z : zeilen)
        text += z + QLatin1String("\r\n");
    return TextList::encode(text, encoding);
}

// A line as a reader gets it back from its bytes in `encoding`.
QString wieGespeichert(const QString& zeile, TextEncoding encoding)
{
    return TextList::decode(TextList::encode(zeile, encoding), encoding);
}

QStringList wieGespeichert(const QStringList& zeilen, TextEncoding encoding)
{
    QStringList gespeichert;
    for (const QString& z : zeilen)
        gespeichert << wieGespeichert(z, encoding);
    return gespeichert;
}

// New lines begin a line of their own, also after a last line without its
// line break or a code unit cut in half.
void zeilenendeSichern(QByteArray& bytes, TextEncoding encoding)
{
    if (bytes.size() <= TextList::bom(encoding).size())
        return;
    const qsizetype einheit = TextList::unitSize(encoding);
    if (bytes.size() % einheit != 0)
        bytes.append('\0');
    const QString letztes = TextList::decode(QByteArrayView(bytes).last(einheit), encoding);
    if (letztes != QLatin1String("\n") && letztes != QLatin1String("\r"))
        bytes += TextList::encode(QStringLiteral("\r\n"), encoding);
}

// How a day file stands before new lines go to it.
enum class Stand {
    Neu,      // no file yet: it is started in the list's encoding
    Liste,    // the file lost or changed lines of the list it was written
              // from (by hand): it is written from the list again
    Weiter,   // otherwise: its bytes stay and the new lines follow them
};

struct Grundlage {
    Stand stand;
    QByteArray bytes;        // what goes in front of the new lines
    TextEncoding encoding;   // of the new lines
    bool warListe;           // the file was exactly the list
};

// Looks at the day file: only a file that the system says does not exist
// counts as missing, and one that cannot be read raises, so that it is
// never replaced unread. Lines that other desks added after the list's are
// kept.
Grundlage grundlage(const QString& datei)
{
    const TextEncoding listenKodierung = transaktionFile->encoding;
    std::optional<QByteArray> bytes = platform::readFileIfPresent(datei);
    if (!bytes)
        return {Stand::Neu, TextList::bom(listenKodierung), listenKodierung, false};
    const bool listeGehoertDazu = datei == transaktionFileDatei && transaktionFileBytes;
    if (listeGehoertDazu && !bytes->startsWith(*transaktionFileBytes))
        return {Stand::Liste, *transaktionFileBytes, listenKodierung, false};
    const TextEncoding encoding = TextList::encodingOf(*bytes);
    const bool warListe = listeGehoertDazu && *bytes == *transaktionFileBytes;
    zeilenendeSichern(*bytes, encoding);
    return {Stand::Weiter, *bytes, encoding, warListe};
}

// Drops the kept lines that the file already holds, counting repeats: a
// write that failed late (its sync, say) may have stored its line after all.
QStringList nochNichtGespeichert(const QStringList& zeilen, const Grundlage& basis)
{
    if (zeilen.isEmpty())
        return {};
    QHash<QString, int> vorhanden;
    for (const QString& z : TextList::fromBytes(basis.bytes).lines)
        ++vorhanden[z];
    QStringList offen;
    for (const QString& z : zeilen) {
        int& anzahl = vorhanden[wieGespeichert(z, basis.encoding)];
        if (anzahl > 0)
            --anzahl;
        else
            offen << z;
    }
    return offen;
}

// Writes the file; false when it was missing and has been made meanwhile.
bool schreiben(const QString& datei, const Grundlage& basis, const QByteArray& neueBytes)
{
    const QByteArray bytes = basis.bytes + neueBytes;
    switch (basis.stand) {
    case Stand::Neu:
        return platform::createFileAtomically(datei, bytes);
    case Stand::Liste:
        platform::writeFileAtomically(datei, bytes);
        return true;
    case Stand::Weiter:
        if (!platform::appendInPlace(datei, basis.bytes, neueBytes))
            platform::writeFileAtomically(datei, bytes);
        return true;
    }
    return true;
}

// The list takes the lines of the file just written, as a reader gets them.
void listeNachfuehren(const QString& datei, const Grundlage& basis, const QStringList& neue, const QByteArray& bytes)
{
    if (basis.stand == Stand::Neu)
        transaktionFile->lines.clear();
    if (basis.stand == Stand::Weiter && !basis.warListe) {
        transaktionFile->lines = TextList::fromBytes(bytes).lines;
        transaktionFileBytes.reset();
        if (transaktionFile->toBytes() == bytes)
            transaktionFileBytes = bytes;
    } else {
        transaktionFile->lines += wieGespeichert(neue, basis.encoding);
        transaktionFileBytes = bytes;
    }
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
    QByteArray neueBytes;
    {
        const platform::FileLock sperre(sperrDatei(datei));
        do {
            basis = grundlage(datei);
            zeilen = nochNichtGespeichert(gemerkt, basis) + neue;
            neueBytes = zeilenBytes(zeilen, basis.encoding);
        } while (!schreiben(datei, basis, neueBytes));
    }
    ausstehend().remove(datei);
    if (listeNehmen || datei == transaktionFileDatei)
        listeNachfuehren(datei, basis, zeilen, basis.bytes + neueBytes);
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
