/*
 * Holds the process-wide settings and today's day-file state, builds every file path below the
 * current working directory, and wraps the payment library and the modal display routines.
 * Initialisierung sets the day-file folder, loads today's day file into transaktionFile and then
 * reads the settings, so transaktionsPfad and the settings are valid only after it has run. Dialog
 * fills and shows the shared formDialog, which must already exist. The report routines stamp the
 * configured roll width on a layout before previewing or printing it.
 */
#include "core/UnitTcUtils.h"

#include "core/UnitDialog.h"
#include "paylib/rizuzuruz.h"
#include "platform/AtomicFile.h"
#include "platform/ComputerName.h"
#include "platform/DeskError.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "platform/Screens.h"
#include "platform/report/Output.h"
#include "platform/SystemLocale.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

qint32 einstellungen_DialogTyp = 0;
bool einstellungen_BetragTyp = false;
qint32 einstellungen_BonTyp = 0;
qint32 einstellungen_BonGroesse = 0;
bool einstellungen_TagestransaktionenDialog = false;
qint32 einstellungen_aufloesungModus = 0;
QString einstellungen_Ueberweisungstext;
QString einstellungen_ErstelltVon;

QString transaktionsPfad;
std::unique_ptr<platform::TextList> transaktionFile;
QString transaktionFileDatei;
std::optional<QByteArray> transaktionFileBytes;
QHash<QString, int> transaktionFileFremde;

namespace {

// Missing keys fall back to these defaults: a roll width of 80 mm, the day-transactions dialog on,
// and everything else 0, false or empty.
void einstellungenLesen()
{
    const platform::IniFile ini(einstellungsDatei());
    einstellungen_DialogTyp = ini.readInteger(iniSection, iniKey::DialogEinstellungen, 0);
    einstellungen_BetragTyp = ini.readBool(iniSection, iniKey::BetragModus, false);
    einstellungen_BonGroesse = ini.readInteger(iniSection, iniKey::BonGroesse, 80);
    einstellungen_BonTyp = ini.readInteger(iniSection, iniKey::BonTyp, 0);
    einstellungen_TagestransaktionenDialog = ini.readBool(iniSection, iniKey::TagestransaktionenDialog, true);
    einstellungen_aufloesungModus = ini.readInteger(iniSection, iniKey::AufloesungModus, 0);
    einstellungen_Ueberweisungstext = ini.readString(iniSection, iniKey::Ueberweisungstext, QString());
    einstellungen_ErstelltVon = ini.readString(iniSection, iniKey::ErstelltVon, QString());
}

} // namespace

QString GetNetBIOSComputerName()
{
    return platform::netbiosComputerName();
}

QString arbeitsDatei(const QString& name)
{
    const QString cwd = QDir::currentPath();
    // QDir::currentPath is empty when the working directory has gone; "." keeps the path relative.
    return (cwd.isEmpty() ? QStringLiteral(".") : cwd) + QLatin1Char('/') + name;
}

QString bonTextDatei()
{
    return arbeitsDatei(QStringLiteral("tolvaBonText.txt"));
}

QString logoDatei()
{
    return arbeitsDatei(QStringLiteral("logo.bmp"));
}

QString computerOrdner()
{
    return arbeitsDatei(GetNetBIOSComputerName());
}

QString einstellungsDatei()
{
    // The settings file sits in the per-computer folder, named after the NetBIOS computer name.
    return computerOrdner() + QStringLiteral("/diridavuzeru.ini");
}

QString datumText(const QDate& date)
{
    QString text = platform::SystemLocale::current().formatShortDate(date);
    // A short date written with slashes or dots comes out with dashes either way, so it can be
    // used in file names.
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    return text;
}

QString transaktionsDateiName(const QDate& date)
{
    return transaktionsPfad + QStringLiteral("Transaktion vom ") + datumText(date) + QStringLiteral(".txt");
}

