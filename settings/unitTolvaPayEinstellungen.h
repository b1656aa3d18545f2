// The settings dialog: the seven user settings, the receipt's closing text
// and logo with a sample receipt, and the program and library information.
#pragma once

#include "platform/TextList.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace platform {
class BitmapButton;
class DockLayout;
class Panel;
class PictureBox;
}

class TformRizuzUruzEinstellungen : public QDialog {
    Q_OBJECT
public:
    explicit TformRizuzUruzEinstellungen(QWidget* parent = nullptr);

    QTabWidget* pcMain;
    QWidget* tsSeite1;
    QWidget* tsSeite2;
    QWidget* tsSeite3;
    QWidget* Informationen;

    // Page "Arbeitsweise"
    QGroupBox* gbUeberweisungsText;
    QLineEdit* edtUeberweisungsText;
    QGroupBox* gbDialogMeldung;
    QToolButton* sbtnDialogEinstellungen0;
    QToolButton* sbtnDialogEinstellungen1;
    QToolButton* sbtnDialogEinstellungen2;
    QToolButton* sbtnDialogEinstellungen3;
    QToolButton* sbtnDialogEinstellungen4;
    QToolButton* sbtnDialogEinstellungen5;
    QGroupBox* gbBetragmodus;
    QToolButton* sbtnBetragEuro;
    QToolButton* sbtnBetragCent;
    QGroupBox* gbBonDruckEinstellungen;
    QToolButton* sbtnBon0;
    QToolButton* sbtnBon1;
    QToolButton* sbtnBon2;

    // Page "Gestaltung Bon"
    QWidget* Panel1;
    QGroupBox* gbBonText;
    QPlainTextEdit* memBonText;
    QLabel* lblBonTextGekuerzt;   // says when a receipt prints less than the text holds
    QGroupBox* gbBonLogo;
    platform::PictureBox* imgBonLogo;
    QPushButton* btnLogoUpload;
    QPlainTextEdit* memBonLogoOptional;
    QGroupBox* gbBonGroesse;
    QFrame* pnlBonGroesseButtons;
    QToolButton* btnBonGroesse80;
    QToolButton* btnBonGroesse58;
    QPushButton* btnDruckVorschau;

    // Page "Tagesbericht & Auflösung"
    QGroupBox* GroupBox1;
    QLabel* lblTagesberichtDruckenFrage;
    QToolButton* sbtnTagesberichtDruckenFrage;
    QToolButton* sbtnTagesberichtDruckenFrage1;
    QGroupBox* gbAufloesungModus;
    QToolButton* btnAufloesungModusDesktop;
    QToolButton* btnAufloesungModusTablet;

    // Page "Informationen"
    QGroupBox* gbInformationenVersion;
    QPlainTextEdit* memSysInfo;

    platform::Panel* pnlButtonUnten;
    platform::BitmapButton* bbtnSchließen;
    platform::BitmapButton* bbtnEinstellungenSpeichern;

    void FormCreate();
    void FormActivate();
    void FormShow();
    void btnEinstellungenSpeichernClick();
    void bbtnSchließenClick();
    void tsSeite2Show();
    void btnLogoUploadClick();
    void btnDruckVorschauClick();
    void edtUeberweisungsTextClick();
    void memBonTextClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void seiteArbeitsweise();
    void seiteGestaltungBon();
    void seiteTagesbericht();
    void seiteInformationen();
    void buttonLeiste();

    void FensterAnpassen();
    void systemInfoSchreiben();
    QStringList bonTextZeilen() const;
    QStringList gedruckteBonTextZeilen() const;
    bool gekuerzterBonTextUnveraendert() const;
    void bonTextHinweisZeigen();
    void bonTextSchreiben() const;
    void logoSchreiben() const;
    void touchKeyboardNeuStarten();

    QButtonGroup* m_dialogGruppe;
    QButtonGroup* m_bonGruppe;
    platform::DockLayout* m_fensterLayout;

    // The outer height's minimum; a work area lower than it lowers it for
    // good, as a maximum below the minimum does.
    int m_minAussenHoehe;

    // The encoding the receipt text was last read in; the save writes it so.
    platform::TextEncoding m_bonTextKodierung = platform::TextEncoding::Ansi;
    // The memo's text as loaded from a receipt text file that holds more
    // than the closing text's bound; while the memo still holds it, a save
    // leaves that file as it is, tail included.
    std::optional<QString> m_gekuerzterBonText;
    // A save writes the receipt text and the logo only when this opening has
    // shown what their files hold (or that there is no file), or, for the
    // logo, a picture chosen in it; otherwise the memo and the image hold
    // left-overs of an earlier opening.
    bool m_bonTextGezeigt = false;
    bool m_logoGezeigt = false;
    // The image holds the picture of "logo.bmp" as loaded: the file stays
    // byte for byte.
    bool m_logoWieGespeichert = false;
};

extern TformRizuzUruzEinstellungen* formRizuzUruzEinstellungen;
