/*
 * Builds and runs the amount-entry dialog, with an on-screen keypad on the right and the entry
 * box, sum line and buttons on the left. The controls are created once at the first Polish event,
 * laid out through layoutEntryWindow on every show and resize, and wired so that keys and typed
 * characters pass through the amount rules into edtBezahlen. Paying hands the amount to
 * formHaupt's _pay; on success the day-file line is recorded, a thank-you text is shown and the
 * receipt is printed. The main window stays hidden from FormShow until FormClose.
 */
#include "desk/unitBasisEingabe.h"

#include "core/UnitTcUtils.h"
#include "desk/AmountRules.h"
#include "desk/DayFile.h"
#include "desk/unitRepBon.h"
#include "desk/unitRepBon53.h"
#include "desk/unitHaupt.h"
#include "platform/BitmapButton.h"
#include "platform/BuiltInPicture.h"
#include "platform/DockLayout.h"
#include "platform/EntryField.h"
#include "platform/Fonts.h"
#include "platform/Handlers.h"
#include "platform/LatePolish.h"
#include "platform/Panel.h"
#include "platform/Numbers.h"
#include "platform/SystemLocale.h"
#include "platform/TextList.h"
#include "platform/WindowFrame.h"

#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QPainter>

namespace {

// Design values of the entry window (pixels at 96 dpi, every font Tahoma).
const QSize designClientSize(678, 486);
// This minimum is for the outer window, frame included; mindestgroesseSetzen subtracts the frame
// from it once the frame is known.
const QSize minimumOuterSize(550, 380);
const QColor fensterFarbe(0xFF, 0x80, 0x21);
const QColor titelFarbe(0x05, 0x63, 0xAD);
const QColor tastaturFarbe(0x62, 0xC3, 0x70);
const QColor flaechenFarbe(0xC0, 0xDC, 0xC0);
const int tastenSchrift = 32;
const int kommaSchrift = 48;
const int designSchrift = 27; // prompt and currency text, measured once in it
const QSize bildGroesse(64, 64);
const QColor gedruecktFarbe(0xFF, 0x80, 0x80);
const QString summeLeer = QStringLiteral("Summe: -");

QChar dezimaltrenner()
{
    return platform::SystemLocale::current().decimalSeparator;
}

QString waehrung()
{
    // Asked anew each time; the sum line, the thank-you text, the day-file line and the receipt
    // all use it.
    return Info(QStringLiteral("waehrung"), QStringLiteral("egal"));
}

// A beneficiary name or amount that starts with "?" is not taken as present in zahlungErfolgreich.
bool beginntMitFragezeichen(const QString& text)
{
    return text.startsWith(QLatin1Char('?'));
}

// The thank-you text after a successful payment.
QString dankeText(qint32 dialogTyp, bool mitBeguenstigtem, const QString& begName, const QString& begBetrag)
{
    // Kept as a lambda so Info is asked about the member only in the cases whose text names the
    // member.
    auto anrede = [] {
        const QString a = Info(QStringLiteral("member"), QStringLiteral("Anrede"));
        return a + QLatin1Char(' ') + Info(QStringLiteral("member"), QStringLiteral("NName"));
    };
    // textBetrag formats begBetrag with the locale's decimal separator and is passed the function
    // waehrung; it runs only where the text names the amount.
    auto hoehe = [&] { return textBetrag(begBetrag, dezimaltrenner(), waehrung); };
    const QString danke = QStringLiteral("Vielen Dank ");
    const QString ohne = QStringLiteral("Vielen Dank!");
    const QString foerder = QStringLiteral(" für Ihren Förderbetrag an ");
    const QString inHoehe = QStringLiteral(" in Höhe von ");
    // Types 1 and 5 ignore the beneficiary. Example: type 3 with a beneficiary thanks for the
    // contribution to begName and adds the formatted amount; types 2 to 4 without one give just
    // "Vielen Dank!", as does an unknown type.
    switch (dialogTyp) {
    case 1:
        return danke + anrede();
    case 2:
        return mitBeguenstigtem ? danke + anrede() + foerder + begName : ohne;
    case 3:
        return mitBeguenstigtem ? QStringLiteral("Vielen Dank für Ihren Förderbetrag an ") + begName + inHoehe + hoehe() : ohne;
    case 4: {
        if (!mitBeguenstigtem)
            return ohne;
        const QString mitglied = anrede(); // the member is asked before the amount is converted
        return danke + mitglied + foerder + begName + inHoehe + hoehe();
    }
    case 5:
        return QStringLiteral("Zahlung war erfolgreich vielen Dank!");
    default:
        return mitBeguenstigtem ? QStringLiteral("Vielen Dank") : ohne;
    }
}

QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Keeps family and weight from basis and replaces only the size, in points or in pixels as the
// unit of the FontSize says.
QFont schrift(const QFont& basis, const FontSize& size)
{
    QFont font = basis;
    if (size.unit == FontSize::Unit::Points)
        font.setPointSize(size.value);
    else
        font.setPixelSize(size.value);
    return font;
}

platform::Panel* panel(QWidget* parent, const char* name, const QString& caption = QString())
{
    auto* p = new platform::Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setCaption(caption);
    return p;
}

// Every keypad key shares the surface colour, a one-pixel bevel and a bold font of the given pixel
// height.
platform::Panel* taste(QWidget* parent, const char* name, const QString& caption, int pixels)
{
    platform::Panel* p = panel(parent, name, caption);
    p->setColor(flaechenFarbe);
    p->setBevelWidth(1);
    p->setFont(tahoma(pixels, true));
    return p;
}

platform::BitmapButton* bildKnopf(QWidget* parent, const char* name, const QString& glyph)
{
    auto* b = new platform::BitmapButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The built-in picture is scaled to bildGroesse and shown without text.
    b->setGlyph(platform::builtInPixmap(glyph).scaled(bildGroesse));
    b->setGlyphPlacement(platform::BitmapButton::GlyphOnly);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QGroupBox* gruppe(QWidget* parent, const char* name)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

} // namespace

// Only size, colours and the frame watch are set here; the controls come at the first Polish
// event. m_waehrungsSchrift starts as the design font in pixels, so the first layout measures the
// currency text in it.
TformBasisEingabe::TformBasisEingabe(int titleHeight, int titlePixels, QWidget* parent)
    : QDialog(parent)
    , m_titelHoehe(titleHeight)
    , m_titelSchrift(titlePixels)
    , m_waehrungsSchrift(FontSize::designPixels(designSchrift))
{
    resize(designClientSize);
    setMinimumSize(minimumOuterSize);
    setWindowTitle(QStringLiteral("Diridavuzeru Ruve"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, fensterFarbe);
    setPalette(palette);
    platform::polishWhenShown(*this);
    m_rahmen = new platform::FrameWatch(*this);
    // The minimum is recomputed whenever the frame changes, because the frame's size enters it.
    connect(m_rahmen, &platform::FrameWatch::frameChanged, this, &TformBasisEingabe::mindestgroesseSetzen);
}

bool TformBasisEingabe::event(QEvent* event)
{
    // The pnlOben check makes creation run only once, even when Polish arrives again.
    if (event->type() == QEvent::Polish && !pnlOben)
        steuerelementeAnlegen();
    return QDialog::event(event);
}

void TformBasisEingabe::steuerelementeAnlegen()
{
    pnlOben = panel(this, "pnlOben", QStringLiteral("pnlOben"));
    pnlOben->setColor(titelFarbe);
    pnlOben->setTextColor(Qt::white);
    pnlOben->setFont(tahoma(m_titelSchrift, true));

    pnlRechts = panel(this, "pnlRechts");
    pnlRechts->setColor(tastaturFarbe);
    pnlSieben = taste(pnlRechts, "pnlSieben", QStringLiteral("7"), tastenSchrift);
    pnlAcht = taste(pnlRechts, "pnlAcht", QStringLiteral("8"), tastenSchrift);
    pnlNeun = taste(pnlRechts, "pnlNeun", QStringLiteral("9"), tastenSchrift);
    pnlVier = taste(pnlRechts, "pnlVier", QStringLiteral("4"), tastenSchrift);
    pnlFuenf = taste(pnlRechts, "pnlFuenf", QStringLiteral("5"), tastenSchrift);
    pnlSechs = taste(pnlRechts, "pnlSechs", QStringLiteral("6"), tastenSchrift);
    pnlEins = taste(pnlRechts, "pnlEins", QStringLiteral("1"), tastenSchrift);
    pnlZwei = taste(pnlRechts, "pnlZwei", QStringLiteral("2"), tastenSchrift);
    pnlDrei = taste(pnlRechts, "pnlDrei", QStringLiteral("3"), tastenSchrift);
    pnlNull = taste(pnlRechts, "pnlNull", QStringLiteral("0"), tastenSchrift);
    pnlKomma = taste(pnlRechts, "pnlKomma", QStringLiteral(","), kommaSchrift);

    pnlLinks = panel(this, "pnlLinks");
    pnlLinks->setColor(flaechenFarbe);

    gbEingabe = gruppe(pnlLinks, "gbEingabe");
    pnlBetragEingeben = panel(gbEingabe, "pnlBetragEingeben", QStringLiteral("Bitte Betrag eingeben"));
    pnlBetragEingeben->setTransparent(true);
    pnlBetragEingeben->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlBetragEingeben->setFont(tahoma(designSchrift, false));
    edtBezahlen = new platform::EntryField(gbEingabe);
    edtBezahlen->setObjectName(QStringLiteral("edtBezahlen"));
    edtBezahlen->setFrame(false);
    edtBezahlen->setFont(tahoma(designSchrift, true));
    pnlwaehrung = panel(gbEingabe, "pnlwaehrung");
    pnlwaehrung->setTransparent(true);
    pnlwaehrung->setFont(tahoma(designSchrift, false));

    gbSumme = gruppe(pnlLinks, "gbSumme");
    pnlGeldVorschau = panel(gbSumme, "pnlGeldVorschau", QStringLiteral("Summe: -"));
    pnlGeldVorschau->setTransparent(true);
    pnlGeldVorschau->setFont(tahoma(24, true));

    btnAbbrechen = bildKnopf(pnlLinks, "btnAbbrechen", QStringLiteral("kreuz64"));
    btnbezahlen = bildKnopf(pnlLinks, "btnbezahlen", QStringLiteral("haken64"));
    btnBonAusdrucken = new platform::BitmapButton(pnlLinks);
    btnBonAusdrucken->setObjectName(QStringLiteral("btnBonAusdrucken"));
    btnBonAusdrucken->setText(QStringLiteral("Letzten Bon ausdrucken"));
    btnBonAusdrucken->setWordWrap(true);
    btnBonAusdrucken->setFont(tahoma(16, false));
    btnBonAusdrucken->setCursor(Qt::PointingHandCursor);
    // Stays disabled until a payment succeeds, since before that there is no receipt data to
    // reprint.
    btnBonAusdrucken->setEnabled(false);

    // Runs only after every control exists, because the connections capture the key and control
    // pointers.
    tastenVerbinden();

    // The title bar is docked at the top with m_titelHoehe, the keypad at the right with half the
    // design width until the first layout replaces it, and pnlLinks fills the rest.
    m_dock = new platform::DockLayout(this);
    m_dock->addWidget(pnlOben, platform::Dock::Top, m_titelHoehe);
    m_dock->addWidget(pnlRechts, platform::Dock::Right, designClientSize.width() / 2);
    m_dock->addWidget(pnlLinks, platform::Dock::Fill, 0);
}

void TformBasisEingabe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::guarded([this] { FormShow(); });
}

void TformBasisEingabe::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    platform::guarded([this] { FormResize(); });
}

