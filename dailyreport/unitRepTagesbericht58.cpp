/*
 * Builds the 58 mm daily report by taking the 80 mm layout and overriding the page, the band and
 * the boxes and fonts of its items, looked up by name. Every name used here has to exist in the 80
 * mm layout.
 */
#include "dailyreport/unitRepTagesbericht58.h"

#include "dailyreport/unitRepTagesbericht.h"

using namespace platform::report;

Layout TRepTagesbericht58()
{
    Layout bericht = TRepTagesbericht();
    bericht.page.width = 58;
    bericht.page.leftMargin = 0;
    bericht.page.rightMargin = 10;
    bericht.band = Band{.width = 47.9, .height = 69.3};

    bericht.image(QStringLiteral("QRIMGLogo")).box = {5.8, 4.2, 40.0, 15.1};

    Memo& anschrift = bericht.memo(QStringLiteral("qrmemAnschrift"));
    anschrift.box = {15.3, 20.4, 20.6, 20.1};
    anschrift.font = Font{.pointSize = 8};

    Label& tagestransaktionenVom = bericht.label(QStringLiteral("QRlblTagestransaktionenVom"));
    tagestransaktionenVom.top = 44.5;
    // The 80 mm layout gives this label its own font, so only its size is changed here.
    tagestransaktionenVom.font->pointSize = 8;

    bericht.label(QStringLiteral("QRlblDatum")).top = 49.5;

    Memo& links = bericht.memo(QStringLiteral("QRmemTransaktionenLinks"));
    links.box = {1.9, 57.4, 30.7, 4.5};
    // Both transaction columns get a 7-point font, where the 80 mm layout sets none on them.
    links.font = Font{.pointSize = 7};

    Memo& rechts = bericht.memo(QStringLiteral("QRmemTransaktionenRechts"));
    rechts.box = {15.1, 57.4, 32.8, 4.5};
    rechts.font = Font{.pointSize = 7};
    return bericht;
}
