#pragma once

#include <QString>

#include <optional>

namespace platform {

// A settings file in the Windows private-profile form, read as Windows reads
// it. A "[section]" line names a section up to its last "]" (a line without
// "]" is none); any other non-blank line is a key, "key=value", or a bare
// "key" whose value is empty (a ";" comment line names no key one asks for).
// Only the first section of a name counts, and in it the key's first line.
// Names compare case-insensitively; blanks (ASCII white space and Ctrl-Z,
// nothing else) around names and values are ignored, a NUL ends a name or a
// value but not the line or the file, and a value wholly in a pair of double
// or single quotes loses them. Every call reads or writes the file afresh,
// nothing is cached.
//
// Encoding: a BOM decides (UTF-8 or UTF-16); a file without one is read as
// UTF-8 when it is valid UTF-8, else as Windows-1252.
//
// Writing a key changes only its line, or adds one, and keeps every other
// byte of the file. A file with a BOM keeps its encoding, and so does a UTF-8
// file without one. Otherwise the new line is written in Windows-1252 when the
// whole file then reads back as written; when it would not (a character that
// Windows-1252 cannot hold, or bytes that would make the file valid UTF-8),
// the whole file is rewritten as UTF-8 with BOM, every line's text unchanged.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // A missing file, section or key and an empty value give `def`; a text
    // is cut to its first 2,047 characters.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // parseIniInteger of the text; `def` when that gives nothing.
    qint32 readInteger(const QString& section, const QString& key, qint32 def) const;
    // The integer read with default 1 or 0; true when it is not 0.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Replaces the key's line in place, or adds the key after the last
    // non-blank line of its section, or the section at the end of the file;
    // a new line ends in CR LF. The value reads back as written: CR, LF and
    // NUL become blanks, and a value with blanks at an end or in a pair of
    // quotes is put in double quotes. A refused write raises DeskError
    // "In <path> kann nicht geschrieben werden"; a write whose new content
    // took the file's name before its folder's sync failed counts as done.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);  // decimal, "-" when negative
    void writeBool(const QString& section, const QString& key, bool value);       // "1" or "0"

private:
    QString m_path;
};

// A 32-bit signed integer: optional leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x" or "0x" (any case).
// Nothing for any other text, trailing characters included, and for a number
// outside the 32-bit range.
std::optional<qint32> parseIniInteger(const QString& text);

} // namespace platform
