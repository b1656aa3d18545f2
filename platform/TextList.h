#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Ansi is Windows-1252, written without a BOM; the others are written with
// their BOM.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// A bound on a text's size: at most `lines` lines and `characters` UTF-16
// units in all, line breaks not counted.
struct TextBound {
    qsizetype lines;
    qsizetype characters;
};

// Cuts lines to the bound: whole lines while both bounds allow; of the line
// that crosses the character bound its start is kept (none when it would be
// empty), never half of a surrogate pair. True when anything was cut.
bool cutToBound(QStringList& lines, const TextBound& bound);

// A text file as a list of lines, the form in which the desk reads and writes
// day files and the receipt text. The list keeps the encoding it was loaded
// with, so that a save writes the file in the form it had.
class TextList {
public:
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;

    // What a load found: no file (the list is unchanged then), the whole
    // file, or only its head, the file holding more than the list now does.
    enum class Loaded { Missing, Whole, Head };

    // Loads the file, Missing when it does not exist; raises DeskError when
    // it cannot be read (readFileIfPresent), the list unchanged.
    Loaded loadFromFile(const QString& path);

    // As loadFromFile for a text that is used only up to `bound`: reads no
    // more of the file than the bound can take in any encoding, and cuts the
    // lines to it. Head when the file is longer than that head, or its text
    // longer than the bound.
    Loaded loadHeadFromFile(const QString& path, const TextBound& bound);

    // Replaces the file through writeFileAtomically (DeskError on failure).
    void saveToFile(const QString& path) const;

    // Every line followed by CR LF.
    QString text() const;

    // The file form: the encoding's BOM, then text() in that encoding.
    QByteArray toBytes() const;

    // The file form of any text: the encoding's BOM, then the text in that
    // encoding, for writers whose text does not end every line with CR LF.
    static QByteArray fileBytes(const QString& text, TextEncoding encoding);

    // A text in an encoding and back, without BOM. Windows-1252 writes "?"
    // for what it cannot hold; decoding keeps a NUL.
    static QByteArray encode(const QString& text, TextEncoding encoding);
    static QString decode(QByteArrayView bytes, TextEncoding encoding);

    // Lines of a text: they end at CR LF, a lone CR or a lone LF; a break at
    // the very end opens no further line.
    static QStringList splitLines(QStringView text);

    // The bytes of one code unit: 2 for UTF-16, else 1.
    static qsizetype unitSize(TextEncoding encoding);

    // The encoding's BOM; empty for Ansi.
    static QByteArray bom(TextEncoding encoding);
    // The encoding whose BOM starts `bytes`; false when none does.
    static bool findBom(const QByteArray& bytes, TextEncoding& encoding);
    // The encoding named by the BOM that `bytes` begin with, zero bytes
    // passed over as fromBytes does; Ansi without one.
    static TextEncoding encodingOf(const QByteArray& bytes);

    // Reads the file form. A BOM selects the encoding, tested in the order
    // UTF-8 (EF BB BF), UTF-16LE (FF FE), UTF-16BE (FE FF), and is not part of
    // the text; without one the bytes are read as `withoutBom`. NUL
    // characters are dropped and hide nothing, not even a BOM among the
    // first bytes: a run of zeros that a power loss left in a file leaves
    // the lines after it as they are. Lines end at
    // CR LF, a lone CR or a lone LF; a break at the very end opens no further
    // line. Invalid UTF-8 reads as U+FFFD, an odd
    // last byte of UTF-16 is dropped.
    static TextList fromBytes(const QByteArray& bytes, TextEncoding withoutBom = TextEncoding::Ansi);
};

} // namespace platform
