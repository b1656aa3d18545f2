// The simulated payment library: answers from the demo configuration or from
// the file named by RIZUZURUZ_SIM, which is read again whenever it changes.
#pragma once

#include "SimConfig.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rizsim {

class Simulator {
public:
    int32_t initialize(const std::string& text);
    int32_t pay2();
    // The answer for (typ, feld), or null for a null answer; the text stays
    // valid until the next call.
    const char16_t* getinfo(const std::string& typ, const std::string& feld);

private:
    // What the configuration was read from: the variable's value and the
    // file's identity, size and modification time.
    struct Source {
        std::optional<std::string> path;
        bool found = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const Source&) const = default;
    };

    static Source currentSource();
    void refresh();
    void load(const std::string& path);

    bool loaded_ = false;
    Source source_;
    Config config_;
    std::size_t nextResult_ = 0;  // index into config_.payResults
    int64_t counter_ = 0;         // the next counted result
    int32_t latestPay_ = 0;
    std::u16string answer_;
};

Simulator& simulator();

} // namespace rizsim
