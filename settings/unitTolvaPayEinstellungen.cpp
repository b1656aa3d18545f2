#include "settings/unitTolvaPayEinstellungen.h"

#include "core/UnitTcUtils.h"
#include "desk/unitHaupt.h"
#include "desk/unitRepBon.h"
#include "desk/unitRepBon53.h"
#include "platform/AtomicFile.h"
#include "platform/Bitmap.h"
#include "platform/BitmapButton.h"
#include "platform/BuiltInPicture.h"
#include "platform/DeskError.h"
#include "platform/DockLayout.h"
#include "platform/FileAccess.h"
#include "platform/Handlers.h"
#include "platform/MessageBox.h"
#include "platform/IniFile.h"
#include "platform/LatePolish.h"
#include "platform/Panel.h"
#include "platform/Modal.h"
#include "platform/PictureBox.h"
#include "platform/PictureDialog.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"
#include "platform/TouchKeyboard.h"
#include "platform/WindowFrame.h"
#include "platform/report/Layout.h"
#include "settings/LogoMass.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>

TformRizuzUruzEinstellungen* formRizuzUruzEinstellungen = nullptr;

namespace {

// Design values of the settings dialog (pixels at 96 dpi).
const QSize designClientSize(718, 638);
const int aussenBreite = 734;            // outer width, fixed
const int minAussenHoehe = 677;          // outer height at least
const QMargins randRundum(3, 3, 3, 3);   // around pcMain and the bottom buttons
const int fensterSchrift = 15;           // Arial, regular
const int seitenSchrift = 16;            // Arial, bold: pages, group boxes, buttons
const QString arial = QStringLiteral("Arial");
const QString tahoma = QStringLiteral("Tahoma");

const int untenHoehe = 86;
const QColor untenFarbe(0x05, 0x63, 0xAD);
const int schliessenBreite = 346;

// Page "Arbeitsweise"
const int zweckBoxHoehe = 72;
const int zweckFeldHoehe = 31;
const int zweckSchrift = 20;
const int meldungBoxHoehe = 232;
const int meldungHoch = 40;              // buttons 0 and 5
const int meldungNiedrig = 30;           // buttons 1 to 4
const int meldungSchrift = 16;           // Tahoma
const int wahlBoxHoehe = 72;
const int betragKnopfBreite = 350;
const int bonKnopfBreite = 200;

// Page "Gestaltung Bon"
const int oberesFeldHoehe = 201;
const int logoBoxBreite = 412;
const QSize logoGroesse(230, 50);
const int uploadBreite = 149;
const int hinweisSchrift = 11;           // Tahoma
const int gekuerztSchrift = 13;          // Arial, bold, below the receipt text
const QColor gekuerztFarbe(0xC0, 0x00, 0x00);
const int bonGroesseBoxHoehe = 85;
const int bonGroesseKnoepfeBreite = 399;
const int bon58Breite = 203;
const int vorschauSchrift = 15;          // Arial, bold, underlined

// Page "Tagesbericht & Auflösung"
const int tagesberichtBoxHoehe = 150;
const int frageHoehe = 44;
const int frageSchrift = 16;             // Tahoma
const QColor frageFarbe(0xC0, 0xC0, 0xC0);
const int jaNeinBreite = 335;
const int aufloesungBoxHoehe = 150;
const int modusHoehe = 57;

// Page "Informationen"
const int infoBoxHoehe = 145;
const QMargins infoBoxRand(5, 16, 5, 0);

const QMargins boxRand(8, 2, 8, 8);      // inside a group box, below its caption

const QStringList logoHinweis = {
    QStringLiteral("ACHTUNG:"),
    QStringLiteral("Nur Bilder des Formats Bitmap(.bmp) "),
    QStringLiteral("werden unterstützt!"),
    QString(),
    QStringLiteral("Emfohlene Bild Größe:"),
    QStringLiteral("Länge: 230"),
    QStringLiteral("Höhe: 50"),
};

// Tabs drawn as flat buttons: only the active one looks pressed.
const QString tabStil = QStringLiteral(
    "QTabBar::tab { background: transparent; border: 1px solid transparent; padding: 5px 14px; margin: 2px; }"
    "QTabBar::tab:selected { background: #E4E4E4; border-color: #808080 #FFFFFF #FFFFFF #808080; }"
    "QTabBar::tab:hover:!selected { border-color: #FFFFFF #808080 #808080 #FFFFFF; }");

const QString gekuerztHinweis = QStringLiteral("Gedruckt werden nur die ersten %1 Zeilen und höchstens %2 Zeichen; "
                                                "gespeichert wird der ganze Text.")
                                     .arg(bonTextGrenze.lines)
                                     .arg(QLocale(QLocale::German).toString(bonTextGrenze.characters));
const QString zuGrossHinweis = QStringLiteral("Die Datei ist mit %1 zu groß, um sie hier zu bearbeiten, und bleibt, "
                                              "wie sie ist. <a href=\"ersetzen\">Durch neuen Text ersetzen …</a>");
const QString ersetzenFrage = QStringLiteral("Soll der gespeicherte Bontext beim Speichern durch einen neuen Text "
                                             "ersetzt werden? Der bisherige Text geht dabei verloren.");

// The most pixels of a picture that is read whole before it is scaled, and
// the memory that reading it may take: 8 bytes a pixel at 16 bits a channel;
// a bitmap takes 4, and its scaling as many again when its pixels are 1, 4
// or 8 bits of a palette.
constexpr qint64 ladbarBildpunkte = 30000000;
constexpr int ladbarMegabytes = 256;
const QString zuGrossesBild = QStringLiteral("Das Bild %1 ist mit %2 × %3 Bildpunkten zu groß, um es zu laden; "
                                             "möglich sind höchstens %4 Millionen Bildpunkte");

// The largest receipt text file that the page loads for editing: the memo
// takes 256 KiB (some 4,000 lines, far more than any receipt prints) in
// about 10 ms. A larger file stays as it is.
constexpr qsizetype bonTextBearbeitbar = 256 * 1024;

const QString bildFilter = QStringLiteral("Bitmaps (*.bmp)");
const QString fehlerMeldung
    = QStringLiteral("Unbekannter Fehler aufgetreten! Einige Einstellungen konnten nicht übernommen werden!");
const QString neustartMeldung = QStringLiteral("Bitte das Programm neu starten, um alle Einstellungen zu übernehmen.");

QFont schrift(const QString& familie, int pixel, bool fett = false)
{
    QFont font(familie);
    font.setPixelSize(pixel);
    font.setBold(fett);
    return font;
}

template <class W>
W* neu(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QGroupBox* box(QWidget* parent, const char* name, const QString& titel)
{
    auto* b = neu<QGroupBox>(parent, name);
    b->setTitle(titel);
    return b;
}

// A flat toggle button of a group: exactly one of the group is down, and
// pressing the one that is down changes nothing.
QToolButton* schalter(QWidget* parent, const char* name, const QString& titel, QButtonGroup* gruppe, int wert)
{
    auto* b = neu<QToolButton>(parent, name);
    b->setText(titel);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    gruppe->addButton(b, wert);
    return b;
}

QButtonGroup* gruppe(QObject* parent)
{
    auto* g = new QButtonGroup(parent);
    g->setExclusive(true);
    return g;
}

// A push button that Enter does not trigger.
template <class B>
B* knopf(QWidget* parent, const char* name, const QString& titel)
{
    auto* b = neu<B>(parent, name);
    b->setText(titel);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPlainTextEdit* anzeige(QWidget* parent, const char* name)
{
    auto* m = neu<QPlainTextEdit>(parent, name);
    m->setFrameStyle(QFrame::NoFrame);
    m->setReadOnly(true);
    m->setEnabled(false);
    return m;
}

platform::DockLayout* dock(QWidget* parent)
{
    return new platform::DockLayout(parent);
}

// The value of the button that is down; 0 when none is.
qint32 wertOderNull(const QButtonGroup* g)
{
    return std::max(0, g->checkedId());
}

void druecken(QAbstractButton* b)
{
    b->setChecked(true);
}

// A file's size for the cashier: 1,1 MB.
QString groesseText(qint64 bytes)
{
    return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QImage alsLogo(const QImage& bild)
{
    const QSize mass = logoMass(bild.size());
    return mass == bild.size() ? bild : bild.scaled(mass, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Loads an uploaded picture in the format its file name's extension names
// and scales it down to a logo's size. A bitmap is read by the bitmap reader
// only, as every reader of the logo file loads it, straight from its file
// whatever the file's size, and one whose pixel rows are cut short is none.
// Nothing when the file holds no such picture; a picture too large to load
// raises an error that names its size. A JPEG picture is scaled while it is
// read, whatever its size.
std::optional<QImage> bildLaden(const QString& pfad)
{
    const QByteArray format = QFileInfo(pfad).suffix().toLower().toLatin1();
    if (format.isEmpty() || (format == "bmp" && !platform::bitmapFileComplete(pfad)))
        return std::nullopt;
    QImageReader reader(pfad, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(ladbarMegabytes);
    const QSize groesse = reader.size();
    if (logoMass(groesse) != groesse && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(logoMass(groesse));
    else if (bildpunkte(groesse) > ladbarBildpunkte)
        throw platform::DeskError(
            zuGrossesBild.arg(pfad).arg(groesse.width()).arg(groesse.height()).arg(ladbarBildpunkte / 1000000));
    QImage bild;
    return reader.read(&bild) ? std::optional(alsLogo(bild)) : std::nullopt;
}

// A picture as a Windows bitmap file. Transparent parts are laid on white, as
// they stand on the receipt paper, since a bitmap keeps no transparency.
QByteArray alsBitmap(const QImage& bild)
{
    QImage flach(bild.size(), QImage::Format_RGB32);
    flach.fill(Qt::white);
    QPainter(&flach).drawImage(0, 0, bild);
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    if (!flach.save(&puffer, "BMP"))
        throw platform::DeskError(QStringLiteral("Das Logo kann nicht als Bitmap gespeichert werden"));
    return daten;
}

// Runs one file write of the save; a failure is reported and the save goes on.
// A file whose new content is in place counts as saved, although its
// folder's sync failed afterwards.
void schreibenOderMelden(const std::function<void()>& schreiben)
{
    try {
        schreiben();
    } catch (const platform::WrittenButNotDurable&) {
    } catch (...) {
        Dialog(0, 0, fehlerMeldung);
    }
}

QString programmName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace

TformRizuzUruzEinstellungen::TformRizuzUruzEinstellungen(QWidget* parent)
    : QDialog(parent)
    , m_minAussenHoehe(minAussenHoehe)
{
    setObjectName(QStringLiteral("formRizuzUruzEinstellungen"));
    setWindowTitle(QStringLiteral("Rizuzuruz Einstellungen"));
    platform::withoutCancelKey(*this);
    setFont(schrift(arial, fensterSchrift));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(designClientSize);
    platform::polishWhenShown(*this);
    connect(new platform::FrameWatch(*this), &platform::FrameWatch::frameChanged, this,
            [this] { platform::guarded([this] { FensterAnpassen(); }); });

    platform::guarded([this] { FormCreate(); });
}

// Builds the pages and the buttons, as the window's layout describes them, in
// the size that the fitting has given the window by now.
void TformRizuzUruzEinstellungen::steuerelementeAnlegen()
{
    pcMain = neu<QTabWidget>(this, "pcMain");
    pcMain->setFont(schrift(arial, seitenSchrift, true));
    pcMain->setDocumentMode(true);
    pcMain->tabBar()->setStyleSheet(tabStil);
    pcMain->tabBar()->setCursor(Qt::PointingHandCursor);
    tsSeite1 = neu<QWidget>(pcMain, "tsSeite1");
    tsSeite2 = neu<QWidget>(pcMain, "tsSeite2");
    tsSeite3 = neu<QWidget>(pcMain, "tsSeite3");
    Informationen = neu<QWidget>(pcMain, "Informationen");
    pcMain->addTab(tsSeite1, QStringLiteral("Arbeitsweise"));
    pcMain->addTab(tsSeite2, QStringLiteral("Gestaltung Bon"));
    pcMain->addTab(tsSeite3, QStringLiteral("Tagesbericht && Auflösung"));   // shows one "&"
    pcMain->addTab(Informationen, QStringLiteral("Informationen"));
    pcMain->setCurrentWidget(tsSeite1);

    seiteArbeitsweise();
    seiteGestaltungBon();
    seiteTagesbericht();
    seiteInformationen();
    buttonLeiste();

    m_fensterLayout = dock(this);
    m_fensterLayout->addWidget(pnlButtonUnten, platform::Dock::Bottom, untenHoehe);
    m_fensterLayout->addWidget(pcMain, platform::Dock::Fill, 0, randRundum);
    m_fensterLayout->setGeometry(rect());

    platform::bindHandler(bbtnEinstellungenSpeichern, &QPushButton::clicked, this,
                          &TformRizuzUruzEinstellungen::btnEinstellungenSpeichernClick);
    platform::bindHandler(bbtnSchließen, &QPushButton::clicked, this, &TformRizuzUruzEinstellungen::bbtnSchließenClick);
    platform::bindHandler(btnLogoUpload, &QPushButton::clicked, this, &TformRizuzUruzEinstellungen::btnLogoUploadClick);
    platform::bindHandler(btnDruckVorschau, &QPushButton::clicked, this,
                          &TformRizuzUruzEinstellungen::btnDruckVorschauClick);
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        if (isVisible() && pcMain->currentWidget() == tsSeite2)
            platform::guarded([this] { tsSeite2Show(); });
    });
    connect(memBonText, &QPlainTextEdit::textChanged, this, &TformRizuzUruzEinstellungen::bonTextHinweisZeigen);
    platform::bindHandler(lblBonTextGekuerzt, &QLabel::linkActivated, this,
                          &TformRizuzUruzEinstellungen::lblBonTextGekuerztLinkActivated);
    edtUeberweisungsText->installEventFilter(this);
    memBonText->viewport()->installEventFilter(this);
}

void TformRizuzUruzEinstellungen::seiteArbeitsweise()
{
    gbUeberweisungsText = box(tsSeite1, "gbUeberweisungsText", QStringLiteral("Verwendungszweck (mind. 6 Zeichen)"));
    edtUeberweisungsText = neu<QLineEdit>(gbUeberweisungsText, "edtUeberweisungsText");
    edtUeberweisungsText->setFont(schrift(arial, zweckSchrift));
    dock(gbUeberweisungsText)->addWidget(edtUeberweisungsText, platform::Dock::Top, zweckFeldHoehe, boxRand);

    gbDialogMeldung = box(tsSeite1, "gbDialogMeldung", QStringLiteral("Dialog Meldungstext"));
    gbDialogMeldung->setFont(schrift(tahoma, meldungSchrift, true));
    m_dialogGruppe = gruppe(this);
    sbtnDialogEinstellungen0 = schalter(gbDialogMeldung, "sbtnDialogEinstellungen0", QStringLiteral("Vielen Dank!"),
                                        m_dialogGruppe, 0);
    sbtnDialogEinstellungen1 = schalter(gbDialogMeldung, "sbtnDialogEinstellungen1",
                                        QStringLiteral("Vielen Dank Frau Mustermann!"), m_dialogGruppe, 1);
    sbtnDialogEinstellungen2 = schalter(
        gbDialogMeldung, "sbtnDialogEinstellungen2",
        QStringLiteral("Vielen Dank Frau Mustermann für Ihren Förderbetrag an Muster-Projekt"), m_dialogGruppe, 2);
    sbtnDialogEinstellungen3 = schalter(
        gbDialogMeldung, "sbtnDialogEinstellungen3",
        QStringLiteral("Vielen Dank für Ihren Förderbetrag an Muster-Projekt in Höhe von 20,00 €"), m_dialogGruppe, 3);
    sbtnDialogEinstellungen4 = schalter(
        gbDialogMeldung, "sbtnDialogEinstellungen4",
        QStringLiteral("Vielen Dank Frau Mustermann für Ihren Förderbetrag an Muster-Projekt in Höhe von 20,00 €"),
        m_dialogGruppe, 4);
    sbtnDialogEinstellungen5 = schalter(gbDialogMeldung, "sbtnDialogEinstellungen5",
                                        QStringLiteral("Zahlung war erfolgreich vielen Dank!"), m_dialogGruppe, 5);
    druecken(sbtnDialogEinstellungen5);
    auto* meldungen = dock(gbDialogMeldung);
    const QMargins seitlich(boxRand.left(), 0, boxRand.right(), 0);
    for (QToolButton* b : {sbtnDialogEinstellungen0, sbtnDialogEinstellungen5, sbtnDialogEinstellungen1,
                           sbtnDialogEinstellungen2, sbtnDialogEinstellungen3, sbtnDialogEinstellungen4}) {
        b->setFont(schrift(tahoma, meldungSchrift));
        const bool hoch = b == sbtnDialogEinstellungen0 || b == sbtnDialogEinstellungen5;
        meldungen->addWidget(b, platform::Dock::Top, hoch ? meldungHoch : meldungNiedrig, seitlich);
    }

    gbBetragmodus = box(tsSeite1, "gbBetragmodus", QStringLiteral("Betrag Modus"));
    auto* betrag = gruppe(this);
    sbtnBetragEuro = schalter(gbBetragmodus, "sbtnBetragEuro", QStringLiteral("Euro (1234 = 1234 €)"), betrag, 0);
    sbtnBetragCent = schalter(gbBetragmodus, "sbtnBetragCent", QStringLiteral("Cent (1234 = 12,34 €)"), betrag, 1);
    druecken(sbtnBetragEuro);
    auto* betragDock = dock(gbBetragmodus);
    betragDock->addWidget(sbtnBetragEuro, platform::Dock::Left, betragKnopfBreite, boxRand);
    betragDock->addWidget(sbtnBetragCent, platform::Dock::Right, betragKnopfBreite, boxRand);

    gbBonDruckEinstellungen = box(tsSeite1, "gbBonDruckEinstellungen", QStringLiteral("Automatische Bon- Druckeinstellungen"));
    m_bonGruppe = gruppe(this);
    sbtnBon0 = schalter(gbBonDruckEinstellungen, "sbtnBon0", QStringLiteral("Keine"), m_bonGruppe, 0);
    sbtnBon1 = schalter(gbBonDruckEinstellungen, "sbtnBon1", QStringLiteral("1x Bon"), m_bonGruppe, 1);
    sbtnBon2 = schalter(gbBonDruckEinstellungen, "sbtnBon2", QStringLiteral("2x Bon"), m_bonGruppe, 2);
    druecken(sbtnBon0);
    auto* bonDock = dock(gbBonDruckEinstellungen);
    for (QToolButton* b : {sbtnBon0, sbtnBon1, sbtnBon2})
        bonDock->addWidget(b, platform::Dock::Left, bonKnopfBreite, boxRand);

    auto* seite = dock(tsSeite1);
    seite->addWidget(gbUeberweisungsText, platform::Dock::Top, zweckBoxHoehe);
    seite->addWidget(gbDialogMeldung, platform::Dock::Top, meldungBoxHoehe);
    seite->addWidget(gbBetragmodus, platform::Dock::Top, wahlBoxHoehe);
    seite->addWidget(gbBonDruckEinstellungen, platform::Dock::Top, wahlBoxHoehe);
}

void TformRizuzUruzEinstellungen::seiteGestaltungBon()
{
    Panel1 = neu<QWidget>(tsSeite2, "Panel1");

    gbBonText = box(Panel1, "gbBonText", QStringLiteral("Bon Zusatztext"));
    memBonText = neu<QPlainTextEdit>(gbBonText, "memBonText");
    lblBonTextGekuerzt = neu<QLabel>(gbBonText, "lblBonTextGekuerzt");
    lblBonTextGekuerzt->setWordWrap(true);
    lblBonTextGekuerzt->setTextFormat(Qt::RichText);
    lblBonTextGekuerzt->setFont(schrift(arial, gekuerztSchrift, true));
    QPalette rot = lblBonTextGekuerzt->palette();
    rot.setColor(QPalette::WindowText, gekuerztFarbe);
    lblBonTextGekuerzt->setPalette(rot);
    lblBonTextGekuerzt->hide();
    auto* bonText = dock(gbBonText);
    bonText->addWidget(lblBonTextGekuerzt, platform::Dock::Bottom, 0,
                       QMargins(randRundum.left(), 0, randRundum.right(), randRundum.bottom()));
    bonText->addWidget(memBonText, platform::Dock::Fill, 0, randRundum);

    gbBonLogo = box(Panel1, "gbBonLogo", QStringLiteral("Bon Logo"));
    auto* logoZeile = new QWidget(gbBonLogo);
    imgBonLogo = neu<platform::PictureBox>(logoZeile, "imgBonLogo");
    btnLogoUpload = knopf<QPushButton>(logoZeile, "btnLogoUpload", QStringLiteral("Bild hochladen"));
    auto* zeile = dock(logoZeile);
    zeile->addWidget(imgBonLogo, platform::Dock::Left, logoGroesse.width());
    zeile->addWidget(btnLogoUpload, platform::Dock::Left, uploadBreite, QMargins(boxRand.left(), 0, 0, 0));
    memBonLogoOptional = anzeige(gbBonLogo, "memBonLogoOptional");
    memBonLogoOptional->setFont(schrift(tahoma, hinweisSchrift));
    memBonLogoOptional->setPlainText(logoHinweis.join(QLatin1Char('\n')));
    auto* logoDock = dock(gbBonLogo);
    logoDock->addWidget(logoZeile, platform::Dock::Top, logoGroesse.height(), QMargins(boxRand.left(), boxRand.top(), 0, 0));
    logoDock->addWidget(memBonLogoOptional, platform::Dock::Left, logoGroesse.width(),
                        QMargins(boxRand.left(), boxRand.left() / 2, 0, 0));

    auto* oben = dock(Panel1);
    oben->addWidget(gbBonLogo, platform::Dock::Right, logoBoxBreite);
    oben->addWidget(gbBonText, platform::Dock::Fill, 0);

    gbBonGroesse = box(tsSeite2, "gbBonGroesse", QStringLiteral("Bon Größe (Breite)"));
    pnlBonGroesseButtons = neu<QFrame>(gbBonGroesse, "pnlBonGroesseButtons");
    pnlBonGroesseButtons->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* breite = gruppe(this);
    btnBonGroesse80 = schalter(pnlBonGroesseButtons, "btnBonGroesse80", QStringLiteral("80cm (Standard)"), breite, 80);
    btnBonGroesse58 = schalter(pnlBonGroesseButtons, "btnBonGroesse58", QStringLiteral("58cm"), breite, 58);
    druecken(btnBonGroesse80);
    auto* knoepfe = dock(pnlBonGroesseButtons);
    knoepfe->addWidget(btnBonGroesse58, platform::Dock::Right, bon58Breite, QMargins(1, 1, 1, 1));
    knoepfe->addWidget(btnBonGroesse80, platform::Dock::Fill, 0, QMargins(1, 1, 1, 1));
    btnDruckVorschau = knopf<QPushButton>(gbBonGroesse, "btnDruckVorschau", QStringLiteral("Bon Vorschau"));
    QFont vorschau = schrift(arial, vorschauSchrift, true);
    vorschau.setUnderline(true);
    btnDruckVorschau->setFont(vorschau);
    auto* groesse = dock(gbBonGroesse);
    groesse->addWidget(pnlBonGroesseButtons, platform::Dock::Left, bonGroesseKnoepfeBreite, boxRand);
    groesse->addWidget(btnDruckVorschau, platform::Dock::Fill, 0, boxRand);

    auto* seite = dock(tsSeite2);
    seite->addWidget(Panel1, platform::Dock::Top, oberesFeldHoehe);
    seite->addWidget(gbBonGroesse, platform::Dock::Top, bonGroesseBoxHoehe);
}

void TformRizuzUruzEinstellungen::seiteTagesbericht()
{
    GroupBox1 = box(tsSeite3, "GroupBox1", QStringLiteral("Tagesbericht Dialog"));
    lblTagesberichtDruckenFrage = neu<QLabel>(GroupBox1, "lblTagesberichtDruckenFrage");
    lblTagesberichtDruckenFrage->setText(
        QStringLiteral("Soll beim Beenden des Programms jedes mal der Tagesbericht Dialog angezeigt werden?"));
    lblTagesberichtDruckenFrage->setWordWrap(true);
    lblTagesberichtDruckenFrage->setFont(schrift(tahoma, frageSchrift));
    QPalette grau = lblTagesberichtDruckenFrage->palette();
    grau.setColor(QPalette::WindowText, frageFarbe);
    lblTagesberichtDruckenFrage->setPalette(grau);
    auto* frage = gruppe(this);
    sbtnTagesberichtDruckenFrage = schalter(GroupBox1, "sbtnTagesberichtDruckenFrage", QStringLiteral("Nein"), frage, 0);
    sbtnTagesberichtDruckenFrage1 = schalter(GroupBox1, "sbtnTagesberichtDruckenFrage1", QStringLiteral("Ja"), frage, 1);
    druecken(sbtnTagesberichtDruckenFrage);
    auto* frageDock = dock(GroupBox1);
    frageDock->addWidget(lblTagesberichtDruckenFrage, platform::Dock::Top, frageHoehe, boxRand);
    frageDock->addWidget(sbtnTagesberichtDruckenFrage, platform::Dock::Left, jaNeinBreite, boxRand);
    frageDock->addWidget(sbtnTagesberichtDruckenFrage1, platform::Dock::Right, jaNeinBreite, boxRand);

    gbAufloesungModus = box(tsSeite3, "gbAufloesungModus", QStringLiteral("Auflösung Modus"));
    auto* modus = gruppe(this);
    btnAufloesungModusDesktop = schalter(gbAufloesungModus, "btnAufloesungModusDesktop", QStringLiteral("Desktop"), modus, 0);
    btnAufloesungModusTablet = schalter(gbAufloesungModus, "btnAufloesungModusTablet", QStringLiteral("Tablet"), modus, 1);
    druecken(btnAufloesungModusDesktop);
    auto* modusDock = dock(gbAufloesungModus);
    modusDock->addWidget(btnAufloesungModusDesktop, platform::Dock::Top, modusHoehe, QMargins(boxRand.left(), boxRand.top(), boxRand.right(), 0));
    modusDock->addWidget(btnAufloesungModusTablet, platform::Dock::Top, modusHoehe, QMargins(boxRand.left(), 0, boxRand.right(), 0));

    auto* seite = dock(tsSeite3);
    seite->addWidget(GroupBox1, platform::Dock::Top, tagesberichtBoxHoehe);
    seite->addWidget(gbAufloesungModus, platform::Dock::Top, aufloesungBoxHoehe);
}

void TformRizuzUruzEinstellungen::seiteInformationen()
{
    gbInformationenVersion = box(Informationen, "gbInformationenVersion", QStringLiteral("System und Programm Informationen"));
    memSysInfo = anzeige(gbInformationenVersion, "memSysInfo");
    dock(gbInformationenVersion)->addWidget(memSysInfo, platform::Dock::Fill, 0);
    dock(Informationen)->addWidget(gbInformationenVersion, platform::Dock::Top, infoBoxHoehe, infoBoxRand);
}

void TformRizuzUruzEinstellungen::buttonLeiste()
{
    pnlButtonUnten = neu<platform::Panel>(this, "pnlButtonUnten");
    pnlButtonUnten->setColor(untenFarbe);
    bbtnSchließen = knopf<platform::BitmapButton>(pnlButtonUnten, "bbtnSchließen", QString());
    bbtnSchließen->setGlyph(platform::builtInPixmap(QStringLiteral("kreuz48")));
    bbtnSchließen->setGlyphPlacement(platform::BitmapButton::GlyphOnly);
    bbtnEinstellungenSpeichern = knopf<platform::BitmapButton>(pnlButtonUnten, "bbtnEinstellungenSpeichern",
                                                               QStringLiteral("Speichern"));
    bbtnEinstellungenSpeichern->setGlyph(platform::builtInPixmap(QStringLiteral("haken48")));
    bbtnEinstellungenSpeichern->setGlyphPlacement(platform::BitmapButton::GlyphAboveCaption);
    auto* leiste = dock(pnlButtonUnten);
    leiste->addWidget(bbtnSchließen, platform::Dock::Left, schliessenBreite, randRundum);
    leiste->addWidget(bbtnEinstellungenSpeichern, platform::Dock::Fill, 0, randRundum);
}

void TformRizuzUruzEinstellungen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;   // the window system showing it again, not an opening
    platform::guarded([this] { FormShow(); });
    if (pcMain->currentWidget() == tsSeite2)
        platform::guarded([this] { tsSeite2Show(); });
}

bool TformRizuzUruzEinstellungen::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !pcMain)
        steuerelementeAnlegen();
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        platform::guarded([this] { FormActivate(); });
    return handled;
}

bool TformRizuzUruzEinstellungen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == edtUeberweisungsText)
            platform::guarded([this] { edtUeberweisungsTextClick(); });
        else if (watched == memBonText->viewport())
            platform::guarded([this] { memBonTextClick(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TformRizuzUruzEinstellungen::FormCreate()
{
    FensterAnpassen();
}

void TformRizuzUruzEinstellungen::FormActivate()
{
    FensterAnpassen();
}

void TformRizuzUruzEinstellungen::FormShow()
{
    FensterAnpassen();
    m_bonTextGezeigt = false;
    m_logoGezeigt = false;

    if (QAbstractButton* b = m_dialogGruppe->button(einstellungen_DialogTyp))
        druecken(b);
    druecken(einstellungen_BonGroesse == 58 ? btnBonGroesse58 : btnBonGroesse80);
    druecken(einstellungen_BetragTyp ? sbtnBetragCent : sbtnBetragEuro);
    if (QAbstractButton* b = m_bonGruppe->button(einstellungen_BonTyp))
        druecken(b);
    druecken(einstellungen_TagestransaktionenDialog ? sbtnTagesberichtDruckenFrage1 : sbtnTagesberichtDruckenFrage);
    druecken(einstellungen_aufloesungModus == 1 ? btnAufloesungModusTablet : btnAufloesungModusDesktop);

    edtUeberweisungsText->setText(einstellungen_Ueberweisungstext);
    systemInfoSchreiben();
}

void TformRizuzUruzEinstellungen::systemInfoSchreiben()
{
    const QString tab(QLatin1Char('\t'));
    const QStringList zeilen = {
        QString(),
        QStringLiteral(" Exe Name : ") + tab + einstellungen_ErstelltVon,
        QStringLiteral(" Exe version : ") + tab + formHaupt->version + QStringLiteral(" | ") + formHaupt->versionsdatum,
        QStringLiteral(" Dll Version : ") + tab + Info(QStringLiteral("version"), QString()),
        QStringLiteral(" Umgebung : ") + tab + Info(QStringLiteral("test"), QString()),
    };
    memSysInfo->setPlainText(zeilen.join(QLatin1Char('\n')));
}

// The size bounds apply to the outer size; the window system's frame, known
// once the window is shown, is taken off for the client area.
void TformRizuzUruzEinstellungen::FensterAnpassen()
{
    const QSize arbeitsbereich = platform::Screens::primaryWorkArea().size();
    const QSize rahmen = platform::outerGeometry(*this).size() - size();

    const int maxHoehe = arbeitsbereich.height();
    m_minAussenHoehe = std::min(m_minAussenHoehe, maxHoehe);
    setMinimumSize(aussenBreite - rahmen.width(), m_minAussenHoehe - rahmen.height());
    setMaximumSize(aussenBreite - rahmen.width(), maxHoehe - rahmen.height());

    // The parts' heights without the page control's margins: the request is
    // 6 pixels lower than the area they fill.
    const int gewuenscht = teileHoehe() + rahmen.height();
    const int hoehe = std::clamp(gewuenscht, m_minAussenHoehe, maxHoehe);
    // The bounds hold the width, also against the tablet layout's request
    // for half the work area.
    const int breite = aussenBreite;
    resize(breite - rahmen.width(), hoehe - rahmen.height());
    if (m_fensterLayout)
        m_fensterLayout->setGeometry(rect());   // the docked parts follow at once, also while hidden

    platform::moveOuter(*this, QPoint(int(platform::roundHalfEven(arbeitsbereich.width() - breite, 2)),
                                      int(platform::roundHalfEven(arbeitsbereich.height() - hoehe, 2))));
}

// The heights of the bottom panel and of the page control. Before they are
// built, those that the window's layout will give them: together they fill
// the client area but for the page control's margins.
int TformRizuzUruzEinstellungen::teileHoehe() const
{
    if (!pcMain)
        return height() - randRundum.top() - randRundum.bottom();
    return pnlButtonUnten->height() + pcMain->height();
}

void TformRizuzUruzEinstellungen::btnEinstellungenSpeichernClick()
{
    platform::touchKeyboard::close();
    platform::IniFile l_IniFile(einstellungsDatei());

    const qint32 l_DialogEinstellungen = wertOderNull(m_dialogGruppe);
    const bool l_BetragModus = !sbtnBetragEuro->isChecked();
    const qint32 l_BonDruck = wertOderNull(m_bonGruppe);
    const qint32 l_BonGroesse = btnBonGroesse58->isChecked() ? 58 : 80;
    const bool l_TagestransaktionenDialog = !sbtnTagesberichtDruckenFrage->isChecked();
    const qint32 l_AufloesungModus = btnAufloesungModusTablet->isChecked() ? 1 : 0;
    const QString l_ueberweisungstext = edtUeberweisungsText->text();

    l_IniFile.writeInteger(iniSection, iniKey::DialogEinstellungen, l_DialogEinstellungen);
    l_IniFile.writeBool(iniSection, iniKey::BetragModus, l_BetragModus);
    l_IniFile.writeInteger(iniSection, iniKey::BonTyp, l_BonDruck);
    l_IniFile.writeInteger(iniSection, iniKey::BonGroesse, l_BonGroesse);
    l_IniFile.writeBool(iniSection, iniKey::TagestransaktionenDialog, l_TagestransaktionenDialog);
    l_IniFile.writeInteger(iniSection, iniKey::AufloesungModus, l_AufloesungModus);
    l_IniFile.writeString(iniSection, iniKey::Ueberweisungstext, l_ueberweisungstext);
    l_IniFile.writeString(iniSection, iniKey::ErstelltVon, programmName());

    schreibenOderMelden([this] { bonTextSchreiben(); });
    schreibenOderMelden([this] { logoSchreiben(); });

    einstellungen_DialogTyp = l_DialogEinstellungen;
    einstellungen_BetragTyp = l_BetragModus;
    einstellungen_BonTyp = l_BonDruck;
    einstellungen_TagestransaktionenDialog = l_TagestransaktionenDialog;
    einstellungen_aufloesungModus = l_AufloesungModus;
    einstellungen_BonGroesse = l_BonGroesse;
    einstellungen_Ueberweisungstext = l_ueberweisungstext;

    Dialog(0, 0, neustartMeldung);
    close();
}

QStringList TformRizuzUruzEinstellungen::bonTextZeilen() const
{
    return memBonText->toPlainText().split(QLatin1Char('\n'));
}

// The memo's lines as a receipt prints them: cut to the closing text's bound.
QStringList TformRizuzUruzEinstellungen::gedruckteBonTextZeilen() const
{
    QStringList zeilen = bonTextZeilen();
    platform::cutToBound(zeilen, bonTextGrenze);
    return zeilen;
}

// What a receipt prints as closing text: the memo's lines up to the bound,
// or, while the file is too large to edit, the file's head as a receipt
// reads it.
QString TformRizuzUruzEinstellungen::gedruckterBonText() const
{
    if (!m_bonTextZuGross)
        return gedruckteBonTextZeilen().join(QStringLiteral("\r\n"));
    platform::TextList datei;
    datei.loadHeadFromFile(bonTextDatei(), bonTextGrenze);
    return datei.text();
}

// The note shows while a receipt prints less than the memo holds, and while
// the file is too large to edit here; it takes the height its text needs.
void TformRizuzUruzEinstellungen::bonTextHinweisZeigen()
{
    QString hinweis;
    if (m_bonTextZuGross)
        hinweis = zuGrossHinweis.arg(groesseText(*m_bonTextZuGross));
    else if (gedruckteBonTextZeilen() != bonTextZeilen())
        hinweis = gekuerztHinweis.toHtmlEscaped();
    if (hinweis != lblBonTextGekuerzt->text()) {
        lblBonTextGekuerzt->setText(hinweis);
        const int breite = gbBonText->contentsRect().width() - randRundum.left() - randRundum.right();
        static_cast<platform::DockLayout*>(gbBonText->layout())
            ->setExtent(lblBonTextGekuerzt, lblBonTextGekuerzt->heightForWidth(breite));
    }
    lblBonTextGekuerzt->setVisible(!hinweis.isEmpty());
}

// The cashier asks for a new text in place of a file too large to edit. The
// question discards the stored text on yes: Enter answers no.
void TformRizuzUruzEinstellungen::lblBonTextGekuerztLinkActivated()
{
    if (!platform::askYesNo(ersetzenFrage, platform::Answer::No))
        return;
    m_bonTextZuGross.reset();
    memBonText->clear();
    memBonText->setEnabled(true);
    bonTextHinweisZeigen();
    memBonText->setFocus();
}

void TformRizuzUruzEinstellungen::bonTextSchreiben() const
{
    if (!m_bonTextGezeigt || m_bonTextZuGross)
        return;   // the memo holds a left-over, or nothing of a file too large to edit: the file stays
    const QString text = bonTextZeilen().join(QStringLiteral("\r\n"));
    platform::writeFileAtomically(bonTextDatei(), platform::TextList::fileBytes(text, m_bonTextKodierung));
}

void TformRizuzUruzEinstellungen::logoSchreiben() const
{
    const QImage bild = imgBonLogo->picture();
    if (!m_logoGezeigt || m_logoWieGespeichert || bild.isNull())
        return;   // a left-over, the stored logo itself, or none: the file stays
    platform::writeFileAtomically(logoDatei(), alsBitmap(bild));
}

void TformRizuzUruzEinstellungen::bbtnSchließenClick()
{
    platform::touchKeyboard::close();
    close();
}

// Each file counts as shown once its stored content is on the page, or when
// there is none; a read error of the text ends the handler before either.
void TformRizuzUruzEinstellungen::tsSeite2Show()
{
    const std::optional<platform::FileHead> datei = platform::readFileHeadIfPresent(bonTextDatei(), bonTextBearbeitbar);
    m_bonTextZuGross.reset();
    if (datei && !datei->complete) {
        m_bonTextZuGross = QFileInfo(bonTextDatei()).size();
        m_bonTextKodierung = platform::TextList::encodingOf(datei->bytes);
        memBonText->clear();
    } else if (datei) {
        const platform::TextList text = platform::TextList::fromBytes(datei->bytes);
        memBonText->setPlainText(text.lines.join(QLatin1Char('\n')));
        m_bonTextKodierung = text.encoding;
    }
    memBonText->setEnabled(!m_bonTextZuGross);
    bonTextHinweisZeigen();
    m_bonTextGezeigt = true;

    // A logo file that cannot be read or is no bitmap is neither shown nor
    // replaced; only one that the system says is missing counts as none.
    platform::report::Image logo;
    m_logoWieGespeichert = logo.loadFromBmp(logoDatei());
    if (m_logoWieGespeichert)
        imgBonLogo->setPicture(logo.picture);
    m_logoGezeigt = m_logoWieGespeichert || platform::isMissing(logoDatei());
}

void TformRizuzUruzEinstellungen::btnLogoUploadClick()
{
    const std::optional<QString> datei = platform::choosePicture(this, bildFilter);
    if (!datei)
        return;
    const std::optional<QImage> bild = bildLaden(*datei);
    if (!bild)
        throw platform::DeskError(QStringLiteral("Die Datei %1 ist kein gültiges Bild").arg(*datei));
    imgBonLogo->setPicture(*bild);
    m_logoGezeigt = true;   // chosen in this opening
    m_logoWieGespeichert = false;
}

void TformRizuzUruzEinstellungen::btnDruckVorschauClick()
{
    const qint32 zwischenSpeicher = einstellungen_BonGroesse;
    const auto zuruecksetzen = qScopeGuard([zwischenSpeicher] { einstellungen_BonGroesse = zwischenSpeicher; });

    const bool schmal = btnBonGroesse58->isChecked();
    einstellungen_BonGroesse = schmal ? 58 : 80;
    platform::report::Layout bon = schmal ? TRepBon53() : TRepBon();
    bon.label(QStringLiteral("QRlblBonText")).caption = gedruckterBonText();
    bon.image(QStringLiteral("QRIMGLogo")).picture = imgBonLogo->picture();
    tolvaRepPreview(bon);
}

void TformRizuzUruzEinstellungen::edtUeberweisungsTextClick()
{
    touchKeyboardNeuStarten();
}

void TformRizuzUruzEinstellungen::memBonTextClick()
{
    touchKeyboardNeuStarten();
}

// In the tablet layout a click into a text field brings the touch keyboard
// up afresh, whether it was open or not.
void TformRizuzUruzEinstellungen::touchKeyboardNeuStarten()
{
    if (einstellungen_aufloesungModus != 1)
        return;
    platform::touchKeyboard::close();
    platform::touchKeyboard::start();
}
