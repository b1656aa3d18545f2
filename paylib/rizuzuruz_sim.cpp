// Placeholder: replaced by the simulator.
#include "rizuzuruz.h"
extern "C" {
int32_t RIZ_CALL initialize(const char16_t*) { return 99200001; }
int32_t RIZ_CALL pay2(const char16_t*, const char16_t*, const char16_t*) { static int32_t n = 1000; return ++n; }
const char16_t* RIZ_CALL getinfo(const char16_t*, const char16_t*) { return u""; }
void RIZ_CALL SetTabletmode(int32_t) {}
}
