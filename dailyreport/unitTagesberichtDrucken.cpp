/*
 * Runs the daily-report window: a month calendar above a panel holding a cancel button and a print
 * button whose caption names the selected date. Printing builds the layout that fits the roll
 * width from the settings, fills in the address and logo, reads that date's day file into two
 * overlapping columns with a closing sum, then previews the report in the test environment or
 * prints it. ReportTagesbericht holds a layout only for the duration of one print click. The
 * window is re-centred on monitor 0 whenever it is shown or its frame changes.
 */
#include "dailyreport/unitTagesberichtDrucken.h"

#include "core/DialogPlacement.h"
#include "core/UnitTcUtils.h"
#include "dailyreport/unitRepTagesbericht.h"
#include "dailyreport/unitRepTagesbericht58.h"
#include "desk/DayFileLine.h"
#include "desk/unitRepBon.h"
#include "platform/BitmapButton.h"
#include "platform/BuiltInPicture.h"
#include "platform/DeskError.h"
#include "platform/DockLayout.h"
#include "platform/Handlers.h"
#include "platform/LatePolish.h"
#include "platform/Modal.h"
#include "platform/MonthCalendar.h"
#include "platform/Numbers.h"
#include "platform/Panel.h"
#include "platform/Screens.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "platform/WindowFrame.h"
#include "platform/report/Layout.h"

#include <QScopeGuard>


TformTagesberichtDrucken* formTagesberichtDrucken = nullptr;

