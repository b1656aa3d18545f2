/*
 * Centres the desktop entry window each time it is shown, and again whenever the window manager
 * reports its frame, so the centring counts the frame in the outer size.
 */
#include "desk/unitEingabeDesktop.h"

#include "platform/EntryField.h"
#include "platform/Handlers.h"
#include "platform/Screens.h"
#include "platform/WindowFrame.h"

TformEingabeDesktop* formEingabeDesktop = nullptr;

namespace {

const int titelHoehe = 41;
const int titelSchrift = 16;

} // namespace

TformEingabeDesktop::TformEingabeDesktop(QWidget* parent)
    : TformBasisEingabe(titelHoehe, titelSchrift, parent)
{
    setObjectName(QStringLiteral("formEingabeDesktop"));
    setWindowTitle(QStringLiteral("formEingabeDesktop"));
    connect(m_rahmen, &platform::FrameWatch::frameChanged, this, &TformEingabeDesktop::zentrieren);
}

void TformEingabeDesktop::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::guarded([this] { FormShow(); });
    zentrieren();
}

// Centred on the screen at every showing, the whole window with its frame.
void TformEingabeDesktop::zentrieren()
{
    const QList<QSize> monitore = platform::Screens::monitorSizes();
    // With a 1920 x 1080 first monitor and an outer size of 700 x 500 the outer corner goes to
    // (610, 290); with an empty monitor list the primary work area's size is used instead.
    const QSize bildschirm = monitore.isEmpty() ? platform::Screens::primaryWorkArea().size() : monitore.first();
    const QSize aussen = platform::outerGeometry(*this).size();
    platform::moveOuter(*this, QPoint((bildschirm.width() - aussen.width()) / 2,
                                      (bildschirm.height() - aussen.height()) / 2));
}

void TformEingabeDesktop::FormShow()
{
    TformBasisEingabe::FormShow();
    // Focus goes to the amount field after the base's show steps, so typing starts there at once.
    edtBezahlen->setFocus();
}
