/*
 * Makes the tablet entry window a frameless top-level window at the top-left corner and, at each
 * showing, sizes it to the primary work area less any frame.
 */
#include "desk/unitEingabeTablet.h"

#include "platform/EntryField.h"
#include "platform/Handlers.h"
#include "platform/Screens.h"
#include "platform/WindowFrame.h"

TformEingabeTablet* formEingabeTablet = nullptr;

namespace {

const QSize designClientSize(1248, 720);
const int titelHoehe = 50;
const int titelSchrift = 27;

} // namespace

TformEingabeTablet::TformEingabeTablet(QWidget* parent)
    : TformBasisEingabe(titelHoehe, titelSchrift, parent)
{
    setObjectName(QStringLiteral("formEingabeTablet"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(designClientSize);
    move(0, 0);
}

void TformEingabeTablet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::guarded([this] { FormShow(); });
}

void TformEingabeTablet::FormShow()
{
    TformBasisEingabe::FormShow();
    const QSize arbeitsbereich = platform::Screens::primaryWorkArea().size();
    const QSize rahmen = platform::outerGeometry(*this).size() - size();
    // Outer minus inner size is the frame; a 1280 x 800 work area with no frame gives a 1280 x 800
    // window. Height is set first, then width.
    resize(width(), arbeitsbereich.height() - rahmen.height());
    resize(arbeitsbereich.width() - rahmen.width(), height());
    edtBezahlen->setFocus();
}