void TformBasisEingabe::done(int result)
{
    // FormClose runs before the base done, so the main window is shown again whatever the result.
    platform::guarded([this] { FormClose(); });
    QDialog::done(result);
}

// The minimum holds for the outer size, frame included, once the frame is known.
void TformBasisEingabe::mindestgroesseSetzen()
{
    // Example: a frame adding 16 × 39 pixels to the client size gives a client minimum of 534 ×
    // 341, keeping the outer window at 550 × 380 or more.
    setMinimumSize(minimumOuterSize - (platform::outerGeometry(*this).size() - size()));
}

void TformBasisEingabe::FormShow()
{
    mindestgroesseSetzen();
    Tastaurausrichten();
    // Focus goes to the entry field so typed digits reach it at once; formHaupt stays hidden until
    // FormClose.
    edtBezahlen->setFocus();
    formHaupt->hide();
}

void TformBasisEingabe::FormClose()
{
    formHaupt->show();
}

void TformBasisEingabe::FormResize()
{
    Tastaurausrichten();
    // Refocusing keeps typed keys going to the entry field after a resize.
    edtBezahlen->setFocus();
}

int TformBasisEingabe::waehrungsBreite(const FontSize& size) const
{
    // Measured on a temporary off-screen bitmap, which is discarded afterwards.
    QImage bitmap(1, 1, QImage::Format_ARGB32);
    QPainter painter(&bitmap);
    painter.setFont(schrift(pnlwaehrung->font(), size));
    // The caption is measured in the requested size rather than in the panel's current font, which
    // is why the font is copied and resized first.
    return painter.fontMetrics().horizontalAdvance(pnlwaehrung->caption());
}

