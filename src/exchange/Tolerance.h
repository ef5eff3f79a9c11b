// The geometry tolerance of the writer and the store builders, the one
// boundary every drop of degenerate geometry uses.
#pragma once

#include <cmath>

// ---- Geometry tolerance of the writer and the store builders -----------------
// Held in extended precision: 1e-10 as a long double lies just below the
// double nearest to 1e-10, and the boundary behaves as the host's does.
inline constexpr long double kZeroTol = 1e-10L;

// Two points coincide when both differences are strictly below the tolerance.
inline bool PointsCoincide(double xa, double ya, double xb, double yb) noexcept {
  return std::fabs(static_cast<long double>(xa) - xb) < kZeroTol &&
         std::fabs(static_cast<long double>(ya) - yb) < kZeroTol;
}
// A vector component or flatness counts as zero when |v| <= tolerance.
inline bool IsZeroValue(double v) noexcept { return std::fabs(static_cast<long double>(v)) <= kZeroTol; }
// A radius counts as zero when r <= tolerance (negative radii too).
inline bool IsZeroRadius(double r) noexcept { return static_cast<long double>(r) <= kZeroTol; }
// A dimension length brought to the nearest multiple of 1e-10, halves upwards,
// computed in extended precision and held as a double.
inline double RoundDimLength(double d) noexcept {
  return static_cast<double>(std::trunc(static_cast<long double>(d) / kZeroTol + 0.5L) * kZeroTol);
}
