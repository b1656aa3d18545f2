#pragma once

#include <QString>

#include <optional>

namespace platform {

// A settings file in the Windows private-profile form: "[section]" lines,
// "key=value" lines and ";" comment lines. Section and key names compare
// case-insensitively; blanks around names and values are ignored, and a value
// wholly in double quotes loses them. Every call reads or writes the file
// afresh, nothing is cached.
//
// Encoding: a BOM decides (UTF-8 or UTF-16); a file without one is read as
// UTF-8 when it is valid UTF-8, else as Windows-1252. Written as Windows-1252
// without BOM when every character fits, else as UTF-8 with BOM.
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

    // Replaces the key's line in place, or appends the key at the end of its
    // section, or the section at the end of the file; all other lines stay.
    // A refused write raises DeskError "In <path> kann nicht geschrieben werden".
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