// The whole layout below the title bar, with its two passes over prompt and
// currency text (RichtigeDarstellung) and the font steps of the sum line and
// the reprint button (TextAusrichten), computed from the client size.
void TformBasisEingabe::Tastaurausrichten()
{
    // m_waehrungsSchrift holds the currency font the previous layout left, so each layout's first
    // pass measures the caption in the size the last one chose.
    const EntryLayout layout = layoutEntryWindow(size(), m_titelHoehe, m_waehrungsSchrift,
                                                 [this](const FontSize& s) { return waehrungsBreite(s); });
    anwenden(layout);
}

void TformBasisEingabe::anwenden(const EntryLayout& l)
{
    // Only the keypad's width goes to the dock; the dock then places pnlRechts and pnlLinks, while
    // the children below are given their rectangles directly.
    m_dock->setExtent(pnlRechts, l.pnlRechts.width());

    const std::pair<platform::Panel*, QRect> tasten[] = {
        {pnlSieben, l.pnlSieben}, {pnlAcht, l.pnlAcht}, {pnlNeun, l.pnlNeun},
        {pnlVier, l.pnlVier}, {pnlFuenf, l.pnlFuenf}, {pnlSechs, l.pnlSechs},
        {pnlEins, l.pnlEins}, {pnlZwei, l.pnlZwei}, {pnlDrei, l.pnlDrei},
        {pnlNull, l.pnlNull}, {pnlKomma, l.pnlKomma},
    };
    for (const auto& [taste, rect] : tasten)
        taste->setGeometry(rect);

    btnAbbrechen->setGeometry(l.btnAbbrechen);
    btnbezahlen->setGeometry(l.btnbezahlen);
    btnBonAusdrucken->setGeometry(l.btnBonAusdrucken);
    gbSumme->setGeometry(l.gbSumme);
    gbEingabe->setGeometry(l.gbEingabe);
    pnlBetragEingeben->setGeometry(l.pnlBetragEingeben);
    pnlwaehrung->setGeometry(l.pnlwaehrung);
    pnlGeldVorschau->setGeometry(l.pnlGeldVorschau);
    edtBezahlen->setGeometry(l.edtBezahlen);

    // Each font keeps the control's family and weight and gets only the new size; the entry
    // field's font is sized by its cell height in pixels instead.
    pnlBetragEingeben->setFont(schrift(pnlBetragEingeben->font(), FontSize::points(l.promptPt)));
    pnlwaehrung->setFont(schrift(pnlwaehrung->font(), FontSize::points(l.currencyPt)));
    pnlGeldVorschau->setFont(schrift(pnlGeldVorschau->font(), FontSize::points(l.sumLinePt)));
    btnBonAusdrucken->setFont(schrift(btnBonAusdrucken->font(), FontSize::points(l.reprintPt)));
    edtBezahlen->setFont(platform::fontWithCellHeight(edtBezahlen->font(), l.entryFieldCellPx));
    // Stored for the next Tastaurausrichten, whose first pass measures the currency text in it.
    m_waehrungsSchrift = l.currencyFont();
}