namespace {

// Design values of the daily-report window (pixels at 96 dpi).
const QSize clientSize(418, 553);
// The font height in pixels, set on the window and so inherited by its children.
const int schriftHoehe = 13; // Arial
const int panelHoehe = 110;
const int abbrechenBreite = 194;
// The gap kept around each docked child.
const QMargins abstand(3, 3, 3, 3);

QString kurzesDatum(const QDateTime& tag)
{
    return platform::SystemLocale::current().formatShortDate(tag.date());
}

// An amount as "%f" writes it: two decimals, the locale's separator.
QString betragText(double betrag)
{
    // With a comma separator, 12.5 gives "12,50".
    return platform::formatFixed(betrag, 2, platform::SystemLocale::current().decimalSeparator);
}

platform::BitmapButton* knopf(QWidget* parent, const char* name, const QString& glyph)
{
    // The parent takes ownership, so the button is deleted along with the panel.
    auto* b = new platform::BitmapButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGlyph(platform::builtInPixmap(glyph));
    b->setCursor(Qt::PointingHandCursor);
    // No default button: Enter on the calendar neither prints nor cancels.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformTagesberichtDrucken::TformTagesberichtDrucken(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formTagesberichtDrucken"));
    setWindowTitle(QStringLiteral("Diridavuzeru Tagesbericht"));
    platform::withoutCancelKey(*this);
    resize(clientSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPixelSize(schriftHoehe);
    setFont(schrift);

    ADVSCALDatum = new platform::MonthCalendar(this);
    ADVSCALDatum->setObjectName(QStringLiteral("ADVSCALDatum"));
    Panel1 = new platform::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevelWidth(1);
    btnAbbrechen = knopf(Panel1, "btnAbbrechen", QStringLiteral("kreuz48"));
    btnAbbrechen->setGlyphPlacement(platform::BitmapButton::GlyphOnly);
    btnTagesberichtDrucken = knopf(Panel1, "btnTagesberichtDrucken", QStringLiteral("haken48"));
    btnTagesberichtDrucken->setGlyphPlacement(platform::BitmapButton::GlyphAboveCaption);
    btnTagesberichtDrucken->setWordWrap(true);

    // The panel is docked to the bottom at 110 px and the calendar fills what is left; inside the
    // panel, Cancel takes 194 px on the left and Print fills the rest.
    auto* fenster = new platform::DockLayout(this);
    fenster->addWidget(Panel1, platform::Dock::Bottom, panelHoehe);
    fenster->addWidget(ADVSCALDatum, platform::Dock::Fill, 0, abstand);
    auto* leiste = new platform::DockLayout(Panel1);
    leiste->addWidget(btnAbbrechen, platform::Dock::Left, abbrechenBreite, abstand);
    leiste->addWidget(btnTagesberichtDrucken, platform::Dock::Fill, 0, abstand);

    // Polishing the window polishes the month calendar, which creates Qt's
    // calendar then: not before the window is shown.
    platform::polishWhenShown(*this);
    // A change of frame changes the window's outer size, so the window is centred again.
    connect(new platform::FrameWatch(*this), &platform::FrameWatch::frameChanged, this,
            &TformTagesberichtDrucken::zentrieren);

    setTabOrder(ADVSCALDatum, btnAbbrechen);
    setTabOrder(btnAbbrechen, btnTagesberichtDrucken);

    platform::bindHandler(ADVSCALDatum, &platform::MonthCalendar::changed, this,
                          &TformTagesberichtDrucken::ADVSCALDatumChange);
    platform::bindHandler(btnAbbrechen, &QPushButton::clicked, this, &TformTagesberichtDrucken::btnAbbrechenClick);
    platform::bindHandler(btnTagesberichtDrucken, &QPushButton::clicked, this,
                          &TformTagesberichtDrucken::btnTagesberichtDruckenClick);

    // Runs last, after the handlers are bound and the caption button exists.
    platform::guarded([this] { FormCreate(); });
}

void TformTagesberichtDrucken::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on each show, once the frame is known.
    zentrieren();
}

// Centred on the screen, the whole window with its frame.
void TformTagesberichtDrucken::zentrieren()
{
    // Always monitor 0, whatever the message window uses.
    platform::moveOuter(*this,
                        dialogTopLeft(0, platform::Screens::monitorSizes(), platform::outerGeometry(*this).size()));
}

void TformTagesberichtDrucken::FormCreate()
{
    // Today is preselected each time the window is created.
    ADVSCALDatum->setSelectedDate(QDateTime::currentDateTime());
    // Called directly so that the caption is set at creation, whether or not setting the date
    // signals a change.
    ADVSCALDatumChange();
}

void TformTagesberichtDrucken::ADVSCALDatumChange()
{
    btnTagesberichtDrucken->setText(QStringLiteral("Tagesbericht vom ") + kurzesDatum(ADVSCALDatum->selectedDate())
                                    + QStringLiteral(" ausdrucken"));
}

void TformTagesberichtDrucken::btnAbbrechenClick()
{
    close();
}

void TformTagesberichtDrucken::btnTagesberichtDruckenClick()
{
    // Any roll width other than 58 or 80 leaves the optional empty, and the message below reports
    // it.
    if (einstellungen_BonGroesse == 58)
        ReportTagesbericht = TRepTagesbericht58();
    else if (einstellungen_BonGroesse == 80)
        ReportTagesbericht = TRepTagesbericht();
    // From here the layout is released on every path, errors included.
    const auto freigeben = qScopeGuard([this] { ReportTagesbericht.reset(); });
    // This check relies on the guard: since every earlier click reset the layout, an empty
    // optional here can only come from an unknown width.
    if (!ReportTagesbericht) {
        Dialog(0, 0, QStringLiteral("Kein Tagesbericht gedruckt: Die Bongröße %1 mm gibt es nicht (58 oder 80 mm).")
                         .arg(einstellungen_BonGroesse));
        return;
    }
    ReportTagesbericht->memo(QStringLiteral("QRmemTransaktionenLinks")).lines.clear();
    ReportTagesbericht->memo(QStringLiteral("QRmemTransaktionenRechts")).lines.clear();
    // The address lines and the logo from logo.bmp in the working directory go in at print time,
    // so each click uses the current files.
    ReportTagesbericht->memo(QStringLiteral("qrmemAnschrift")).lines = anschriftKopf();
    ReportTagesbericht->image(QStringLiteral("QRIMGLogo")).loadFromBmp(logoDatei());

    const QDateTime tag = ADVSCALDatum->selectedDate();
    // False covers both a missing day file and a read error, which has already shown its own
    // message; only a successful print closes the window.
    if (tagesBerichtDrucken(tag))
        close();
    else
        Dialog(0, 0, QStringLiteral("Keine Transaktionen am ") + kurzesDatum(tag) + QStringLiteral(" gefunden!"));
}

bool TformTagesberichtDrucken::tagesBerichtDrucken(const QDateTime& tag)
{
    // Valid because the caller has checked that a layout is present.
    platform::report::Layout& bericht = *ReportTagesbericht;

    platform::TextList tagesbericht;
    try {
        // Only a missing file counts as "no transactions": an existing empty file prints a report
        // with just the sum line, 0.00.
        if (tagesbericht.loadFromFile(transaktionsDateiName(tag.date())) == platform::TextList::Loaded::Missing)
            return false;
    } catch (const platform::DeskError&) {
        Dialog(0, 0, QStringLiteral("Fehler beim Lesen der Transaktionen!"));
        return false;
    }

    platform::report::Memo& links = bericht.memo(QStringLiteral("QRmemTransaktionenLinks"));
    platform::report::Memo& rechts = bericht.memo(QStringLiteral("QRmemTransaktionenRechts"));
    const QString blank = QStringLiteral(" ");
    // Declared outside the loop so that, after it, it holds the last line, whose currency goes on
    // the sum line; with no lines it stays default-constructed.
    TTagesTransaktion transaktion;
    double transaktionsSumme = 0;
    for (const QString& zeile : tagesbericht.lines) {
        transaktion = TTagesTransaktion::ausZeile(zeile);
        // Each pass writes the same date, so with no lines the date label stays empty.
        bericht.label(QStringLiteral("QRlblDatum")).caption = kurzesDatum(tag);
        // Each transaction adds three lines to each column: ID with member number, date and time,
        // then a blank on the left; the amount, then two blanks on the right. This keeps the two
        // columns aligned row by row.
        links.lines << QStringLiteral("#") + transaktion.transaktionsID + QStringLiteral(" * ")
                           + transaktion.transaktionsMitgliedsNummer
                    << transaktion.transaktionsDate + blank + transaktion.transaktionsTime;
        const double betrag = platform::strToFloat(transaktion.transaktionsBetrag,
                                                   platform::SystemLocale::current().decimalSeparator);
        rechts.lines << betragText(betrag) + blank + transaktion.transaktionsWaehrung;
        links.lines << blank;
        rechts.lines << blank << blank;
        // All amounts are added as one double, whatever their currency, and the total is labelled
        // with the last line's currency.
        transaktionsSumme += betrag;
    }
    rechts.lines << QStringLiteral("Summe: ") + betragText(transaktionsSumme) + blank + transaktion.transaktionsWaehrung;

    // The test environment, as the payment library reports it, previews instead of printing.
    if (Info(QStringLiteral("test"), QStringLiteral("NName")) == QStringLiteral("Testumgebung"))
        tolvaRepPreview(bericht);
    else
        tolvaRepPrint(bericht);
    return true;
}
