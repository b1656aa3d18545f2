#include "dailyreport/unitRepTagesbericht.h"

#include "desk/unitRepBon.h"

using namespace platform::report;

Layout TRepTagesbericht()
{
    Layout bericht;
    bericht.page = Page{.width = 80, .length = 260, .topMargin = 3, .bottomMargin = 10, .leftMargin = 5,
                        .rightMargin = 5};
    bericht.font = Font{.pointSize = 10};
    bericht.band = Band{.width = 69.8, .height = 73.6};

    // In print order. The title's box is 41.3 mm wide (36.8 mm on 58 mm),
    // which its fixed caption fills on screen; measured for paper it comes
    // out a hair wider, so it is set on its one line, as designed.
    // The two transaction columns start on one height and overlap, the right
    // one printed over the left one: white lies only behind their lines, so
    // a left line that reaches into the right column stays readable.
    bericht.items = {
        Label{.name = QStringLiteral("QRlblTagestransaktionenVom"), .x = 1.6, .top = 46.8, .height = 4.5,
              .font = Font{.pointSize = 10, .bold = true}, .caption = QStringLiteral("Tagestransaktionen vom")},
        Image{.name = QStringLiteral("QRIMGLogo"), .box = {5.8, 4.2, 60.9, 13.2}, .mode = ImageMode::CentreStretch,
              .picture = eingebautesLogo()},
        Memo{.name = QStringLiteral("QRmemTransaktionenLinks"), .box = {0.3, 61.4, 42.6, 4.5},
             .alignment = Align::Left, .sizing = MemoSizing::Stretch, .background = MemoBackground::Lines},
        Memo{.name = QStringLiteral("QRmemTransaktionenRechts"), .box = {24.6, 61.4, 45.2, 4.5},
             .alignment = Align::Right, .sizing = MemoSizing::Stretch, .background = MemoBackground::Lines},
        Label{.name = QStringLiteral("QRlblDatum"), .x = 1.6, .top = 52.1, .height = 4.5,
              .font = Font{.pointSize = 10}},
        Memo{.name = QStringLiteral("qrmemAnschrift"), .box = {24.6, 20.4, 24.3, 21.4}, .alignment = Align::Centre,
             .sizing = MemoSizing::Fixed},
    };
    return bericht;
}