void TformBasisEingabe::tastenVerbinden()
{
    for (platform::Panel* taste : {pnlSieben, pnlAcht, pnlNeun, pnlVier, pnlFuenf, pnlSechs,
                                   pnlEins, pnlZwei, pnlDrei, pnlNull, pnlKomma}) {
        // Each lambda captures its key, so one handler per signal serves all eleven keys and knows
        // which was used.
        connect(taste, &platform::Panel::clicked, this, [this, taste] { platform::guarded([this, taste] { ZahlClick(taste); }); });
        // Pressing colours the key; releasing restores the colour of pnlLinks, which is the same
        // surface colour every key was given.
        connect(taste, &platform::Panel::mousePressed, this, [this, taste] { platform::guarded([this, taste] { pnlNullMouseDown(taste); }); });
        connect(taste, &platform::Panel::mouseReleased, this, [this, taste] { platform::guarded([this, taste] { pnlNullMouseUp(taste); }); });
    }
    // The character is passed by reference so edtBezahlenKeyPress can swallow it by clearing it.
    edtBezahlen->setCharacterHandler([this](QChar& key) { platform::guarded([&] { edtBezahlenKeyPress(key); }); });
    platform::bindHandler(edtBezahlen, &QLineEdit::textChanged, this, &TformBasisEingabe::edtBezahlenChange);
    platform::bindHandler(btnAbbrechen, &QPushButton::clicked, this, &TformBasisEingabe::btnAbbrechenClick);
    platform::bindHandler(btnbezahlen, &QPushButton::clicked, this, &TformBasisEingabe::btnbezahlenClick);
    platform::bindHandler(btnBonAusdrucken, &QPushButton::clicked, this, &TformBasisEingabe::btnBonAusdruckenClick);
}

