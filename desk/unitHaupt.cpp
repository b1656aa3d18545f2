/*
 * Runs the main window: construction adds the logo, the daily-report and settings buttons, filters
 * every application event and runs the start-up steps. Login and daily-report clicks first pass
 * the initialize gate, then open either the tablet or desktop entry window, set up for the point
 * type, or the report window modally. Layout sets the bottom row in both modes and the outer
 * geometry in tablet mode; each showing is placed by the first-showing flag and the corner saved
 * at the last hide. Closing may offer the report, then resets the transaction file and emits
 * hauptFormClosed.
 */
#include "desk/unitHaupt.h"

#include "core/UnitTcUtils.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/DayFile.h"
#include "desk/MainLayout.h"
#include "desk/unitBasisEingabe.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "paylib/rizuzuruz.h"
#include "platform/BitmapButton.h"
#include "platform/BuiltInPicture.h"
#include "platform/DockLayout.h"
#include "platform/Foreground.h"
#include "platform/Handlers.h"
#include "platform/ImageBox.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Panel.h"
#include "platform/Screens.h"
#include "platform/WindowFrame.h"
#include "settings/unitTolvaPayEinstellungen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>

TformHaupt* formHaupt = nullptr;
// While this is 0, ApplicationEvents1Message ignores every event.
int ActivationMessage = 0;

namespace {

// Design values the main window adds to its base (pixels at 96 dpi).
const int logoHoehe = 89;
const int tagesberichtSchrift = 27;
const int einstellungenSchrift = 20;
// initialize must return strictly more than this for a gate to pass; a return of exactly 99200000
// fails.
const qint32 anmeldeSchwelle = 99200000;

// Colours of the entry window at each point type.
const QColor ausgabeTastatur(0x02, 0x87, 0xC1);
const QColor ausgabeFlaeche(0xA6, 0xCA, 0xF0);
const QColor akzeptanzTastatur(0x62, 0xC3, 0x70);
const QColor akzeptanzFlaeche(0xC0, 0xDC, 0xC0);

bool anmeldungGelingt()
{
    return initialize(libText(QStringLiteral("0"))) > anmeldeSchwelle;
}

void eingabeEinrichten(TformBasisEingabe* eingabe, bool ausgabe)
{
    // Polishing must come first: the controls are built at that point, and every line below reads
    // or sets them.
    eingabe->ensurePolished(); // its controls exist from then on
    if (ausgabe)
        einstellungen_BetragTyp = false;
    eingabe->pnlOben->setCaption((ausgabe ? QStringLiteral("Ausgabestelle : ") : QStringLiteral("Akzeptanzstelle : "))
                                 + Info(QStringLiteral("user"), QStringLiteral("NName")));
    eingabe->pnlBetragEingeben->setCaption(ausgabe ? QStringLiteral("Bitte Umtauschwert eingeben")
                                                   : QStringLiteral("Bitte Betrag eingeben"));
    eingabe->pnlwaehrung->setCaption(Info(QStringLiteral("waehrung"), QStringLiteral("egal")));
    if (!ausgabe)
        eingabe->pnlKomma->setEnabled(true);
    eingabe->istAusgabe = ausgabe;
    eingabe->setWindowTitle(eingabe->pnlOben->caption());
    eingabe->pnlRechts->setColor(ausgabe ? ausgabeTastatur : akzeptanzTastatur);
    const QColor flaeche = ausgabe ? ausgabeFlaeche : akzeptanzFlaeche;
    // pnlRechts has taken the keypad colour of the point type; pnlLinks and the eleven key panels
    // take its surface colour.
    for (platform::Panel* p : {eingabe->pnlLinks, eingabe->pnlEins, eingabe->pnlZwei, eingabe->pnlDrei,
                               eingabe->pnlVier, eingabe->pnlFuenf, eingabe->pnlSechs, eingabe->pnlSieben,
                               eingabe->pnlAcht, eingabe->pnlNeun, eingabe->pnlNull, eingabe->pnlKomma})
        p->setColor(flaeche);
}

} // namespace

