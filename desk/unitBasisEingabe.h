// Base of the amount-entry windows: every control, the kept data of the last
// payment, every handler and the layout routines.
#pragma once

#include "desk/EntryLayout.h"

#include <QDialog>

class QGroupBox;

namespace platform {
class BitmapButton;
class DockLayout;
class EntryField;
class FrameWatch;
class Panel;
}

// Its controls are built when the window is first shown or polished on
// purpose; whoever reads or sets a control of a window not shown yet polishes
// it first (ensurePolished).
class TformBasisEingabe : public QDialog {
    Q_OBJECT
public:
    // titleHeight and titlePixels: the title bar's height and font, which the
    // tablet variant changes.
    TformBasisEingabe(int titleHeight, int titlePixels, QWidget* parent = nullptr);

    platform::Panel* pnlOben = nullptr;
    platform::Panel* pnlRechts = nullptr;
    platform::Panel* pnlSieben = nullptr;
    platform::Panel* pnlAcht = nullptr;
    platform::Panel* pnlNeun = nullptr;
    platform::Panel* pnlVier = nullptr;
    platform::Panel* pnlFuenf = nullptr;
    platform::Panel* pnlSechs = nullptr;
    platform::Panel* pnlEins = nullptr;
    platform::Panel* pnlZwei = nullptr;
    platform::Panel* pnlDrei = nullptr;
    platform::Panel* pnlNull = nullptr;
    platform::Panel* pnlKomma = nullptr;
    platform::Panel* pnlLinks = nullptr;
    QGroupBox* gbEingabe = nullptr;
    platform::Panel* pnlBetragEingeben = nullptr;
    platform::EntryField* edtBezahlen = nullptr;
    platform::Panel* pnlwaehrung = nullptr;
    QGroupBox* gbSumme = nullptr;
    platform::Panel* pnlGeldVorschau = nullptr;
    platform::BitmapButton* btnAbbrechen = nullptr;
    platform::BitmapButton* btnbezahlen = nullptr;
    platform::BitmapButton* btnBonAusdrucken = nullptr;

    bool istAusgabe = false;

    void FormShow();
    void FormClose();
    void FormResize();
    void Tastaurausrichten();

    // Amount entry
    void edtBezahlenKeyPress(QChar& Key);
    void ZahlClick(platform::Panel* Sender);
    void pnlNullMouseDown(platform::Panel* Sender);
    void pnlNullMouseUp(platform::Panel* Sender);
    void edtBezahlenChange();
    void btnAbbrechenClick();

    // Payment
    void btnbezahlenClick();
    qint32 pay(const QString& pKundenkennung, const QString& pBetrag, const QString& pZweck);

    // Receipt
    bool bonDrucken(qint32 anzahl);
    void btnBonAusdruckenClick();

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Tells when the window manager has framed the window.
    platform::FrameWatch* m_rahmen = nullptr;

private:
    void steuerelementeAnlegen();
    void tastenVerbinden();
    void zahlungErfolgreich(qint32 i, const QString& Betrag);
    void eingabeZuruecksetzen();
    void anwenden(const EntryLayout& layout);
    void mindestgroesseSetzen();
    int waehrungsBreite(const FontSize& size) const;

    platform::DockLayout* m_dock = nullptr;
    int m_titelHoehe;
    int m_titelSchrift;
    FontSize m_waehrungsSchrift;

    QString tMitgliedsnummer;
    QString tTransaktionsnummer;
    QString tBetrag;
};