void TformBasisEingabe::edtBezahlenKeyPress(QChar& Key)
{
    // The decision comes from the current text, the key, istAusgabe, the amount type and the
    // decimal separator; the switch only carries it out.
    const KeyDecision entscheidung = edtBezahlenKeyDecision(edtBezahlen->text(), Key, istAusgabe,
                                                            einstellungen_BetragTyp, dezimaltrenner());
    switch (entscheidung.kind) {
    case KeyDecision::Swallow:
        // An empty character keeps the entry field from inserting the key itself.
        Key = QChar();
        break;
    case KeyDecision::Pay:
        btnbezahlenClick();
        break;
    case KeyDecision::Close:
        reject();
        break;
    case KeyDecision::SetText:
        edtBezahlen->setText(entscheidung.text);
        // The text is replaced whole, and the key is cleared so it is not inserted on top of it.
        Key = QChar();
        break;
    }
}

void TformBasisEingabe::ZahlClick(platform::Panel* Sender)
{
    // zahlClickText builds the new text from the current one and the key's caption, under the same
    // istAusgabe setting as typed keys.
    edtBezahlen->setText(zahlClickText(edtBezahlen->text(), Sender->caption(), istAusgabe));
}

void TformBasisEingabe::pnlNullMouseDown(platform::Panel* Sender)
{
    Sender->setColor(gedruecktFarbe);
}

void TformBasisEingabe::pnlNullMouseUp(platform::Panel* Sender)
{
    Sender->setColor(pnlLinks->color());
}

void TformBasisEingabe::edtBezahlenChange()
{
    pnlGeldVorschau->setCaption(summenZeile(edtBezahlen->text(), einstellungen_BetragTyp, dezimaltrenner(), waehrung));
}

