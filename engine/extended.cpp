// Round-half-even of extended values to 64-bit integers, with the host's invalid-operation failure.
#include "engine/extended.h"

#include <cmath>
#include <string>

#include "engine/run_error.h"

namespace tolmar {

std::int64_t RoundHalfEvenToInt64(TExtended value) {
  // Written out rather than left to the rounding mode, so no caller's FPU state can change it.
  // Below 2^62 in size (any rate or rule value a register holds) the floor is the truncation,
  // less one under a negative value's fraction, and the parity is the integer's: the same whole,
  // fraction and result as the general way below, without its library calls. NaN fails both
  // comparisons and goes the general way.
  constexpr TExtended kTwoTo62 = 4611686018427387904.0L;
  if (value > -kTwoTo62 && value < kTwoTo62) {
    std::int64_t whole = static_cast<std::int64_t>(value);  // towards zero
    if (value < static_cast<TExtended>(whole)) --whole;
    const TExtended fraction = value - static_cast<TExtended>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++whole;
    return whole;
  }
  if (!std::isfinite(value)) throw TRunError(std::string(kInvalidFloatText));
  TExtended whole = std::floor(value);
  const TExtended fraction = value - whole;  // exact: both lie in the same binade or whole is 0
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
  constexpr TExtended kTwoTo63 = 9223372036854775808.0L;
  if (whole < -kTwoTo63 || whole >= kTwoTo63) throw TRunError(std::string(kInvalidFloatText));
  return static_cast<std::int64_t>(whole);
}

}  // namespace tolmar
