// The day file's writer.
//
// THE LOCK
// A day file is read, compared and written under an exclusive flock lock on
// ".sperre" in its folder (platform::FileLock), which every desk takes, also
// a desk on another computer that shares the folder where the file system
// passes flock locks on to the server. A desk waits up to ten seconds for
// another one's lock, with the wait cursor, then the write fails. Where no
// lock can be had (a file system without locks, NFS with a lock file that
// the desk may only read, a lock file that can be neither opened nor made),
// the desk goes on without it; then it never replaces a file whole.
//
// THE LINES
// The file is written from the list of the lines it held when this desk
// last wrote it (transaktionFile), against the file as read now:
// - A line of the list that the file lacks was deleted by hand and comes
//   back after the line before it in the list;
// - unless a line of the file that the list lacks carries its transaction
//   number (its first field), and no other line that the file lacks does:
//   then it was changed by hand. The desk's own line (one that it wrote, or
//   found in the file when it first read it) takes its place again; a line
//   that the list took from the file since (another desk's payment, or a
//   line changed by hand: transaktionFileFremde) gives way to the file's,
//   so that two desks never put back their two versions in turn.
// - Every other line of the file stays where it is: another desk's
//   payments, lines added by hand, lines the desk could not read at start.
// After every write that returns normally, transaktionFile holds exactly
// the lines that a reader gets from the file as written, and
// transaktionFileBytes the bytes written.
//
// THE WAYS OF WRITING
// Each write reads the whole file and works out one plan (planen), then
// carries it out (ausfuehren):
// - Anlegen: there is no file (a new day, or deleted by hand). It is made
//   with the kept lines and the new one in the list's encoding, through a
//   temporary file that takes the name only while no file has it. Where the
//   file system can give the temporary file no second name without
//   replacing (a Windows share through smbnetfs), the file is made under its
//   name only while no file has it (an exclusive create) and then written,
//   so that a crash or a failed write in between can leave it short: its
//   last line without its line break, as any reader takes it.
// - Anhaengen: bytes go to the file's end as it is at that moment
//   (O_APPEND), after a look that the file still holds what was read. They
//   are made such that a reader sees the file's lines unchanged and the new
//   ones after them, in the file's own encoding (TextList::bytesToAppend).
// - Ersetzen, only with the lock: the file is replaced whole through a
//   temporary file renamed over it, once the file still holds what was
//   read. It is chosen where lines come back or take the place of lines
//   changed by hand (the file written from its lines); where an append
//   would cross a page boundary of the file (its bytes and the appended
//   ones: the kernel writes within one page at once, so that neither a
//   kill nor a full disk can cut such an append, and a replace cannot be
//   cut either); and where no appended bytes can leave the file's lines as
//   they are (half a UTF-16 character at its end: the file written from the
//   lines a reader sees). Where a failed rename took the file away
//   (smbnetfs), the new file is written under its name directly before the
//   write fails.
// Without the lock every write is Anlegen or Anhaengen: lines that come back
// go to the file's end with the new one; a line changed by hand stays as the
// file has it; an append may cross pages; a file that no bytes can follow
// fails the write. Two desks that put back the same lost line at the same
// moment may both append it: one line twice, none lost.
//
// THE RETRY
// Where the file was made, changed or removed between the read and the
// write (by a desk without the lock, or by hand), nothing is written, and the
// file is read and planned again.
//
// THE SYNCS
// - Anhaengen: fdatasync of the file before the write counts.
// - Anlegen and Ersetzen: fsync and close of the temporary file before the
//   rename (or fsync of the file made under its name), then fsync of the
//   folder, so that the new name survives a power loss.
//   A new file also syncs the two folders above it again (made at start),
//   so that a sync that failed there fails this write.
// - A kept line: appended to the list of kept lines in the state folder
//   with fsync of the list and of its folder, before the failure is told.
// A failure after the new content is in place (a folder's sync) is
// platform::WrittenButNotDurable; transaktionSpeichern treats it as
// any failed write.
#include "desk/DayFile.h"

#include "core/UnitTcUtils.h"
#include "desk/Nachtragsliste.h"
#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

using platform::TextEncoding;
using platform::TextList;

