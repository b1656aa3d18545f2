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

// Its pages are costly to build: they and the buttons are built when the
// dialog is first shown or polished on purpose; whoever reads a control of a
// dialog not shown yet polishes it first (ensurePolished). The fitting at
// creation takes the parts' heights from the layout.
class TformRizuzUruzEinstellungen : public QDialog {
    Q_OBJECT
public:
    explicit TformRizuzUruzEinstellungen(QWidget* parent = nullptr);

    QTabWidget* pcMain = nullptr;
    QWidget* tsSeite1 = nullptr;
    QWidget* tsSeite2 = nullptr;
    QWidget* tsSeite3 = nullptr;
    QWidget* Informationen = nullptr;

    // Page "Arbeitsweise"
    QGroupBox* gbUeberweisungsText = nullptr;
    QLineEdit* edtUeberweisungsText = nullptr;
    QGroupBox* gbDialogMeldung = nullptr;
    QToolButton* sbtnDialogEinstellungen0 = nullptr;
    QToolButton* sbtnDialogEinstellungen1 = nullptr;
    QToolButton* sbtnDialogEinstellungen2 = nullptr;
    QToolButton* sbtnDialogEinstellungen3 = nullptr;
    QToolButton* sbtnDialogEinstellungen4 = nullptr;
    QToolButton* sbtnDialogEinstellungen5 = nullptr;
    QGroupBox* gbBetragmodus = nullptr;
    QToolButton* sbtnBetragEuro = nullptr;
    QToolButton* sbtnBetragCent = nullptr;
    QGroupBox* gbBonDruckEinstellungen = nullptr;
    QToolButton* sbtnBon0 = nullptr;
    QToolButton* sbtnBon1 = nullptr;
    QToolButton* sbtnBon2 = nullptr;

    // Page "Gestaltung Bon"
    QWidget* Panel1 = nullptr;
    QGroupBox* gbBonText = nullptr;
    QPlainTextEdit* memBonText = nullptr;
    // Says when a receipt prints less than the text holds, or that the file
    // is too large to edit here.
    QLabel* lblBonTextGekuerzt = nullptr;
    QGroupBox* gbBonLogo = nullptr;
    platform::PictureBox* imgBonLogo = nullptr;
    QPushButton* btnLogoUpload = nullptr;
    QPlainTextEdit* memBonLogoOptional = nullptr;
    QGroupBox* gbBonGroesse = nullptr;
    QFrame* pnlBonGroesseButtons = nullptr;
    QToolButton* btnBonGroesse80 = nullptr;
    QToolButton* btnBonGroesse58 = nullptr;
    QPushButton* btnDruckVorschau = nullptr;

    // Page "Tagesbericht & Auflösung"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblTagesberichtDruckenFrage = nullptr;
    QToolButton* sbtnTagesberichtDruckenFrage = nullptr;
    QToolButton* sbtnTagesberichtDruckenFrage1 = nullptr;
    QGroupBox* gbAufloesungModus = nullptr;
    QToolButton* btnAufloesungModusDesktop = nullptr;
    QToolButton* btnAufloesungModusTablet = nullptr;

    // Page "Informationen"
    QGroupBox* gbInformationenVersion = nullptr;
    QPlainTextEdit* memSysInfo = nullptr;

    platform::Panel* pnlButtonUnten = nullptr;
    platform::BitmapButton* bbtnSchließen = nullptr;
    platform::BitmapButton* bbtnEinstellungenSpeichern = nullptr;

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
    void steuerelementeAnlegen();
    void seiteArbeitsweise();
    void seiteGestaltungBon();
    void seiteTagesbericht();
    void seiteInformationen();
    void buttonLeiste();

    void FensterAnpassen();
    int teileHoehe() const;
    void systemInfoSchreiben();
    QStringList bonTextZeilen() const;
    QStringList gedruckteBonTextZeilen() const;
    QString gedruckterBonText() const;
    void bonTextHinweisZeigen();
    void lblBonTextGekuerztLinkActivated();
    void bonTextSchreiben() const;
    void logoSchreiben() const;
    void touchKeyboardNeuStarten();

    QButtonGroup* m_dialogGruppe = nullptr;
    QButtonGroup* m_bonGruppe = nullptr;
    platform::DockLayout* m_fensterLayout = nullptr;

    // The outer height's minimum; a work area lower than it lowers it for
    // good, as a maximum below the minimum does.
    int m_minAussenHoehe;

    // The encoding the receipt text was last read in; the save writes it so.
    platform::TextEncoding m_bonTextKodierung = platform::TextEncoding::Ansi;
    // The size of a receipt text file too large to edit on the page; nothing
    // while the memo holds the file's text (or the file is missing). While it
    // is set the memo is locked and a save leaves the file as it is, until
    // the cashier asks for a new text in its place.
    std::optional<qint64> m_bonTextZuGross;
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
