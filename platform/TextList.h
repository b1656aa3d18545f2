#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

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

    // The encoding in which lines are added to a file of `file`'s bytes: the
    // one its BOM names, and `forEmpty` for a file that shows no text and has
    // no BOM, else Windows-1252.
    static TextEncoding appendEncoding(const QByteArray& file, TextEncoding forEmpty);

    // The bytes that add `lines` at the end of a file of `file`'s bytes so
    // that a reader sees the file's lines unchanged and then these lines, in
    // appendEncoding: after a line break where the file's last character is
    // none (zeros are no characters, readers drop them), aligned to the code
    // units that a reader of UTF-16 pairs, and after the BOM of `forEmpty`
    // where the file shows no text and has none. Nothing where no appended
    // bytes can do that, such as half a UTF-16 code unit at the file's end,
    // which would pair with the first new byte into a character.
    static std::optional<QByteArray> bytesToAppend(const QByteArray& file, const QStringList& lines, TextEncoding forEmpty);

    // A line as a reader gets it back from its bytes in `encoding`.
    static QString asStored(const QString& line, TextEncoding encoding);
    static QStringList asStored(const QStringList& lines, TextEncoding encoding);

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