void TformBasisEingabe::btnAbbrechenClick()
{
    if (edtBezahlen->text().isEmpty()) {
        // Cancel on an empty entry closes the dialog; otherwise it only clears the amount, so a
        // second press closes.
        reject();
        return;
    }
    edtBezahlen->setText(QString());
    pnlGeldVorschau->setCaption(summeLeer);
    edtBezahlen->setFocus();
}

qint32 TformBasisEingabe::pay(const QString& pKundenkennung, const QString& pBetrag, const QString& pZweck)
{
    return formHaupt->_pay(0, 1, pKundenkennung, QString(), pBetrag, pZweck, QString());
}

void TformBasisEingabe::btnbezahlenClick()
{
    const QChar trenner = dezimaltrenner();
    // The text is normalised by GeldString with the amount type and separator, and with
    // einstellungen_BetragTyp set, centKomma rewrites it once more before it is converted.
    edtBezahlen->setText(GeldString(edtBezahlen->text(), QLatin1Char(' '), einstellungen_BetragTyp, trenner));
    if (einstellungen_BetragTyp)
        edtBezahlen->setText(centKomma(edtBezahlen->text(), trenner));

    double f = 0;
    // A text that does not convert to a number is reported and cleared, and nothing is paid.
    if (!QvtStringToFloat(edtBezahlen->text(), f)) {
        Dialog(1, 0, QStringLiteral("Fehler bei der Eingabe!"));
        edtBezahlen->setText(QString());
        return;
    }
    // The member number is always "0" here, and pay passes the fixed values 0 and 1 to _pay.
    const QString MiNr = QStringLiteral("0");
    const QString Betrag = betragText(f, trenner);
    const qint32 i = pay(MiNr, Betrag, einstellungen_Ueberweisungstext);
    // Results below 10 count as aborted; exactly 10 clears the entry without recording, thanks or
    // receipt; above 10 the result becomes the receipt's transaction number.
    if (i < 10) {
        Dialog(1, 0, QStringLiteral("Vorgang wurde abgebrochen!"));
        return;
    }
    if (i > 10)
        zahlungErfolgreich(i, Betrag);
    eingabeZuruecksetzen();
}

void TformBasisEingabe::zahlungErfolgreich(qint32 i, const QString& Betrag)
{
    const QString begName = Info(QStringLiteral("transaction"), QStringLiteral("beguenstigter.Nname"));
    const QString begBetrag = Info(QStringLiteral("transaction"), QStringLiteral("beguenstigter.betrag"));
    // Two clock readings: transaktionSpeichern takes the day's file from tag and the line's time
    // from zeit.
    const QDateTime tag = QDateTime::currentDateTime();
    const QDateTime zeit = QDateTime::currentDateTime();
    const QString waehrungsText = waehrung();
    const QString mitgliedsnummer = Info(QStringLiteral("member"), QStringLiteral("TID"));
    const QString transaktionsId = Info(QStringLiteral("transaction"), QStringLiteral("TransactionId"));

    // The library has taken the payment: a failed write is said, and the
    // payment goes on, so the amount is not charged a second time.
    try {
        transaktionSpeichern(transaktionsId, mitgliedsnummer, Betrag, tag, zeit, waehrungsText);
    } catch (const ZeileNichtGesichert&) {
        // This handler must come before the DeskError one, because ZeileNichtGesichert is a
        // DeskError and would otherwise be caught there without its own message.
        Dialog(0, 0, QStringLiteral("Die Zahlung ist erfolgt, konnte aber nicht gespeichert werden und geht verloren, "
                                    "wenn das Programm vor der nächsten Zahlung beendet wird. Bitte notieren Sie sie: "
                                    "Transaktion %1, Betrag %2 %3.")
                         .arg(transaktionsId, Betrag, waehrungsText));
    } catch (const platform::DeskError&) {
        Dialog(0, 0, QStringLiteral("Die Zahlung ist erfolgt, konnte aber noch nicht gespeichert werden. "
                                    "Sie wird mit der nächsten Zahlung nachgetragen."));
    }

    // A beneficiary counts only when both its name and its amount are non-empty and neither starts
    // with "?".
    const bool mitBeguenstigtem = !begName.isEmpty() && !begBetrag.isEmpty()
        && !beginntMitFragezeichen(begName) && !beginntMitFragezeichen(begBetrag);
    Dialog(1, 0, dankeText(einstellungen_DialogTyp, mitBeguenstigtem, begName, begBetrag));

    btnBonAusdrucken->setEnabled(true);
    // These fields feed this receipt and any later reprint; the amount is read from the entry
    // field, which still holds the normalised text until eingabeZuruecksetzen.
    tTransaktionsnummer = QString::number(i);
    tMitgliedsnummer = Info(QStringLiteral("member"), QStringLiteral("TID"));
    tBetrag = edtBezahlen->text();

    try {
        // einstellungen_BonTyp is the copy count; with 0 the receipt is filled but neither printed
        // nor previewed.
        bonDrucken(einstellungen_BonTyp);
    } catch (const platform::DeskError& e) {
        // The payment stands: report the receipt's failure, then clear the
        // entry all the same, so the amount is not charged a second time.
        platform::showStandardError(e.message());
    }
}