TformHaupt::TformHaupt(QWidget* parent)
    : TformBasisHauptForm(parent)
{
    setObjectName(QStringLiteral("formHaupt"));

    btnEinstellungsDialog = createButton(pnlUntenMenu, "btnEinstellungsDialog", QStringLiteral("Arbeitsweise"),
                                         QStringLiteral("werkzeug"), einstellungenSchrift);
    btnEinstellungsDialog->setCursor(Qt::PointingHandCursor);
    inUntereReihe(btnEinstellungsDialog);
    btnTagesberichtDrucken = createButton(pnlBasis, "btnTagesberichtDrucken", QStringLiteral("Tagesbericht drucken"),
                                          QStringLiteral("drucker"), tagesberichtSchrift);
    pnlTolvaLogo = new platform::Panel(pnlBasis);
    pnlTolvaLogo->setObjectName(QStringLiteral("pnlTolvaLogo"));
    // The logo panel copies pnlBasis's colour so it matches the panel it sits in.
    pnlTolvaLogo->setColor(pnlBasis->color());
    imgTolvaLogo = new platform::ImageBox(pnlTolvaLogo);
    imgTolvaLogo->setObjectName(QStringLiteral("imgTolvaLogo"));
    imgTolvaLogo->setPicture(platform::builtInPixmap(QStringLiteral("logo")));
    auto* logoLayout = new platform::DockLayout(pnlTolvaLogo);
    logoLayout->addWidget(imgTolvaLogo, platform::Dock::Fill, 0, basisRand);

    // Index 0 puts the logo ahead of btnAnmelden, which the base added first; the report button is
    // appended after it.
    basisLayout->insertWidget(0, pnlTolvaLogo, platform::Dock::Top, logoHoehe, basisRand);
    basisLayout->addWidget(btnTagesberichtDrucken, platform::Dock::Top, grosseButtonHoehe, basisRand);

    setTabOrder(btnAnmelden, btnTagesberichtDrucken);
    setTabOrder(btnTagesberichtDrucken, btnAbbrechen);
    setTabOrder(btnAbbrechen, btnEinstellungsDialog);
    setTabOrder(btnEinstellungsDialog, btnKonfigNeu);

    platform::bindHandler(btnAnmelden, &QPushButton::clicked, this, &TformHaupt::btnAnmeldenClick);
    platform::bindHandler(btnTagesberichtDrucken, &QPushButton::clicked, this, &TformHaupt::btnTagesberichtDruckenClick);
    platform::bindHandler(btnEinstellungsDialog, &QPushButton::clicked, this, &TformHaupt::btnEinstellungsDialogClick);
    // A filter on the application object sees the events of every object, so eventFilter can catch
    // the activation message sent on a second start.
    qApp->installEventFilter(this); // ApplicationEvents1: sees every message of the application
    connect(new platform::FrameWatch(*this), &platform::FrameWatch::frameChanged, this,
            &TformHaupt::rahmenGemeldet);

    // FormCreate runs last, once every control and handler exists.
    platform::guarded([this] { FormCreate(); });
}

void TformHaupt::FormCreate()
{
    // Start-up steps run in this order: initialisation, removal of temporary files, then adding
    // pending lines; the title then gains the version.
    Initialisierung();
    temporaereDateienEntfernen();
    ausstehendeZeilenNachtragen();
    version = QStringLiteral("2.62");
    versionsdatum = QStringLiteral("22.08.2018");
    setWindowTitle(windowTitle() + QLatin1Char(' ') + version);
}

void TformHaupt::showEvent(QShowEvent* event)
{
    TformBasisHauptForm::showEvent(event);
    platform::guarded([this] { FormShow(); });
    if (!event->spontaneous()) // not restored from minimised, where it stays
        platzBeiAnzeige();
}

void TformHaupt::hideEvent(QHideEvent* event)
{
    TformBasisHauptForm::hideEvent(event);
    if (event->spontaneous())
        return; // minimised
    // Only a hide the program asks for counts: later showings return the outer corner to the point
    // saved here.
    m_ersteAnzeige = false;
    m_verborgenBei = platform::outerGeometry(*this).topLeft();
}

// Centred in the work area at the first showing. Later the layout routine
// has placed it in the tablet layout; in the desktop layout it comes back
// where it was hidden, since a window manager that takes the frame away on
// hiding leaves the inside at the frame's corner.
void TformHaupt::platzBeiAnzeige()
{
    if (m_ersteAnzeige)
        platform::moveOuter(*this, firstShowCentre(platform::Screens::primaryWorkArea(),
                                                   platform::outerGeometry(*this).size()));
    else if (einstellungen_aufloesungModus != 1)
        platform::moveOuter(*this, m_verborgenBei);
}

void TformHaupt::rahmenGemeldet()
{
    // Layout first, so the placement after it uses the frame-inclusive outer size.
    platform::guarded([this] { FormAusrichten(); });
    platzBeiAnzeige();
}

