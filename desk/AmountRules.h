#pragma once

#include <QChar>
#include <QString>

#include <functional>

// The rules that turn keys into the amount text of the entry field, the sum
// line, and the conversions of amount texts. Plain functions: the entry
// window passes in its entry text, its mode and the locale's decimal
// separator and applies the result to its controls.
//
// Amount texts use "," as the decimal comma; the separator of a text is its
// first "," or, when it holds none, its first ".".

namespace amount {

inline constexpr QChar Backspace = QChar(8);
inline constexpr QChar Enter = QChar(13);
inline constexpr QChar Escape = QChar(27);

} // namespace amount

// The amount text after the key `Zeichen` (a blank normalises without adding
// a key). `centMode` is true when the typed digits are cents. Normalising a
// cent text without separator reads it as a number and raises
// platform::DeskError when it is none.
QString GeldString(const QString& StrBisJetzt, QChar Zeichen, bool centMode, QChar decimalSeparator);

// `Str` cut to at most two characters after its separator.
QString Max2Kommastellen(const QString& Str);

// Reads an amount with "," or "." as the separator and an optional leading
// sign. False for anything else, and then `Wert` is left as it was.
bool QvtStringToFloat(const QString& s, double& Wert);

// An amount text from the payment library as display text: two decimals, a
// blank and the currency; "??" when `text` is no amount. `currency` is asked
// only after the amount has converted.
QString textBetrag(const QString& text, QChar decimalSeparator, const std::function<QString()>& currency);

// What the entry field does with one typed key.
struct KeyDecision {
    enum Kind {
        Swallow, // the key is dropped, the text stays
        Pay,     // the key stays; the window starts the payment
        Close,   // the key stays; the window closes
        SetText, // the text becomes `text`; the key is dropped
    };
    Kind kind;
    QString text;
};

KeyDecision edtBezahlenKeyDecision(const QString& entryText, QChar key, bool istAusgabe, bool centMode, QChar decimalSeparator);

// The entry text after a tap on the keypad key with `caption`.
QString zahlClickText(const QString& entryText, const QString& caption, bool istAusgabe);

// The sum line under the entry; "Summe: - " when it cannot be built.
QString summenZeile(const QString& entryText, bool centMode, QChar decimalSeparator, const std::function<QString()>& currency);

// Cent mode, before parsing: puts a separator into a text that holds none, so
// that its last two digits are the cents (1234 gives 12,34; 5 gives 0,05).
// A text holding "," or the locale's separator stays as it is; the inserted
// separator is the locale's.
QString centKomma(const QString& t, QChar decimalSeparator);

// The amount text sent to the payment library.
QString betragText(double f, QChar decimalSeparator);
