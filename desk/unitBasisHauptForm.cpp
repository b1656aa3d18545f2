/*
 * Builds the shared part of the main window: four panels docked top to bottom, the login button
 * stacked in pnlBasis, and the close and configuration buttons in the bottom row. Those two bottom
 * buttons keep left and width 0 until a layout routine sets them. The layout objects are kept in
 * fields so a derived window can insert or add its own controls to the same stacks. Only the close
 * and configuration handlers are bound here; the login button's handler is left to the derived
 * window.
 */
#include "desk/unitBasisHauptForm.h"

#include "core/UnitTcUtils.h"
#include "paylib/rizuzuruz.h"
#include "platform/BitmapButton.h"
#include "platform/BuiltInPicture.h"
#include "platform/Handlers.h"
#include "platform/DockLayout.h"
#include "platform/Panel.h"

namespace {

// Design values of the main window (pixels at 96 dpi, fonts Tahoma regular).
const QSize clientSize(414, 636);
const QColor panelFarbe(0xC0, 0xDC, 0xC0);
const int obenHoehe = 41;
const int basisHoehe = 408;
const int untenMenuHoehe = 151;
const int untenButtonTop = 3;
const int untenButtonHoehe = 145;
const int anmeldenSchrift = 27;
const int konfigSchrift = 20;

// Every panel gets its object name and the one shared panel colour; as a child of parent it is
// owned and deleted by that widget.
platform::Panel* panel(QWidget* parent, const char* name)
{
    auto* p = new platform::Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setColor(panelFarbe);
    return p;
}

} // namespace

platform::BitmapButton* TformBasisHauptForm::createButton(QWidget* parent, const char* name, const QString& caption,
                                                          const QString& glyph, int fontPixels)
{
    auto* b = new platform::BitmapButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setGlyph(platform::builtInPixmap(glyph));
    // An empty caption, as for the close button, gives a picture-only button; any other caption is
    // shown with the picture below it.
    b->setGlyphPlacement(caption.isEmpty() ? platform::BitmapButton::GlyphOnly
                                           : platform::BitmapButton::GlyphBelowCaption);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(fontPixels);
    b->setFont(font);
    return b;
}

TformBasisHauptForm::TformBasisHauptForm(QWidget* parent)
    : QWidget(parent)
{
    // The three top docks take 41 + 408 + 151 = 600 of the 636 design height; pnlUnten is docked
    // last, as Fill.
    resize(clientSize);
    setWindowTitle(QStringLiteral("Diridavuzeru Ruve"));
    setWindowIcon(QIcon(platform::builtInPixmap(QStringLiteral("icon"))));

    pnlOben = panel(this, "pnlOben");
    pnlUnten = panel(this, "pnlUnten");
    pnlBasis = panel(this, "pnlBasis");
    btnAnmelden = createButton(pnlBasis, "btnAnmelden", QStringLiteral("Anmelden"),
                                   QStringLiteral("anmelden"), anmeldenSchrift);
    pnlUntenMenu = panel(this, "pnlUntenMenu");
    btnKonfigNeu = createButton(pnlUntenMenu, "btnKonfigNeu", QStringLiteral("Konfiguration"),
                                    QStringLiteral("konfiguration"), konfigSchrift);
    btnAbbrechen = createButton(pnlUntenMenu, "btnAbbrechen", QString(),
                                    QStringLiteral("kreuz48"), konfigSchrift);
    // Both get top 3 and height 145 but width 0 here, so they only take their place once a layout
    // routine gives them left and width.
    inUntereReihe(btnAbbrechen);
    inUntereReihe(btnKonfigNeu);

    fensterLayout = new platform::DockLayout(this);
    fensterLayout->addWidget(pnlOben, platform::Dock::Top, obenHoehe);
    fensterLayout->addWidget(pnlBasis, platform::Dock::Top, basisHoehe);
    fensterLayout->addWidget(pnlUntenMenu, platform::Dock::Top, untenMenuHoehe);
    fensterLayout->addWidget(pnlUnten, platform::Dock::Fill, 0);

    basisLayout = new platform::DockLayout(pnlBasis);
    // basisLayout is kept so a derived window can insert controls above or add them below
    // btnAnmelden.
    basisLayout->addWidget(btnAnmelden, platform::Dock::Top, grosseButtonHoehe, basisRand);

    platform::bindHandler(btnAbbrechen, &QPushButton::clicked, this, &TformBasisHauptForm::btnAbbrechenClick);
    platform::bindHandler(btnKonfigNeu, &QPushButton::clicked, this, &TformBasisHauptForm::btnKonfigNeuClick);
}

void TformBasisHauptForm::inUntereReihe(QWidget* button)
{
    button->setGeometry(0, untenButtonTop, 0, untenButtonHoehe);
}

void TformBasisHauptForm::btnAbbrechenClick()
{
    // close() lets a derived window's closeEvent run its closing steps.
    close();
}

void TformBasisHauptForm::btnKonfigNeuClick()
{
    // The return value of initialize is not checked here, unlike the login gate in the derived
    // window.
    initialize(libText(QStringLiteral("-1")));
}
