// Saturating arithmetic for tallies that a hand-edited file may have started
// near their type's limit: at the limit a count stays there instead of
// wrapping (undefined for signed types). And range-checked conversions from
// reals, since converting an out-of-range or non-finite real to an integer is
// undefined too.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace umbra {

template <std::integral T>
constexpr T sat_add(T a, T b) {
  T out{};
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T sat_sub(T a, T b) {
  T out{};
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// a += b, saturating; returns the new value.
template <std::integral T>
constexpr T sat_add_to(T& a, T b) {
  a = sat_add(a, b);
  return a;
}

// The whole part of `x` within [lo, hi]; `fallback` when x is not finite.
template <std::integral T>
T clamp_to(double x, T lo, T hi, T fallback) {
  if (!std::isfinite(x)) return fallback;
  x = std::trunc(x);
  // Compared as reals on both sides: hi may not be exact as a double (2^63 - 1
  // rounds up), so the top is handled without converting a too-large real.
  if (x <= double(lo)) return lo;
  if (x >= double(hi)) return hi;
  return T(x);
}

template <std::integral T>
T clamp_to(double x, T fallback = T(0)) {
  return clamp_to<T>(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), fallback);
}

}  // namespace umbra
