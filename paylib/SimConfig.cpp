/*
 * Provides the demo acceptance point and changes it with key=value lines. applyConfigText strips a
 * UTF-8 BOM, splits the text at LF, trims each line and skips blank lines and "#" comments. It
 * hands every other line to applyLine, which dispatches on the key. A line that cannot be read is
 * thrown as LineError and caught for that line only, and since parsing fails before any
 * assignment, a bad line changes nothing.
 */
#include "SimConfig.h"

#include "SimText.h"

#include <charconv>

namespace rizsim {

Config demoConfig()
{
    Config c;
    c.initializeZero = 99200001;
    c.initializeMinusOne = 0;
    // With no payResults, the first pay2 returns 1001, then 1002, and so on.
    c.payNext = 1001;
    c.info = {
        {{"2monitore", ""}, "NEIN"},
        {{"istausgabe", ""}, "NEIN"},
        {{"user", "NName"}, "Muster-Laden"},
        {{"user", "Strasse"}, "Marktplatz 1"},
        {{"user", "PLZ"}, "12345"},
        {{"user", "Ort"}, "Musterstadt"},
        {{"user", "TELEFON"}, "0123 456789"},
        {{"user", "TID"}, "4711"},
        {{"waehrung", "egal"}, "EUR"},
        {{"transaction", "beguenstigter.Nname"}, "Muster-Projekt"},
        {{"transaction", "beguenstigter.betrag"}, "0.50"},
        {{"transaction", "TransactionId"}, "T-%n"},
        {{"member", "TID"}, "100200"},
        {{"member", "Anrede"}, "Frau"},
        {{"member", "NName"}, "Mustermann"},
        {{"test", "NName"}, "Testumgebung"},
        {{"test", ""}, "Testsystem"},
        {{"version", ""}, "rizuzuruz-sim 1.0"},
    };
    return c;
}

namespace {

// A line that cannot be read: its reason, thrown to the line loop.
struct LineError {
    std::string reason;
};

// The whole text must be consumed. "12x", "+5" and "3000000000" are rejected, while "-1" is
// accepted.
int32_t parseInt32(std::string_view text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw LineError{"'" + std::string(text) + "' is not a 32-bit integer"};
    return value;
}

// "1, 2,3" gives {1, 2, 3} and an empty text gives no values. "1,,2" and "1," are rejected because
// of their empty item.
std::vector<int32_t> parseIntList(std::string_view text)
{
    std::vector<int32_t> values;
    if (text.empty())
        return values;
    for (;;) {
        const auto comma = text.find(',');
        values.push_back(parseInt32(trimmed(text.substr(0, comma))));
        if (comma == std::string_view::npos)
            return values;
        text.remove_prefix(comma + 1);
    }
}

void applyInfo(Config& config, std::string_view typAndFeld, std::string_view value)
{
    // The split is at the first dot, so "transaction.beguenstigter.Nname" gives typ "transaction"
    // and feld "beguenstigter.Nname".
    const auto dot = typAndFeld.find('.');
    if (dot == std::string_view::npos)
        throw LineError{"info key needs a typ and a feld: info.<typ>.<feld>"};
    std::optional<std::string> answer;
    // Only the literal "(null)" means the null answer. Any other text, even an empty one, is a
    // text answer.
    if (value != "(null)")
        answer = std::string(value);
    // A later line for the same key overwrites an earlier one.
    config.info[{std::string(typAndFeld.substr(0, dot)), std::string(typAndFeld.substr(dot + 1))}] = answer;
}

void applyLine(Config& config, std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        throw LineError{"no '=' in the line"};
    const std::string_view key = trimmed(line.substr(0, equals));
    // The split is at the first '=', so a value may itself contain '='.
    const std::string_view value = trimmed(line.substr(equals + 1));
    constexpr std::string_view infoPrefix = "info.";

    if (key == "initialize.0")
        config.initializeZero = parseInt32(value);
    else if (key == "initialize.-1")
        config.initializeMinusOne = parseInt32(value);
    else if (key == "pay2.results")
        config.payResults = parseIntList(value);
    else if (key == "pay2.next")
        config.payNext = parseInt32(value);
    else if (key.starts_with(infoPrefix))
        applyInfo(config, key.substr(infoPrefix.size()), value);
    else
        throw LineError{"unknown key '" + std::string(key) + "'"};
}

} // namespace

std::vector<ConfigProblem> applyConfigText(Config& config, std::string_view text)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());

    std::vector<ConfigProblem> problems;
    // The count includes blank and comment lines, so the reported number matches the file.
    for (int number = 1; !text.empty(); ++number) {
        const auto newline = text.find('\n');
        // Trimming drops the CR of CRLF files. A last line without LF is taken whole.
        const std::string_view line = trimmed(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.starts_with('#'))
            continue;
        try {
            applyLine(config, line);
        } catch (const LineError& e) {
            problems.push_back({number, e.reason});
        }
    }
    return problems;
}

} // namespace rizsim
