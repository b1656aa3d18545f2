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
class Panel;
}

class TformBasisEingabe : public QDialog {
    Q_OBJECT
public:
    // titleHeight and titlePixels: the title bar's height and font, which the
    // tablet variant changes.
    TformBasisEingabe(int titleHeight, int titlePixels, QWidget* parent = nullptr);

    platform::Panel* pnlOben;
    platform::Panel* pnlRechts;
    platform::Panel* pnlSieben;
    platform::Panel* pnlAcht;
    platform::Panel* pnlNeun;
    platform::Panel* pnlVier;
    platform::Panel* pnlFuenf;
    platform::Panel* pnlSechs;
    platform::Panel* pnlEins;
    platform::Panel* pnlZwei;
    platform::Panel* pnlDrei;
    platform::Panel* pnlNull;
    platform::Panel* pnlKomma;
    platform::Panel* pnlLinks;
    QGroupBox* gbEingabe;
    platform::Panel* pnlBetragEingeben;
    platform::EntryField* edtBezahlen;
    platform::Panel* pnlwaehrung;
    QGroupBox* gbSumme;
    platform::Panel* pnlGeldVorschau;
    platform::BitmapButton* btnAbbrechen;
    platform::BitmapButton* btnbezahlen;
    platform::BitmapButton* btnBonAusdrucken;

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
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tastenVerbinden();
    void zahlungErfolgreich(qint32 i, const QString& Betrag);
    void eingabeZuruecksetzen();
    void anwenden(const EntryLayout& layout);
    int waehrungsBreite(const FontSize& size) const;

    platform::DockLayout* m_dock;
    int m_titelHoehe;
    FontSize m_waehrungsSchrift;

    QString tMitgliedsnummer;
    QString tTransaktionsnummer;
    QString tBetrag;
};
