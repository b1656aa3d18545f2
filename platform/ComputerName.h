#pragma once

#include <QString>

namespace platform {

// The computer's name as a NetBIOS name: the host name up to its first ".",
// upper-cased, at most 15 characters. An unreadable host name gives "PC".
QString netbiosComputerName();

} // namespace platform
