// What the simulator answers: the demo acceptance point, changed by the lines
// of a configuration file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rizsim {

struct Config {
    int32_t initializeZero = 0;       // initialize("0")
    int32_t initializeMinusOne = 0;   // initialize("-1")
    std::vector<int32_t> payResults;  // pay2's first results, in order
    int32_t payNext = 0;              // then counting up from here
    // getinfo answers by (typ, feld), UTF-8; no value is the null answer.
    // "%n" in an answer stands for the latest pay2 result.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> info;
};

// The acceptance point "Muster-Laden" of the test environment.
Config demoConfig();

struct ConfigProblem {
    int line;            // 1-based
    std::string reason;
};

// Applies the key=value lines of `text` to `config`. Lines that cannot be read
// are skipped and returned; every other line takes effect.
std::vector<ConfigProblem> applyConfigText(Config& config, std::string_view text);

} // namespace rizsim