void TformBasisEingabe::eingabeZuruecksetzen()
{
    edtBezahlen->setText(QString());
    pnlGeldVorschau->setCaption(summeLeer);
    edtBezahlen->setFocus();
}

void TformBasisEingabe::btnBonAusdruckenClick()
{
    // One copy, filled from the fields the last successful payment set.
    bonDrucken(1);
}

bool TformBasisEingabe::bonDrucken(qint32 anzahl)
{
    std::optional<platform::report::Layout> ReportBon;
    // Example: 58 selects TRepBon53 and 80 selects TRepBon; any other size prints nothing and is
    // reported only when copies were asked for.
    if (einstellungen_BonGroesse == 58)
        ReportBon = TRepBon53();
    else if (einstellungen_BonGroesse == 80)
        ReportBon = TRepBon();
    if (!ReportBon) {
        if (anzahl != 0)
            Dialog(0, 0, QStringLiteral("Kein Bon gedruckt: Die Bongröße %1 mm gibt es nicht (58 oder 80 mm).")
                             .arg(einstellungen_BonGroesse));
        return false;
    }
    platform::report::Layout& bon = *ReportBon;

    bon.label(QStringLiteral("QRlblMitgliedsnummer1")).caption = tMitgliedsnummer;
    bon.label(QStringLiteral("QRlblTransaktionsnummer1")).caption = tTransaktionsnummer;
    const QChar trenner = dezimaltrenner();
    // The stored amount is parsed with the locale separator and shown with two decimals, so "5"
    // with "," becomes "5,00".
    const QString betrag = platform::formatFixed(platform::strToFloat(tBetrag, trenner), 2, trenner);
    bon.label(QStringLiteral("QRlblBetrag1")).caption = betrag + QLatin1Char(' ') + waehrung();

    bon.image(QStringLiteral("QRIMGLogo")).loadFromBmp(logoDatei());
    bon.memo(QStringLiteral("qrmemAnschrift")).lines = anschriftKopf();

    platform::TextList bonText;
    // When the text file is missing, the label keeps its caption from the layout; otherwise the
    // text is loaded up to bonTextGrenze.
    if (bonText.loadHeadFromFile(bonTextDatei(), bonTextGrenze) != platform::TextList::Loaded::Missing)
        bon.label(QStringLiteral("QRlblBonText")).caption = bonText.text();

    if (anzahl != 0) {
        // In the test environment the receipt is previewed once instead of being printed anzahl
        // times.
        if (Info(QStringLiteral("test"), QStringLiteral("NName")) == QStringLiteral("Testumgebung")) {
            tolvaRepPreview(bon);
        } else {
            for (qint32 n = 0; n < anzahl; ++n)
                tolvaRepPrint(bon);
        }
    }
    return false;
}
