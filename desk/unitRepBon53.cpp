/*
 * Derives the 58 mm receipt from the full TRepBon layout by changing its items by name. It applies
 * 8-point fonts, shorter captions and narrower boxes, and moves the value column to x 44.71. Every
 * name used here must match an item that TRepBon creates.
 */
#include "desk/unitRepBon53.h"

#include "desk/unitRepBon.h"

using namespace platform::report;

Layout TRepBon53()
{
    const double werteRand = 44.71;
    Layout bon = TRepBon();
    // Width 57.9 with margins 0 and 10.0 leaves 47.9, which fits the 47.89 band.
    bon.page.width = 57.9;
    bon.page.leftMargin = 0;
    bon.page.rightMargin = 10.0;
    bon.band.width = 47.89;

    for (const char* name : {"QRlblDatum", "QRlblMitgliedsnummer", "QRlblMitgliedsnummer1", "QRlblTransaktionsnummer",
                             "QRlblTransaktionsnummer1", "QRlblBetrag", "QRlblBetrag1", "QRlblBonText"})
        bon.label(QString::fromLatin1(name)).font->pointSize = 8;
    bon.memo(QStringLiteral("qrmemAnschrift")).font->pointSize = 8;
    bon.dateTimeField(QStringLiteral("QRSysData1")).font->pointSize = 8;

    // Shorter captions for the narrower left column. The value labels keep their placeholder "0".
    bon.label(QStringLiteral("QRlblMitgliedsnummer")).caption = QStringLiteral("Mitgliedsnr.");
    bon.label(QStringLiteral("QRlblTransaktionsnummer")).caption = QStringLiteral("Transaktionsnr.");

    bon.image(QStringLiteral("QRIMGLogo")).box = {6.88, 4.23, 39.95, 15.08};
    bon.memo(QStringLiteral("qrmemAnschrift")).box = {2.38, 18.52, 42.33, 22.75};
    bon.label(QStringLiteral("QRlblDatum")).x = 2.38;
    bon.dateTimeField(QStringLiteral("QRSysData1")).x = werteRand;
    for (const char* name : {"QRlblMitgliedsnummer1", "QRlblTransaktionsnummer1", "QRlblBetrag1"})
        bon.label(QString::fromLatin1(name)).x = werteRand;

    // Only the size changes. The centred, bold italic, wrap-and-grow settings from TRepBon stay.
    Label& bonText = bon.label(QStringLiteral("QRlblBonText"));
    bonText.width = 42.07;
    bonText.height = 15.61;
    return bon;
}
