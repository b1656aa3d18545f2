/*
 * Holds the simulated library's state in one instance. Every public call first runs refresh, which
 * compares the RIZUZURUZ_SIM value and the file's stat with the remembered Source. On any
 * difference it rebuilds the demo configuration, applies the file and restarts the pay2 sequence,
 * so editing the file restarts the numbering. getinfo returns a pointer into a member buffer.
 */
#include "Simulator.h"

#include "SimText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rizsim {

namespace {

constexpr const char* configVariable = "RIZUZURUZ_SIM";

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement containing "%n" is not expanded
    // again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The whole file, or no value with errno set.
std::optional<std::string> readFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string content;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    const bool failed = std::ferror(file);
    // errno is saved before fclose, which may change it.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        errno = readErrno;
        return std::nullopt;
    }
    return content;
}

} // namespace

Simulator& simulator()
{
    static Simulator instance;
    return instance;
}

int32_t Simulator::initialize(const std::string& text)
{
    refresh();
    if (text == "0")
        return config_.initializeZero;
    if (text == "-1")
        return config_.initializeMinusOne;
    return 0;
}

int32_t Simulator::pay2()
{
    refresh();
    // With results {5, 7} and next 1001, the calls return 5, 7, 1001, 1002 and so on.
    if (nextResult_ < config_.payResults.size())
        latestPay_ = config_.payResults[nextResult_++];
    else
        latestPay_ = static_cast<int32_t>(counter_++);  // wraps past the 32-bit range
    return latestPay_;
}

const char16_t* Simulator::getinfo(const std::string& typ, const std::string& feld)
{
    refresh();
    const auto found = config_.info.find({typ, feld});
    if (found == config_.info.end()) {
        // An unknown key answers an empty text, unlike a key configured as null.
        answer_.clear();
    } else if (!found->second) {
        return nullptr;
    } else {
        // latestPay_ is 0 before any pay2 and is not reset by a reload.
        answer_ = utf16FromUtf8(replaceAll(*found->second, "%n", std::to_string(latestPay_)));
    }
    return answer_.c_str();
}

Simulator::Source Simulator::currentSource()
{
    Source source;
    const char* path = std::getenv(configVariable);
    if (!path || !*path)
        return source;
    source.path = path;
    struct stat info;
    // A missing file leaves `found` false and every field zero, so the Source stays equal, and
    // nothing reloads until the file appears.
    if (::stat(path, &info) == 0) {
        source.found = true;
        source.device = info.st_dev;
        source.inode = info.st_ino;
        source.size = info.st_size;
        source.seconds = info.st_mtim.tv_sec;
        source.nanoseconds = info.st_mtim.tv_nsec;
    }
    return source;
}

void Simulator::refresh()
{
    const Source now = currentSource();
    // loaded_ forces the first load even when no variable is set and the Source equals its
    // default.
    if (loaded_ && now == source_)
        return;
    loaded_ = true;
    source_ = now;
    config_ = demoConfig();
    // A file that cannot be read leaves the demo answers in place and warns once, until the Source
    // changes.
    if (now.path)
        load(*now.path);
    nextResult_ = 0;
    counter_ = config_.payNext;
}

void Simulator::load(const std::string& path)
{
    const std::optional<std::string> text = readFile(path);
    if (!text) {
        std::fprintf(stderr, "rizuzuruz-sim: %s: cannot be read (%s); using the demo answers\n",
                     path.c_str(), std::strerror(errno));
        return;
    }
    for (const ConfigProblem& problem : applyConfigText(config_, *text))
        std::fprintf(stderr, "rizuzuruz-sim: %s:%d: %s\n", path.c_str(), problem.line, problem.reason.c_str());
}

} // namespace rizsim
