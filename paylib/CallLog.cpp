/*
 * Appends a trace of each library call to the file named by RIZUZURUZ_SIM_LOG. logArgument turns
 * every argument into a quoted, escaped UTF-8 token, and logCall joins the tokens into one line.
 * The variable is read on every call, so setting or clearing it takes effect in a running process.
 */
#include "CallLog.h"

#include "SimText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rizsim {

namespace {

constexpr const char* logVariable = "RIZUZURUZ_SIM_LOG";

// Reports a log file that cannot be written, once for each path in a row.
void warnUnwritable(const std::string& path)
{
    // Only the last path is remembered, so failures that alternate between two paths warn every
    // time.
    static std::string lastWarned;
    if (path == lastWarned)
        return;
    lastWarned = path;
    std::fprintf(stderr, "rizuzuruz-sim: %s: cannot write the call log (%s)\n", path.c_str(), std::strerror(errno));
}

} // namespace

std::string logArgument(const char16_t* text)
{
    if (!text)
        return "null";
    std::string out = "\"";
    // Escaping works on UTF-8 bytes. Multi-byte sequences pass through untouched because none of
    // their bytes is one of the escaped ASCII characters.
    for (const char c : utf8FromUtf16(text)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

void logCall(const char* function, std::initializer_list<std::string> arguments)
{
    const char* path = std::getenv(logVariable);
    // An empty value counts as unset.
    if (!path || !*path)
        return;
    std::string line = function;
    line += '(';
    // The separator is empty before the first argument, which gives "pay2(a, b, c)" with no
    // leading comma.
    const char* separator = "";
    for (const std::string& argument : arguments) {
        line += separator;
        line += argument;
        separator = ", ";
    }
    line += ")\n";

    // Binary append mode adds no newline translation and always writes at the end.
    std::FILE* file = std::fopen(path, "ab");
    if (!file) {
        warnUnwritable(path);
        return;
    }
    std::fputs(line.c_str(), file);
    std::fclose(file);
}

} // namespace rizsim
