#include "core/UnitTcUtils.h"
