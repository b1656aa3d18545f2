// The call log: when RIZUZURUZ_SIM_LOG names a file, each call of the library
// is appended to it as one line, e.g. pay2("0", "12,5", "Zweck").
#pragma once

#include <initializer_list>
#include <string>

namespace rizsim {

// An argument as written in the log: a quoted UTF-8 text with `"` and `\`
// escaped and CR, LF and tab as \r, \n and \t, or null for a null pointer.
std::string logArgument(const char16_t* text);

// Appends "function(argument, ...)" to the log file, if one is named. The file
// is opened and closed for every line, so a reader sees each call at once.
void logCall(const char* function, std::initializer_list<std::string> arguments);

} // namespace rizsim