void Initialisierung()
{
    const QString datum = datumText(QDate::currentDate());
    // A fresh, empty list on each call replaces the previous one.
    transaktionFile = std::make_unique<platform::TextList>();
    transaktionsPfad = computerOrdner() + QStringLiteral("/transaktionen/");

    try {
        // A folder that cannot be made is not reported here.
        platform::makeFolderDurably(transaktionsPfad);
    } catch (const platform::DeskError&) {
        // Nothing is shown at start: the first write of a day file there fails.
    }

    transaktionFileDatei = transaktionsPfad + QStringLiteral("Transaktion vom ") + datum + QStringLiteral(".txt");
    // Cleared before reading, so a day file that fails to load leaves no bytes and no foreign
    // lines from before.
    transaktionFileBytes.reset();
    transaktionFileFremde.clear();
    try {
        // The list and the bytes are set only after the file is both read and parsed; a throw at
        // either step leaves the list empty and the bytes unset.
        const QByteArray bytes = platform::readWholeFile(transaktionFileDatei);
        *transaktionFile = platform::TextList::fromBytes(bytes);
        transaktionFileBytes = bytes;
    } catch (...) {
        // A missing or unreadable day file starts the day with an empty list.
    }

    // Settings are read after the day file, so the tablet mode below sees the current value.
    einstellungenLesen();

    // Only an AufloesungModus of exactly 1 selects tablet mode; any other value, including a
    // missing key, selects 0.
    SetTabletmode(einstellungen_aufloesungModus == 1 ? 1 : 0);
}

void temporaereDateienEntfernen()
{
    // Each folder is cleared only of leftovers beside the named files: day files, the settings
    // file, the receipt text and logo, and every file of the desk's state folder.
    platform::removeLeftoverTemporaryFiles(transaktionsPfad, {QStringLiteral("Transaktion vom *.txt")});
    platform::removeLeftoverTemporaryFiles(computerOrdner(), {QStringLiteral("diridavuzeru.ini")});
    const QFileInfo bonText(bonTextDatei());
    const QFileInfo logo(logoDatei());
    platform::removeLeftoverTemporaryFiles(bonText.path(), {bonText.fileName(), logo.fileName()});
    platform::removeLeftoverTemporaryFiles(platform::deskStateFolder(), {QStringLiteral("*")});
}

QString Info(const QString& typ, const QString& feld)
{
    // The UTF-16 buffers behind libText stay valid for this whole expression, which is why the
    // answer is copied before they go.
    const char16_t* answer = getinfo(libText(typ), libText(feld));
    return answer ? QString::fromUtf16(answer) : QString();
}

void Dialog(qint32 sollMonitor, qint32 TimerSec, const QString& Text)
{
    // Short-circuit: the library is asked about two monitors only for a payment message.
    const bool zweiterMonitor = sollMonitor == 1
        && Info(QStringLiteral("2monitore"), QString()) == QStringLiteral("JA")
        && platform::Screens::monitorSizes().size() > 1;
    formDialog->IDmonitor = zweiterMonitor ? 1 : 0;
    // Without the second monitor TimerSec becomes 0, so a message on monitor 0 never closes by
    // itself.
    formDialog->TimerSec = zweiterMonitor ? TimerSec : 0;
    formDialog->lblMeldung->setText(Text);
    QPalette palette = formDialog->palette();
    // The orange background is set again on every call, so whatever palette was set before is
    // overwritten.
    palette.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x40));
    formDialog->setPalette(palette);
    platform::execModal(*formDialog);
}

void tolvaShowModal(QDialog* form)
{
    // Changing the window flags hides a visible window in Qt; execModal shows it again with the
    // new frame.
    if (einstellungen_aufloesungModus == 1) {
        form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    } else {
        form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                             | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        // Clears a maximised or minimised state left from an earlier showing.
        form->setWindowState(Qt::WindowNoState);
    }
    platform::execModal(*form);
}

void tolvaRepPreview(platform::report::Layout& rep)
{
    // The settings' roll width overrides the width the layout was built with.
    rep.page.width = einstellungen_BonGroesse;
    platform::report::preview(rep);
}

void tolvaRepPrint(platform::report::Layout& rep)
{
    rep.page.width = einstellungen_BonGroesse;
    platform::report::print(rep);
}
