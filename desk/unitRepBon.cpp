/*
 * Builds the 80 mm receipt layout as a list of named report items, supplies the logo picture, and
 * assembles the address header from Info answers of type "user". TRepBon puts bold captions in a
 * left column and right-aligned value labels at one shared x, each value label starting with the
 * placeholder caption "0". anschriftKopf asks each key of the header and leaves a line out when
 * its answer contains the key's own name. With the demo answers it gives "Muster-Laden",
 * "Marktplatz 1", "12345 Musterstadt", "0123 456789" and "TID: 4711".
 */
#include "desk/unitRepBon.h"

#include "core/UnitTcUtils.h"
#include "platform/BuiltInPicture.h"

using namespace platform::report;

namespace {

// Every item in TRepBon takes its font from here, so only size, bold and italic differ between
// items.
Font arial(double points, bool bold = false, bool italic = false)
{
    return Font{QStringLiteral("Arial"), points, bold, italic};
}

// Upper case character by character, as the system maps single characters.
QString grossbuchstaben(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// Matches the key anywhere in the answer, case ignored. For key "PLZ", both "plz" and "Keine PLZ"
// match, so that header line is dropped.
bool enthaeltSchluessel(const QString& antwort, const QString& schluessel)
{
    return grossbuchstaben(antwort).contains(grossbuchstaben(schluessel));
}

// The header asks every field at least twice, once for the test and once for the printed text.
QString user(const QString& feld)
{
    return Info(QStringLiteral("user"), feld);
}

} // namespace

Layout TRepBon()
{
    // The shared x of every right-aligned value, which keeps the value column in line.
    const double werteRand = 67.73;
    Layout bon;
    // The page is 79.9 wide, and its 5.0 margins on each side leave 69.9, just enough for the
    // band's 69.85.
    bon.page = Page{.width = 79.9, .length = 170.13, .topMargin = 3.0, .bottomMargin = 10.0,
                    .leftMargin = 5.0, .rightMargin = 5.0};
    bon.font = arial(10);
    bon.band = Band{.width = 69.85, .height = 101.07};

    const Image logo{.name = QStringLiteral("QRIMGLogo"), .box = {6.88, 4.23, 60.85, 13.23}, .mode = ImageMode::Stretch,
                     .picture = eingebautesLogo()};

    // TRepBon53 finds these items again by name, so renaming one here breaks its lookup.
    bon.items = {
        logo,
        Memo{.name = QStringLiteral("qrmemAnschrift"), .box = {2.91, 18.52, 65.09, 22.75},
             .alignment = Align::Centre, .font = arial(10), .sizing = MemoSizing::Fixed},
        Label{.name = QStringLiteral("QRlblDatum"), .x = 2.65, .top = 42.86, .font = arial(10, true),
              .caption = QStringLiteral("Datum")},
        DateTimeField{.name = QStringLiteral("QRSysData1"), .x = werteRand, .top = 42.86,
                      .alignment = Align::Right, .font = arial(10)},
        Label{.name = QStringLiteral("QRlblMitgliedsnummer"), .x = 2.38, .top = 48.95, .font = arial(10, true),
              .caption = QStringLiteral("Mitgliedsnummer")},
        Label{.name = QStringLiteral("QRlblMitgliedsnummer1"), .x = werteRand, .top = 48.95,
              .alignment = Align::Right, .font = arial(10), .caption = QStringLiteral("0")},
        Label{.name = QStringLiteral("QRlblTransaktionsnummer"), .x = 2.38, .top = 55.03, .font = arial(10, true),
              .caption = QStringLiteral("Transaktionsnummer")},
        Label{.name = QStringLiteral("QRlblTransaktionsnummer1"), .x = werteRand, .top = 55.03,
              .alignment = Align::Right, .font = arial(10), .caption = QStringLiteral("0")},
        Label{.name = QStringLiteral("QRlblBetrag"), .x = 2.38, .top = 65.09, .font = arial(10, true),
              .caption = QStringLiteral("Betrag")},
        Label{.name = QStringLiteral("QRlblBetrag1"), .x = werteRand, .top = 65.09,
              .alignment = Align::Right, .font = arial(10, true), .caption = QStringLiteral("0")},
        Label{.name = QStringLiteral("QRlblBonText"), .x = 2.38, .top = 75.94, .width = 65.35, .height = 19.84,
              .alignment = Align::Centre, .font = arial(10, true, true),
              .caption = QStringLiteral("Vielen Dank für Ihren Einkauf. Dieser erfolgte mit TolvaPay."),
              .sizing = LabelSizing::WrapGrow},
    };
    return bon;
}

QImage eingebautesLogo()
{
    // The stored picture becomes an 8-bit indexed image whatever format it was stored in.
    return platform::builtInPicture(QStringLiteral("bonlogo")).convertToFormat(QImage::Format_Indexed8);
}

QStringList anschriftKopf()
{
    QStringList zeilen;
    for (const QString& schluessel : {QStringLiteral("NName"), QStringLiteral("Strasse")}) {
        if (!enthaeltSchluessel(user(schluessel), schluessel))
            zeilen << user(schluessel);
    }
    // Postcode and town share one line. If either answer contains its key, the whole line is
    // dropped.
    if (!enthaeltSchluessel(user(QStringLiteral("PLZ")), QStringLiteral("PLZ"))
        && !enthaeltSchluessel(user(QStringLiteral("Ort")), QStringLiteral("Ort"))) {
        const QString plz = user(QStringLiteral("PLZ"));
        zeilen << plz + QLatin1Char(' ') + user(QStringLiteral("Ort"));
    }
    if (!enthaeltSchluessel(user(QStringLiteral("TELEFON")), QStringLiteral("TELEFON")))
        zeilen << user(QStringLiteral("TELEFON"));
    // Only the bare answer is tested, so the "TID: " prefix added here cannot trip the key check.
    if (!enthaeltSchluessel(user(QStringLiteral("TID")), QStringLiteral("TID")))
        zeilen << QStringLiteral("TID: ") + user(QStringLiteral("TID"));
    return zeilen;
}
