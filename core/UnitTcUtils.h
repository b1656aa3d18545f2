// Process-wide settings, the day-file folder and today's day list, the link to
// the payment library, and the shared display routines.
#pragma once

#include "platform/TextList.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Settings, read from the settings file by Initialisierung.
extern qint32 einstellungen_DialogTyp;
extern bool einstellungen_BetragTyp;
extern qint32 einstellungen_BonTyp;
extern qint32 einstellungen_BonGroesse;
extern bool einstellungen_TagestransaktionenDialog;
extern qint32 einstellungen_aufloesungModus;
extern QString einstellungen_Ueberweisungstext;
extern QString einstellungen_ErstelltVon;

// The day-file folder; ends with a separator.
extern QString transaktionsPfad;
// Today's day file as lines; from the first payment on, the lines of the day
// file last written. Freed when the main window closes.
extern std::unique_ptr<platform::TextList> transaktionFile;
// The day file that transaktionFile holds the lines of.
extern QString transaktionFileDatei;
// That file's bytes as loaded at start or last written, of which the list
// holds the lines; empty when the file could not be read at start.
extern std::optional<QByteArray> transaktionFileBytes;
// Lines of the list, with their counts, that it took from its file while the
// desk held it: another desk's payments, lines added or changed by hand.
// The desk leaves them to whoever wrote them and never puts them back. The
// lines of a file as the desk first reads it count as its own.
extern QHash<QString, int> transaktionFileFremde;

// The settings file's section and keys, for its reader and its writer.
inline const QString iniSection = QStringLiteral("DiridAvuzeru");
namespace iniKey {
inline const QString DialogEinstellungen = QStringLiteral("DialogEinstellungen");
inline const QString BetragModus = QStringLiteral("BetragModus");
inline const QString BonTyp = QStringLiteral("BonTyp");
inline const QString BonGroesse = QStringLiteral("BonGroesse");
inline const QString TagestransaktionenDialog = QStringLiteral("TagestransaktionenDialog");
inline const QString AufloesungModus = QStringLiteral("AufloesungModus");
inline const QString Ueberweisungstext = QStringLiteral("Ueberweisungstext");
inline const QString ErstelltVon = QStringLiteral("ErstelltVon");
} // namespace iniKey

void Initialisierung();

// At start: removes the temporary files that killed writes left beside the
// desk's files (day files, settings file, receipt text, logo, its own state
// files); those that a live writer holds stay.
void temporaereDateienEntfernen();
QString GetNetBIOSComputerName();

// A file of the current working directory. A working directory that has
// vanished is taken as ".", never as the file-system root.
QString arbeitsDatei(const QString& name);

// The receipt's closing text and logo, in the working directory.
QString bonTextDatei();
QString logoDatei();

// The most of the closing text that a receipt prints, and reads of its
// file: far more than any closing text holds (up to some ten pages of
// roll), so that only a stray huge file is cut rather than printed page
// after page.
inline constexpr platform::TextBound bonTextGrenze{.lines = 200, .characters = 10000};

// The per-computer folder below the current working directory, and the
// settings file in it.
QString computerOrdner();
QString einstellungsDatei();

// The dashed date of day-file names and lines: the short date with every "/"
// and then every "." replaced by "-".
QString datumText(const QDate& date);
// transaktionsPfad + "Transaktion vom " + datumText + ".txt"
QString transaktionsDateiName(const QDate& date);

// A text as the payment library takes it: NUL-terminated UTF-16, never null.
inline const char16_t* libText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The payment library's answer for an information key pair, copied at once;
// a null answer is empty.
QString Info(const QString& typ, const QString& feld);

class QDialog;

// Shows Text in the message window. A payment message (sollMonitor 1) goes to
// the second monitor when the library asks for it ("2monitore" answers "JA")
// and a second monitor is there; only then can it close by itself after
// TimerSec seconds.
void Dialog(qint32 sollMonitor, qint32 TimerSec, const QString& Text);

// Shows a window modally: borderless in the tablet layout, otherwise with a
// sizeable frame in the normal window state.
void tolvaShowModal(QDialog* form);

namespace platform::report {
struct Layout;
}

// Give a report layout the roll width of the settings (einstellungen_BonGroesse
// millimetres), then preview it modally or print it once.
void tolvaRepPreview(platform::report::Layout& rep);
void tolvaRepPrint(platform::report::Layout& rep);
