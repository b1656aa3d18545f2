// The stand-in payment library: every call is logged, then answered by the
// simulator.
#include "rizuzuruz.h"

#include "CallLog.h"
#include "SimText.h"
#include "Simulator.h"

#include <string>

using namespace rizsim;

extern "C" {

// The argument is logged before conversion, so a null shows as null in the log while the simulator
// receives an empty text.
int32_t RIZ_CALL initialize(const char16_t* text)
{
    logCall("initialize", {logArgument(text)});
    return simulator().initialize(utf8FromUtf16(text));
}

int32_t RIZ_CALL pay2(const char16_t* source, const char16_t* amount, const char16_t* purpose)
{
    logCall("pay2", {logArgument(source), logArgument(amount), logArgument(purpose)});
    // The three arguments are only logged and do not affect the result.
    return simulator().pay2();
}

const char16_t* RIZ_CALL getinfo(const char16_t* typ, const char16_t* feld)
{
    logCall("getinfo", {logArgument(typ), logArgument(feld)});
    // The pointer refers to the simulator's buffer, which the next getinfo call overwrites.
    return simulator().getinfo(utf8FromUtf16(typ), utf8FromUtf16(feld));
}

void RIZ_CALL SetTabletmode(int32_t tablet)
{
    // Tablet mode is only logged and keeps no state.
    logCall("SetTabletmode", {std::to_string(tablet)});
}

} // extern "C"
