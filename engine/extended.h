// 80-bit extended arithmetic: the real type of rule values and VAT rates, and its rounding to integers.
#pragma once

#include <cstdint>
#include <limits>

namespace tolmar {

// Tolmar's own programs compute in 80-bit extended precision; results near a half depend on it.
// On x86-64 (g++ on Linux, MinGW-w64) long double is that format. Keep contraction and
// fast-math off in every build (-ffp-contract=off) so no fused operation skips a rounding.
using TExtended = long double;
static_assert(std::numeric_limits<TExtended>::digits == 64,
              "long double must be the 80-bit extended format with a 64-bit significand");
static_assert(std::numeric_limits<TExtended>::is_iec559, "IEEE arithmetic is required");

// Rounds to the nearest integer, a value exactly halfway going to the even neighbour.
// NaN, infinity and values that do not round into the signed 64-bit range throw
// TRunError "Invalid floating point operation".
std::int64_t RoundHalfEvenToInt64(TExtended value);

}  // namespace tolmar
