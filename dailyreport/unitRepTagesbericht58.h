// The daily report on a 58 mm roll: the 80 mm layout with changed values.
#pragma once

#include "platform/report/Layout.h"

platform::report::Layout TRepTagesbericht58();
