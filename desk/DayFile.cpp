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

// Whether the list on disk may hold lines; only then is it brought up to date.
bool& nachtragslisteBenutzt()
{
    static bool benutzt = false;
    return benutzt;
}

QByteArray zeilenBytes(const QStringList& zeilen, TextEncoding encoding)
{
    QString text;
    for (const QString& z : zeilen)
        text += z + QLatin1String("\r\n");
    return TextList::encode(text, encoding);
}

// The lines as a reader gets them back from their bytes in `encoding`.
QStringList wieGespeichert(const QStringList& zeilen, TextEncoding encoding)
{
    QStringList gespeichert;
    for (const QString& z : zeilen)
        gespeichert << TextList::decode(TextList::encode(z, encoding), encoding);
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
    Neu,     // no file yet: it is started in the list's encoding
    Liste,   // the list is exactly the file: written from the list
    Fremd,   // the file holds what the list does not: its bytes stay
};

struct Grundlage {
    Stand stand;
    QByteArray bytes;        // what goes in front of the new lines
    TextEncoding encoding;   // of the new lines
};

// Raises when an existing file cannot be read: it is never replaced unread.
Grundlage grundlage(const QString& datei)
{
    const TextEncoding listenKodierung = transaktionFile->encoding;
    if (!QFileInfo::exists(datei))
        return {Stand::Neu, TextList::bom(listenKodierung), listenKodierung};
    if (datei == transaktionFileDatei && transaktionFileBytes)
        return {Stand::Liste, *transaktionFileBytes, listenKodierung};
    QByteArray bytes = platform::readWholeFile(datei);
    const TextEncoding encoding = TextList::encodingOf(bytes);
    zeilenendeSichern(bytes, encoding);
    return {Stand::Fremd, bytes, encoding};
}

// The list takes the lines of the file just written, as a reader gets them.
void listeNachfuehren(const QString& datei, const Grundlage& grundlage, const QStringList& neue,
                      const QByteArray& bytes)
{
    switch (grundlage.stand) {
    case Stand::Neu:
        transaktionFile->lines.clear();
        [[fallthrough]];
    case Stand::Liste:
        transaktionFile->lines += wieGespeichert(neue, grundlage.encoding);
        transaktionFileBytes = bytes;
        break;
    case Stand::Fremd:
        transaktionFile->lines = TextList::fromBytes(bytes).lines;
        transaktionFileBytes.reset();
        if (transaktionFile->toBytes() == bytes)
            transaktionFileBytes = bytes;
        break;
    }
    transaktionFileDatei = datei;
}

// Writes the kept lines of `datei` to it. The list follows when it belongs to
// that file, and with `listeNehmen` in any case. Raises when the file cannot
// be read or written; then nothing changes.
void tagesdateiSchreiben(const QString& datei, bool listeNehmen)
{
    const QStringList neue = ausstehend().value(datei);
    const Grundlage basis = grundlage(datei);
    const QByteArray neueBytes = zeilenBytes(neue, basis.encoding);
    const QByteArray bytes = basis.bytes + neueBytes;
    if (!platform::appendInPlace(datei, basis.bytes, neueBytes))
        platform::writeFileAtomically(datei, bytes);
    ausstehend().remove(datei);
    if (listeNehmen || datei == transaktionFileDatei)
        listeNachfuehren(datei, basis, neue, bytes);
}

// Kept lines go to their files; a day that still fails keeps its lines for
// the next time. Then the list on disk holds what is still kept.
void ausstehendeSchreiben()
{
    for (const QString& datei : ausstehend().keys()) {
        try {
            tagesdateiSchreiben(datei, false);
        } catch (const platform::DeskError&) {
        }
    }
    if (!nachtragslisteBenutzt())
        return;
    try {
        nachtragsliste::ersetzen(ausstehend());
        nachtragslisteBenutzt() = !ausstehend().isEmpty();
    } catch (const platform::DeskError&) {
        // The next start drops the lines that are in their files by then.
    }
}

// Keeps the line of a failed write on disk; raises ZeileNichtGesichert with
// the write's error when even that fails.
void zeileVormerken(const QString& datei, const QString& zeile, const platform::DeskError& fehler)
{
    try {
        nachtragsliste::vormerken(datei, zeile);
        nachtragslisteBenutzt() = true;
    } catch (const platform::DeskError&) {
        throw ZeileNichtGesichert(fehler.message());
    }
}

// Drops kept lines that their file already holds: a desk ended between
// writing a day file and updating the list on disk must not write them twice.
void schonGeschriebeneStreichen(const QString& datei, QStringList& zeilen)
{
    QByteArray bytes;
    try {
        bytes = platform::readWholeFile(datei);
    } catch (const platform::DeskError&) {
        return;
    }
    const TextEncoding encoding = TextList::encodingOf(bytes);
    QHash<QString, int> vorhanden;
    const QByteArrayView text = QByteArrayView(bytes).sliced(TextList::bom(encoding).size());
    for (const QString& z : TextList::splitLines(TextList::decode(text, encoding)))
        ++vorhanden[z];
    QStringList offen;
    for (const QString& z : zeilen) {
        int& anzahl = vorhanden[TextList::decode(TextList::encode(z, encoding), encoding)];
        if (anzahl > 0)
            --anzahl;
        else
            offen << z;
    }
    zeilen = offen;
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
    ausstehend()[datei] << zeile;
    try {
        tagesdateiSchreiben(datei, true);
    } catch (const platform::DeskError& fehler) {
        zeileVormerken(datei, zeile, fehler);
        throw;
    }
    ausstehendeSchreiben();
}

void ausstehendeZeilenNachtragen()
{
    platform::removeLeftoverTemporaryFiles(transaktionsPfad, QStringLiteral("Transaktion vom *.txt"));
    ausstehend() = nachtragsliste::lesen();
    if (ausstehend().isEmpty())
        return;
    nachtragslisteBenutzt() = true;
    for (auto it = ausstehend().begin(); it != ausstehend().end(); ++it)
        schonGeschriebeneStreichen(it.key(), it.value());
    ausstehendeSchreiben();
}

void ausstehendeZeilenVergessen()
{
    ausstehend().clear();
    nachtragslisteBenutzt() = false;
}