namespace {

// Lines of payments whose write failed, by day file, in payment order.
nachtragsliste::Zeilen& ausstehend()
{
    static nachtragsliste::Zeilen zeilen;
    return zeilen;
}

enum class Weg { Anlegen, Anhaengen, Ersetzen };

// One write of a day file, worked out from the file as read.
struct Plan {
    Weg weg;
    QByteArray vorher;     // the file as read; empty for Anlegen
    QByteArray bytes;      // the new file, or the bytes to append
    // The lines a reader gets from the file once written: `bisher`, then `dazu`.
    QStringList bisher;
    QStringList dazu;
    // Those of them that the list takes from the file (transaktionFileFremde).
    QHash<QString, int> fremde;
};

// A line's transaction number: its first field, where a ";" ends it.
QString nummer(const QString& zeile)
{
    const qsizetype ende = zeile.indexOf(QLatin1Char(';'));
    return ende > 0 ? zeile.left(ende) : QString();
}

// The list as it reads back from the file's present encoding, which may
// differ from the one the list was read in (a file saved anew by hand).
struct Liste {
    QStringList zeilen;
    QHash<QString, int> fremde;
};

Liste listeIn(TextEncoding encoding)
{
    const TextEncoding bisher = TextList::appendEncoding(*transaktionFileBytes, transaktionFile->encoding);
    if (encoding == bisher)
        return {transaktionFile->lines, transaktionFileFremde};
    Liste liste{TextList::asStored(transaktionFile->lines, encoding), {}};
    for (auto it = transaktionFileFremde.cbegin(); it != transaktionFileFremde.cend(); ++it)
        liste.fremde[TextList::asStored(it.key(), encoding)] += it.value();
    return liste;
}

// The file's lines against those of the list it was last written from.
struct Abgleich {
    // The file's lines with the list's put back: a lost line after the line
    // before it in the list, an own line changed by hand in its place.
    QStringList zeilen;
    // The lost lines, in list order; lines changed by hand are not among them.
    QStringList verloren;
    bool dateiWeicht = false;   // the file lost lines of the list, or changed own ones
};

// Lines are matched with their repeats: the n-th time a line stands in the
// list, the n-th time it stands in the file. A line of the file that the list
// lacks, whose number is that of exactly one line of the list that the file
// lacks, is that line changed by hand: the desk's own line takes its place
// again, while one that the list took from the file (another desk's, or one
// changed by hand before) gives way to the file's, so that two desks never
// put their two versions back in turn. No line of the file is dropped or
// moved.
Abgleich abgleichen(const Liste& liste, const QStringList& datei)
{
    QHash<QString, QList<qsizetype>> stellen;   // each line's places in the file
    for (qsizetype i = 0; i < datei.size(); ++i)
        stellen[datei[i]] << i;
    QHash<QString, qsizetype> vergeben;
    QHash<QString, int> fremde = liste.fremde;
    QSet<qsizetype> getroffen;   // places of the file that the list holds
    struct Fehlend {
        QString zeile;
        qsizetype vor;   // the place of the file's line before it in the list
        bool eigene;
    };
    QList<Fehlend> fehlend;
    QHash<QString, int> fehlendeNummern;
    qsizetype anker = -1;
    for (const QString& z : liste.zeilen) {
        const QList<qsizetype> orte = stellen.value(z);
        qsizetype& n = vergeben[z];
        if (n < orte.size()) {
            anker = orte[n++];
            getroffen.insert(anker);
            continue;
        }
        int& f = fremde[z];
        fehlend.append({z, anker, f == 0});
        f = std::max(f - 1, 0);
        ++fehlendeNummern[nummer(z)];
    }
    Abgleich abgleich;
    if (fehlend.isEmpty()) {
        abgleich.zeilen = datei;
        return abgleich;
    }
    QHash<QString, qsizetype> geaenderteStelle;   // number -> its place in the file
    for (qsizetype i = 0; i < datei.size(); ++i) {
        const QString n = nummer(datei[i]);
        if (!getroffen.contains(i) && !n.isEmpty() && fehlendeNummern.value(n) == 1 && !geaenderteStelle.contains(n))
            geaenderteStelle.insert(n, i);
    }
    QStringList zeilen = datei;
    QList<QStringList> danach(datei.size() + 1);   // [i + 1]: lost lines after the file's line i
    for (const Fehlend& f : std::as_const(fehlend)) {
        const auto geaendert = geaenderteStelle.constFind(nummer(f.zeile));
        if (geaendert == geaenderteStelle.cend()) {
            danach[f.vor + 1] << f.zeile;
            abgleich.verloren << f.zeile;
            abgleich.dateiWeicht = true;
        } else if (f.eigene) {
            zeilen[*geaendert] = f.zeile;
            abgleich.dateiWeicht = true;
        }
    }
    abgleich.zeilen = danach[0];
    for (qsizetype i = 0; i < zeilen.size(); ++i)
        abgleich.zeilen << zeilen[i] << danach[i + 1];
    return abgleich;
}

// The lines of the file as planned that the list takes from it: all but
// the desk's own, which are those of the list that are not taken, and the
// lines it writes now.
QHash<QString, int> fremdeDanach(const Liste& liste, const QStringList& geschrieben, const Plan& plan)
{
    QHash<QString, int> eigene;
    for (const QString& z : liste.zeilen)
        ++eigene[z];
    for (auto it = liste.fremde.cbegin(); it != liste.fremde.cend(); ++it)
        eigene[it.key()] -= it.value();
    for (const QString& z : geschrieben)
        ++eigene[z];
    QHash<QString, int> fremde;
    for (const QStringList* teil : {&plan.bisher, &plan.dazu}) {
        for (const QString& z : *teil) {
            int& e = eigene[z];
            if (e > 0)
                --e;
            else
                ++fremde[z];
        }
    }
    return fremde;
}

// Drops the kept lines that the file already holds, counting repeats: a
// write that failed late (its sync, say) may have stored its line after all.
QStringList nochNichtGespeichert(const QStringList& gemerkt, const QStringList& dateiZeilen, TextEncoding encoding)
{
    if (gemerkt.isEmpty())
        return {};
    QHash<QString, int> vorhanden;
    for (const QString& z : dateiZeilen)
        ++vorhanden[z];
    QStringList offen;
    for (const QString& z : gemerkt) {
        int& anzahl = vorhanden[TextList::asStored(z, encoding)];
        if (anzahl > 0)
            --anzahl;
        else
            offen << z;
    }
    return offen;
}

// A file written whole from its lines.
Plan ganzeDatei(Weg weg, QByteArray vorher, const QStringList& zeilen, TextEncoding encoding)
{
    QByteArray bytes = TextList{zeilen, encoding}.toBytes();
    QStringList gelesen = TextList::fromBytes(bytes).lines;
    return {weg, std::move(vorher), std::move(bytes), {}, std::move(gelesen), {}};
}

// `neue` after the file's lines, in the file's `encoding`: appended where
// that is safe; else, with the lock, the file replaced by its bytes and the
// appended ones, or, where no bytes can follow its own, written whole.
Plan anhaengen(const QString& datei, const QByteArray& vorher, QStringList dateiZeilen, const QStringList& neue,
               TextEncoding encoding, const platform::FileLock& sperre)
{
    const std::optional<QByteArray> anhang = TextList::bytesToAppend(vorher, neue, transaktionFile->encoding);
    if (!anhang && !sperre.held())
        throw platform::FileError(platform::FileStep::Write, datei, platform::FileFault::NoAppendWithoutLock);
    if (!anhang)
        return ganzeDatei(Weg::Ersetzen, vorher, dateiZeilen + neue, encoding);
    if (sperre.held() && !platform::fitsInLastPage(vorher.size(), anhang->size()))
        return {Weg::Ersetzen, vorher, vorher + *anhang, std::move(dateiZeilen), TextList::asStored(neue, encoding), {}};
    return {Weg::Anhaengen, vorher, *anhang, std::move(dateiZeilen), TextList::asStored(neue, encoding), {}};
}

// The one write that puts the kept lines `gemerkt` and then `neue` into the
// file `datei`, read as `bytes` (nothing when it does not exist).
Plan planen(const QString& datei, const std::optional<QByteArray>& bytes, const QStringList& gemerkt,
            const QStringList& neue, const platform::FileLock& sperre)
{
    if (!bytes)
        return ganzeDatei(Weg::Anlegen, {}, gemerkt + neue, transaktionFile->encoding);
    const bool dateiDerListe = datei == transaktionFileDatei && transaktionFileBytes;
    const bool wieGeschrieben = dateiDerListe && *bytes == *transaktionFileBytes;
    // The list holds the lines of its file as a reader gets them.
    const QStringList dateiZeilen = wieGeschrieben ? transaktionFile->lines : TextList::fromBytes(*bytes).lines;
    const TextEncoding encoding = TextList::appendEncoding(*bytes, transaktionFile->encoding);
    const QStringList dazu = nochNichtGespeichert(gemerkt, dateiZeilen, encoding) + neue;
    if (!dateiDerListe)   // a file the desk takes anew: its lines count as its own
        return anhaengen(datei, *bytes, dateiZeilen, dazu, encoding, sperre);
    if (wieGeschrieben) {
        Plan plan = anhaengen(datei, *bytes, dateiZeilen, dazu, encoding, sperre);
        plan.fremde = transaktionFileFremde;
        return plan;
    }
    // The file changed since this desk wrote it.
    const Liste liste = listeIn(encoding);
    const Abgleich abgleich = abgleichen(liste, dateiZeilen);
    Plan plan = !abgleich.dateiWeicht ? anhaengen(datei, *bytes, dateiZeilen, dazu, encoding, sperre)
        : sperre.held()               ? ganzeDatei(Weg::Ersetzen, *bytes, abgleich.zeilen + dazu, encoding)
                                      : anhaengen(datei, *bytes, dateiZeilen, abgleich.verloren + dazu, encoding, sperre);
    plan.fremde = fremdeDanach(liste, TextList::asStored(dazu, encoding), plan);
    return plan;
}

// A new day file is durable only together with the folders above it, made
// at start: their entries are synced again, so that a sync that failed then
// fails this write.
void ordnerSichern(const QString& datei)
{
    const QString tagesOrdner = QFileInfo(datei).path();
    try {
        platform::syncFolderHolding(tagesOrdner);
        platform::syncFolderHolding(QFileInfo(tagesOrdner).path());
    } catch (const platform::FileError& fehler) {
        throw platform::WrittenButNotDurable(platform::FileStep::Write, datei, fehler.errnum());
    }
}

enum class Ausgang { Geschrieben, InzwischenGeaendert };

// Carries out the plan; nothing is written where the file was made, changed
// or removed since it was read.
Ausgang ausfuehren(const QString& datei, const Plan& plan)
{
    bool geschrieben = false;
    switch (plan.weg) {
    case Weg::Anlegen:
        geschrieben = platform::createFileAtomically(datei, plan.bytes);
        if (geschrieben)
            ordnerSichern(datei);
        break;
    case Weg::Anhaengen:
        geschrieben = platform::appendIfUnchanged(datei, plan.vorher, plan.bytes);
        break;
    case Weg::Ersetzen:
        geschrieben = platform::replaceFileIfUnchanged(datei, plan.vorher, plan.bytes);
        break;
    }
    return geschrieben ? Ausgang::Geschrieben : Ausgang::InzwischenGeaendert;
}

// The list takes the file as written.
void listeNachfuehren(const QString& datei, Plan plan)
{
    transaktionFile->lines = QStringList();   // so that lines taken from it grow in place
    QStringList zeilen = std::move(plan.bisher);
    zeilen += plan.dazu;
    transaktionFile->lines = std::move(zeilen);
    transaktionFileBytes = plan.weg == Weg::Anhaengen ? plan.vorher + plan.bytes : plan.bytes;
    transaktionFileDatei = datei;
    transaktionFileFremde = std::move(plan.fremde);
}

// The lock that every desk takes to read, compare and write the day files
// of a folder, also desks on other computers sharing it.
QString sperrDatei(const QString& datei)
{
    return QFileInfo(datei).path() + QStringLiteral("/.sperre");
}

// Why a day file is written: a payment's file becomes the list's file; the
// write of kept lines leaves the list with its own file.
enum class Anlass { Zahlung, Nachtrag };

// Writes the kept lines of `datei` and then `neue` to it. The kept lines
// leave the list on disk. Raises when the file cannot be read or written;
// then neither the list nor the kept lines change.
void tagesdateiSchreiben(const QString& datei, const QStringList& neue, Anlass anlass)
{
    const QStringList gemerkt = ausstehend().value(datei);
    Plan plan;
    {
        const platform::FileLock sperre(sperrDatei(datei));
        do {
            plan = planen(datei, platform::readFileIfPresent(datei), gemerkt, neue, sperre);
        } while (ausfuehren(datei, plan) == Ausgang::InzwischenGeaendert);
    }
    ausstehend().remove(datei);
    if (anlass == Anlass::Zahlung || datei == transaktionFileDatei)
        listeNachfuehren(datei, std::move(plan));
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
            tagesdateiSchreiben(datei, {}, Anlass::Nachtrag);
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
        tagesdateiSchreiben(datei, {zeile}, Anlass::Zahlung);
    } catch (const platform::DeskError& fehler) {
        // Every failure keeps the line on disk and reaches the cashier, also
        // WrittenButNotDurable, whose line is in the file but may not survive
        // a power loss: the next write finds it there and drops it from the
        // kept lines, and a start after a power loss writes it again.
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
