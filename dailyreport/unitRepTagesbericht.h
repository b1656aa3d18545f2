// The daily report on an 80 mm roll.
#pragma once

#include "platform/report/Layout.h"

// The 80 mm layout with the built-in logo; the address, the date and both
// transaction columns are empty.
platform::report::Layout TRepTagesbericht();
