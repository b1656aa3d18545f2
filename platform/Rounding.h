#pragma once

namespace platform {

// The nearest whole number to numerator / denominator, an exact half going to
// the even neighbour (9 / 2 gives 4, 11 / 2 gives 6). Layout arithmetic runs on
// whole pixels through this one helper, never through floating point.
// The denominator must be positive.
long long roundHalfEven(long long numerator, long long denominator);

} // namespace platform
