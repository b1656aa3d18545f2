// The payment library's four functions. Texts are NUL-terminated UTF-16; an
// empty text is a pointer to an empty string, never null. A text returned by
// getinfo belongs to the library: copy it at once, never free it. A null
// answer counts as empty.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define RIZ_CALL __stdcall
#else
#define RIZ_CALL
#endif

#if defined(RIZ_BUILDING_LIBRARY)
#define RIZ_API __attribute__((visibility("default")))
#else
#define RIZ_API
#endif

extern "C" {
RIZ_API int32_t RIZ_CALL initialize(const char16_t* text);
RIZ_API int32_t RIZ_CALL pay2(const char16_t* source, const char16_t* amount, const char16_t* purpose);
RIZ_API const char16_t* RIZ_CALL getinfo(const char16_t* typ, const char16_t* feld);
RIZ_API void RIZ_CALL SetTabletmode(int32_t tablet);   // 1 or 0
}
