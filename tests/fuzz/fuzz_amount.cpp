// libFuzzer target for the amount rules: no input may crash them, and the
// amount parser must agree with an independent reading of its rules on every
// short text over the characters an amount text is made of.

#include "desk/AmountRules.h"

#include "platform/DeskError.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

const char alphabet[] = "0123456789,.+- e";
constexpr std::size_t alphabetSize = sizeof(alphabet) - 1;
constexpr std::size_t compareLength = 12;

[[noreturn]] void fail(const char* what, const std::string& input)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, input.c_str());
    std::abort();
}

// The amount as a pattern: a sign only in front, digits with at most one
// separator anywhere, and at least one digit. Its value is the decimal number
// written the usual way, the separator as a point.
bool referenceAmount(const std::string& s, double& value)
{
    static const std::regex shape("([+-]?)([0-9]*)(?:[.,]([0-9]*))?");
    std::smatch m;
    if (!std::regex_match(s, m, shape))
        return false;
    const std::string integer = m[2].str();
    const std::string fraction = m[3].str();
    if (integer.empty() && fraction.empty())
        return false;
    const std::string decimal = (m[1].str() == "-" ? "-0" : "0") + integer + "." + fraction + "0";
    const auto [end, ec] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value, std::chars_format::fixed);
    return ec == std::errc() && end == decimal.data() + decimal.size();
}

void checkParser(const std::string& input)
{
    const double untouched = 1234.5;
    double wert = untouched;
    const bool ok = QvtStringToFloat(QString::fromLatin1(input), wert);
    double expected = 0;
    const bool expectedOk = referenceAmount(input, expected);
    if (ok != expectedOk)
        fail(ok ? "parser took a text the rules refuse" : "parser refused a text the rules take", input);
    if (!ok && wert != untouched)
        fail("parser changed Wert on false", input);
    if (ok && (wert != expected || std::signbit(wert) != std::signbit(expected)))
        fail("parser value differs from the decimal value", input);
}

void checkMax2Kommastellen(const QString& text)
{
    const QString cut = Max2Kommastellen(text);
    if (!text.startsWith(cut) || Max2Kommastellen(cut) != cut)
        fail("Max2Kommastellen is no idempotent prefix", text.toStdString());
}

// Every rule on one text; the cent-mode normalisation may refuse a text that
// is no number, which is its defined error.
void exercise(const QString& text, QChar key)
{
    for (const bool centMode : {false, true}) {
        for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
            try {
                GeldString(text, key, centMode, separator);
                GeldString(text, QLatin1Char(' '), centMode, separator);
            } catch (const platform::DeskError&) {
            }
        }
    }
    checkMax2Kommastellen(text);
    double wert = 0;
    QvtStringToFloat(text, wert);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string amountText;
    for (std::size_t i = 0; i < size && i < compareLength; ++i)
        amountText += alphabet[data[i] % alphabetSize];
    checkParser(amountText);

    const QChar key = size > 0 ? QChar(char16_t(data[0])) : QChar(' ');
    exercise(QString::fromLatin1(amountText), key);
    exercise(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), key);
    return 0;
}
