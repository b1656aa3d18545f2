// The main window: login gate, daily report, settings and configuration
// buttons, the exit question, the answer to a second start, and _pay.
#pragma once

#include "desk/unitBasisHauptForm.h"

namespace platform {
class ImageBox;
}

class TformHaupt : public TformBasisHauptForm {
    Q_OBJECT
public:
    explicit TformHaupt(QWidget* parent = nullptr);

    platform::BitmapButton* btnEinstellungsDialog;
    platform::BitmapButton* btnTagesberichtDrucken;
    platform::ImageBox* imgTolvaLogo;
    platform::Panel* pnlTolvaLogo;

    QString version;
    QString versionsdatum;

    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void btnAnmeldenClick();
    void btnTagesberichtDruckenClick();
    void btnEinstellungsDialogClick();
    // Answers the activation message; true when the message was handled.
    bool ApplicationEvents1Message(int msg);
    void FormAusrichten();

    qint32 _pay(qint32 tblTrId, qint32 TypId, const QString& pSource_no, const QString& pTarget_no,
                const QString& pBetrag, const QString& pZweck, const QString& pPin);

signals:
    // The main window has closed: the application ends.
    void hauptFormClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a showing puts the window, after the layout routine.
    void platzBeiAnzeige();
    // The window manager has framed the window: the layout routine and the
    // place of this showing count the frame from now on.
    void rahmenGemeldet();

    bool m_ersteAnzeige = true; // until the window is first hidden
    QPoint m_verborgenBei;      // the outer place where it was hidden last
};

extern TformHaupt* formHaupt;
// The number of the activation message (a registered event type).
extern int ActivationMessage;
