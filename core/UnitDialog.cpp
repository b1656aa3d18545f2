/*
 * Builds the shared frameless, always-on-top message window with its bold text label, OK button
 * and close timer. Each show goes through FormShow, which centres the whole framed window on the
 * monitor in IDmonitor, starts or stops the timer from TimerSec and focuses OK. Every way of
 * closing goes through done, whether OK accepts or the timer rejects, so the timer is stopped
 * before the window goes away. Callers set IDmonitor, TimerSec and the label text before showing
 * it.
 */
#include "core/UnitDialog.h"

#include "core/DialogPlacement.h"
#include "platform/BuiltInPicture.h"
#include "platform/Screens.h"
#include "platform/WindowFrame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TformDialog* formDialog = nullptr;

namespace {

// Design values of the message window (pixels at 96 dpi).
const QSize clientSize(520, 195);
const QSize maximumClientSize(520, 280);
const QRect meldungRect(8, 8, 512, 89);
const int meldungFontPixels = 19;
const QRect okRect(163, 111, 185, 76);
const QSize okGlyphSize(48, 48);

} // namespace

TformDialog::TformDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formDialog"));
    resize(clientSize);
    setMaximumSize(maximumClientSize);
    setAutoFillBackground(true);

    lblMeldung = new QLabel(this);
    lblMeldung->setObjectName(QStringLiteral("lblMeldung"));
    lblMeldung->setGeometry(meldungRect);
    lblMeldung->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMeldung->setWordWrap(true);
    lblMeldung->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(meldungFontPixels);
    font.setBold(true);
    lblMeldung->setFont(font);

    btn_okk = new QPushButton(this);
    btn_okk->setObjectName(QStringLiteral("btn_okk"));
    btn_okk->setGeometry(okRect);
    btn_okk->setIcon(QIcon(platform::builtInPixmap(QStringLiteral("haken48"))));
    btn_okk->setIconSize(okGlyphSize);
    btn_okk->setDefault(true);
    btn_okk->setFocusPolicy(Qt::StrongFocus);
    // OK accepts, the timer rejects, and Escape is swallowed below, so these are the only two ways
    // the window ends.
    connect(btn_okk, &QPushButton::clicked, this, &QDialog::accept);

    TimerClose = new QTimer(this);
    TimerClose->setObjectName(QStringLiteral("TimerClose"));
    connect(TimerClose, &QTimer::timeout, this, &TformDialog::TimerCloseTimer);
}

void TformDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TformDialog::keyPressEvent(QKeyEvent* event)
{
    // No key cancels the message: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps QDialog from turning Escape into reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TformDialog::done(int result)
{
    // The timer is stopped first so that a running one cannot call reject on the next showing.
    FormClose();
    QDialog::done(result);
}

void TformDialog::FormShow()
{
    // Placement uses the outer size including the frame, so the frame is centred too.
    platform::moveOuter(*this, dialogTopLeft(IDmonitor, platform::Screens::monitorSizes(),
                                             platform::outerGeometry(*this).size()));
    // TimerSec 5 gives a 5000 ms interval; 0 or less stops a timer left running from an earlier
    // message.
    if (TimerSec >= 1) {
        TimerClose->setInterval(TimerSec * 1000);
        TimerClose->start();
    } else {
        TimerClose->stop();
    }
    btn_okk->setFocus();
    raise();
    activateWindow();
}

void TformDialog::TimerCloseTimer()
{
    reject();
}

void TformDialog::FormClose()
{
    TimerClose->stop();
}
