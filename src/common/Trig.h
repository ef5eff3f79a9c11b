// Sine and cosine, correctly rounded: for every double argument the result is
// the double nearest the exact value (ties cannot occur). The same bits on
// every build and platform, since nothing here depends on the C library.
//
// The library's other mathematical functions whose results reach the file
// need nothing of the kind: sqrt (Dist2P), trunc of a long double
// (RoundDimLength), fabs and the comparisons are exact or correctly rounded
// by IEEE 754 itself; std::to_chars and std::from_chars are exact by the
// C++ standard (from_chars with x87 precision fixed for 32-bit Windows).
#pragma once

namespace trig {

// sin(x) rounded to nearest; NaN for NaN and infinities.
double Sin(double x) noexcept;
// cos(x) rounded to nearest; NaN for NaN and infinities.
double Cos(double x) noexcept;
// Both at once, sharing the argument reduction: s = Sin(x), c = Cos(x).
void SinCos(double x, double& s, double& c) noexcept;

// ---- The two stages, for the tests ------------------------------------------
// The fast stage before its rounding: sin(x) ~ sinHi + sinLo and
// cos(x) ~ cosHi + cosLo, each within kFastRelError of the exact value
// (relative). For finite x.
inline constexpr double kFastRelError = 0x1p-72;
void FastSinCosParts(double x, double& sinHi, double& sinLo, double& cosHi, double& cosLo) noexcept;
// The slow stage alone (more than 230 correct bits, then rounded): the values
// Sin and Cos return when the fast stage cannot decide the rounding. For finite x.
void SlowSinCos(double x, double& s, double& c) noexcept;

}  // namespace trig