void TformHaupt::resizeEvent(QResizeEvent* event)
{
    TformBasisHauptForm::resizeEvent(event);
    platform::guarded([this] { FormResize(); });
}

void TformHaupt::closeEvent(QCloseEvent* event)
{
    platform::guarded([this] { FormClose(); });
    event->accept();
    // FormClose, with its possible report, finishes before the signal that ends the application.
    emit hauptFormClosed();
}

bool TformHaupt::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the activation message so no other object receives it.
    if (ApplicationEvents1Message(event->type()))
        return true;
    return TformBasisHauptForm::eventFilter(watched, event);
}

void TformHaupt::FormShow()
{
    // Showing and resizing both lead to the same layout routine.
    FormAusrichten();
}

void TformHaupt::FormResize()
{
    FormAusrichten();
}

void TformHaupt::FormAusrichten()
{
    if (einstellungen_aufloesungModus == 1) {
        // In tablet mode the outer geometry comes from the work area and the positions of the
        // login and report buttons.
        const QRect soll = tabletGeometry(platform::Screens::primaryWorkArea().size(), btnAnmelden->y(),
                                          btnAnmelden->height(), btnTagesberichtDrucken->y());
        platform::setOuterGeometry(*this, soll);
    }
    // All three bottom buttons get the one width from bottomRow and their own left; top and height
    // stay as inUntereReihe set them.
    const BottomRow reihe = bottomRow(pnlUntenMenu->width());
    for (QWidget* b : {static_cast<QWidget*>(btnAbbrechen), static_cast<QWidget*>(btnKonfigNeu),
                       static_cast<QWidget*>(btnEinstellungsDialog)})
        b->resize(reihe.buttonWidth, b->height());
    btnAbbrechen->move(reihe.leftAbbrechen, btnAbbrechen->y());
    btnKonfigNeu->move(reihe.leftKonfigNeu, btnKonfigNeu->y());
    btnEinstellungsDialog->move(reihe.leftEinstellungsDialog, btnEinstellungsDialog->y());
}

void TformHaupt::btnAnmeldenClick()
{
    if (!anmeldungGelingt())
        return;
    // Resolution mode 1 picks the tablet entry window, any other value the desktop one.
    TformBasisEingabe* eingabe = einstellungen_aufloesungModus == 1 ? static_cast<TformBasisEingabe*>(formEingabeTablet)
                                                                    : static_cast<TformBasisEingabe*>(formEingabeDesktop);
    // Only the exact text JA makes the entry window an issuing point.
    const bool ausgabe = Info(QStringLiteral("istausgabe"), QString()) == QStringLiteral("JA");
    eingabeEinrichten(eingabe, ausgabe);
    tolvaShowModal(eingabe);
}

void TformHaupt::btnTagesberichtDruckenClick()
{
    if (!anmeldungGelingt())
        return;
    // The report window passes the same login gate as the entry window.
    tolvaShowModal(formTagesberichtDrucken);
}

void TformHaupt::btnEinstellungsDialogClick()
{
    tolvaShowModal(formRizuzUruzEinstellungen);
}

void TformHaupt::FormClose()
{
    // The question appears only when the setting asks for it; a yes shows the report before the
    // transaction file is reset.
    if (einstellungen_TagestransaktionenDialog
        && platform::askYesNo(QStringLiteral("Wollen Sie die Tagestransaktionen von heute ausdrucken?")))
        platform::execModal(*formTagesberichtDrucken); // no login gate; the border stays as it is
    transaktionFile.reset();
}

bool TformHaupt::ApplicationEvents1Message(int msg)
{
    // Unregistered (0) or other event types fall through to the normal filter.
    if (msg != ActivationMessage || ActivationMessage == 0)
        return false;
    platform::restoreApplication();
    platform::setForegroundWindow(this);
    activateWindow();
    return true;
}

qint32 TformHaupt::_pay(qint32 /*tblTrId*/, qint32 TypId, const QString& pSource_no, const QString& /*pTarget_no*/,
                        const QString& pBetrag, const QString& pZweck, const QString& /*pPin*/)
{
    // Only type 1 reaches pay2; every other type returns 0 without paying. tblTrId, the target
    // number and the pin are ignored.
    if (TypId != 1)
        return 0; // no other kind of payment exists
    // Source number, amount and purpose each pass through libText before pay2.
    return pay2(libText(pSource_no), libText(pBetrag), libText(pZweck));
}
