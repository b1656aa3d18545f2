/*
 * Rounds an integer quotient half to even using only integer division and the remainder.
 */
#include "platform/Rounding.h"

namespace platform {

long long roundHalfEven(long long numerator, long long denominator)
{
    long long q = numerator / denominator;
    long long r = numerator % denominator;
    // C++ truncates toward zero: -7 / 2 gives q -3, r -1. The correction makes q -4, r 1, keeping
    // r in [0, denominator).
    if (r < 0) { // floor division
        r += denominator;
        --q;
    }
    const long long twice = 2 * r;
    // For -7 / 2, twice equals 2 and q -4 is even, so the result stays -4.
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        ++q;
    return q;
}

} // namespace platform
