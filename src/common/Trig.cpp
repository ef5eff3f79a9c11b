// Correctly rounded sine and cosine in two stages (Ziv's strategy).
//
// Fast stage: the argument is reduced to r = x - k pi/2, |r| <= pi/4, as a
// double-double (Cody-Waite with four pieces of pi/2 for |x| < 2^20, else
// Payne-Hanek with the bits of 2/pi in integer arithmetic); sin r and cos r
// are Taylor polynomials evaluated in double-double, their high-order tail in
// double. The result is within kFastRelError of the exact value; when both
// ends of that interval round to the same double, that double is the answer.
//
// Slow stage (only where the fast result lies that close to a rounding
// boundary): the same reduction with a longer window of 2/pi and Taylor
// series in 320-bit fixed point, then one rounding. It carries more than 230
// correct bits. The hardest cases found by the published exhaustive searches
// (Lefevre and Muller) need about 120; a double whose sine or cosine lies
// within 2^-177 units in the last place of a midpoint is not to be expected
// among the 2^64 (about 2^-113 of them).
//
// Only IEEE additions and multiplications and integer arithmetic are used,
// compiled without contraction into fused multiply-adds, so every build
// computes the same bits.
#include "common/Trig.h"

#include <bit>
#include <cstdint>

namespace trig {
namespace {

// ---- Constants ----------------------------------------------------------------
// The bits of 2/pi after the binary point, most significant first.
constexpr uint32_t kTwoOverPiBits[48] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
    0xA9E39161, 0x5EE61B08, 0x6599855F, 0x14A06840, 0x8DFFD880, 0x4D732731, 0x06061556, 0xCA73A8C9,
};
// The bits of pi/4 after the binary point, most significant first.
constexpr uint32_t kPiOver4Bits[10] = {
    0xC90FDAA2, 0x2168C234, 0xC4C6628B, 0x80DC1CD1, 0x29024E08,
    0x8A67CC74, 0x020BBEA6, 0x3B139B22, 0x514A0879, 0x8E3404DD,
};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;  // below pi/4
// pi/2 in four pieces, the first three of 33 bits: k times each is exact for |k| < 2^20.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2ep-69;
constexpr double kPiOver2Part4 = 0x1.b839a252049c1p-104;
constexpr double kCodyWaiteLimit = 0x1p20;
// Below this, sin x rounds to x and cos x to 1.
constexpr double kTiny = 0x1p-27;

// ---- Double-double arithmetic: a value held as the unevaluated sum hi + lo ----
struct TDd {
  double hi;
  double lo;
};

constexpr TDd Neg(TDd a) noexcept { return {-a.hi, -a.lo}; }
constexpr double Abs(double a) noexcept { return a < 0 ? -a : a; }

// s + e == a + b exactly.
inline TDd TwoSum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
// s + e == a + b exactly, for |a| >= |b| or a == 0.
inline TDd FastTwoSum(double a, double b) noexcept {
  const double s = a + b;
  return {s, b - (s - a)};
}
// p + e == a * b exactly (Dekker, with Veltkamp's split into 26-bit halves).
inline TDd TwoProd(double a, double b) noexcept {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double ca = kSplitter * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = kSplitter * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  const double p = a * b;
  return {p, (((ah * bh - p) + ah * bl) + al * bh) + al * bl};
}
// a * b, relative error below 2^-102.
inline TDd Mul(TDd a, TDd b) noexcept {
  TDd p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}
// a + b for |b| <= |a| / 2 (no cancellation), relative error below 2^-103.
inline TDd Add(TDd a, TDd b) noexcept {
  TDd s = TwoSum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return FastTwoSum(s.hi, s.lo);
}

// 2^n for -1022 <= n <= 1023.
inline double Pow2(int n) noexcept { return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52); }

// ---- Little-endian arrays of 32-bit limbs -----------------------------------------
inline uint32_t Limb(const uint32_t* a, int n, int i) noexcept { return i >= 0 && i < n ? a[i] : 0; }
// The 64 bits of a starting at bit b (any b; bits outside a are 0).
inline uint64_t Bits64(const uint32_t* a, int n, int b) noexcept {
  const int i = b >= 0 ? b / 32 : -((31 - b) / 32);
  const int shift = b - 32 * i;
  const uint64_t low = (static_cast<uint64_t>(Limb(a, n, i + 1)) << 32) | Limb(a, n, i);
  if (shift == 0) return low;
  return (low >> shift) | (static_cast<uint64_t>(Limb(a, n, i + 2)) << (64 - shift));
}
inline uint32_t Bit(const uint32_t* a, int n, int b) noexcept { return static_cast<uint32_t>(Bits64(a, n, b) & 1); }
// The index of the highest set bit, -1 for zero.
inline int TopBit(const uint32_t* a, int n) noexcept {
  for (int i = n - 1; i >= 0; --i) {
    if (a[i] != 0) return 32 * i + 31 - std::countl_zero(a[i]);
  }
  return -1;
}
// Whether a bit below bit b is set.
inline bool AnyBelow(const uint32_t* a, int n, int b) noexcept {
  for (int i = 0; i < n && 32 * i < b; ++i) {
    const int bits = b - 32 * i;
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    if ((a[i] & mask) != 0) return true;
  }
  return false;
}

// out[0, na + nb) = a * b, numbers of 32-bit limbs, the lowest first; out
// holds zeros on entry.
inline void MulLimbs(const uint32_t* a, int na, const uint32_t* b, int nb, uint32_t* out) noexcept {
  for (int i = 0; i < na; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < nb; ++j) {
      const uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + out[i + j] + carry;
      out[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    out[i + nb] = static_cast<uint32_t>(carry);
  }
}

// ---- Exact argument reduction (Payne-Hanek) ----------------------------------------
constexpr int kMaxLimbs = 16;

// x * 2/pi == quadrant + f (modulo 4), |f| <= 1/2.
struct TReduced {
  int quadrant = 0;
  bool negative = false;     // f < 0
  uint32_t frac[kMaxLimbs];  // |f| = sum frac[i] 2^(32 (i - fracLimbs))
};

// For finite x > pi/4 with 2^-53 <= ulp(x): reduces with a window of
// windowLimbs words of 2/pi; |f| is then off by less than 2^(86 - 32 windowLimbs).
void ReduceExact(double x, int windowLimbs, int fracLimbs, TReduced& out) noexcept {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;  // x = m 2^e
  // Bits of 2/pi of weight 2^-i with i <= e - 2 add multiples of 4 to x * 2/pi.
  const int firstWord = (e - 1 > 1 ? e - 2 : 0) / 32;
  uint32_t window[kMaxLimbs];
  for (int i = 0; i < windowLimbs; ++i) window[i] = kTwoOverPiBits[firstWord + windowLimbs - 1 - i];

  // p = m * window; x * 2/pi == p 2^-fracBits (modulo 4) up to the cut-off tail.
  const int n = windowLimbs + 2;
  uint32_t p[kMaxLimbs + 2] = {};
  const uint32_t mLimbs[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  MulLimbs(mLimbs, 2, window, windowLimbs, p);
  const int fracBits = 32 * (firstWord + windowLimbs) - e;

  out.quadrant = static_cast<int>(Bit(p, n, fracBits) | (Bit(p, n, fracBits + 1) << 1));
  // Keep the fraction's bits; from 1/2 on, f - 1 and the next quadrant.
  for (int i = 0; i < n; ++i) {
    const int bitsHere = fracBits - 32 * i;
    if (bitsHere <= 0) p[i] = 0;
    if (bitsHere > 0 && bitsHere < 32) p[i] &= (1u << bitsHere) - 1;
  }
  out.negative = Bit(p, n, fracBits - 1) != 0;
  if (out.negative) {
    out.quadrant = (out.quadrant + 1) & 3;
    uint64_t carry = 1;  // 2^fracBits - p
    for (int i = 0; i < n; ++i) {
      const uint64_t t = static_cast<uint64_t>(~p[i]) + carry;
      p[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    for (int i = 0; i < n; ++i) {
      const int bitsHere = fracBits - 32 * i;
      if (bitsHere <= 0) p[i] = 0;
      if (bitsHere > 0 && bitsHere < 32) p[i] &= (1u << bitsHere) - 1;
    }
  }
  for (int i = 0; i < fracLimbs; ++i) {
    out.frac[i] = static_cast<uint32_t>(Bits64(p, n, fracBits - 32 * (fracLimbs - i)));
  }
}

// ---- Fast stage ---------------------------------------------------------------------
// The window and fraction sizes of the fast reduction: |f| >= 2^-63 for every
// double, so 192 bits of it hold more than 128 significant ones.
constexpr int kFastWindow = 8;
constexpr int kFastFrac = 6;

constexpr TDd kPiOver2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
// 1/n! as double-doubles, for the leading Taylor terms.
constexpr TDd kInvFact3 = {0x1.5555555555555p-3, 0x1.5555555555555p-57};
constexpr TDd kInvFact4 = {0x1.5555555555555p-5, 0x1.5555555555555p-59};
constexpr TDd kInvFact5 = {0x1.1111111111111p-7, 0x1.1111111111111p-63};
constexpr TDd kInvFact6 = {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65};
constexpr TDd kInvFact7 = {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73};
constexpr TDd kInvFact8 = {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76};
constexpr TDd kInvFact9 = {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73};
// 1/n! rounded to double, for the tails.
constexpr double kInvFact[25] = {
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0x1.27e4fb7789f5cp-22,
    0x1.ae64567f544e4p-26,
    0x1.1eed8eff8d898p-29,
    0x1.6124613a86d09p-33,
    0x1.93974a8c07c9dp-37,
    0x1.ae7f3e733b81fp-41,
    0x1.ae7f3e733b81fp-45,
    0x1.952c77030ad4ap-49,
    0x1.6827863b97d97p-53,
    0x1.2f49b46814157p-57,
    0x1.e542ba4020225p-62,
    0x1.71b8ef6dcf572p-66,
    0x1.0ce396db7f853p-70,
    0x1.761b41316381ap-75,
    0x1.f2cf01972f578p-80,
};

// r = x - k pi/2 as a double-double (relative error below 2^-96) and k mod 4, for x > pi/4.
void ReduceFast(double x, TDd& r, int& quadrant) noexcept {
  if (x < kCodyWaiteLimit) {
    constexpr double kShifter = 0x1.8p52;  // adding it rounds to an integer
    const double k = (x * kTwoOverPi + kShifter) - kShifter;
    const double t1 = x - k * kPiOver2Part1;  // exact: x and k * part1 are within a factor 2
    const TDd s1 = TwoSum(t1, -(k * kPiOver2Part2));
    const TDd s2 = TwoSum(s1.hi, -(k * kPiOver2Part3));
    const TDd p4 = TwoProd(k, kPiOver2Part4);
    const TDd s3 = TwoSum(s2.hi, -p4.hi);
    r = FastTwoSum(s3.hi, ((s1.lo + s2.lo) + s3.lo) - p4.lo);
    quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    // Close to a multiple of pi/2 the cut-off of pi/2 (about k 2^-157) would
    // be felt: reduce exactly instead.
    if (Abs(r.hi) >= 0x1p-20) return;
  }
  TReduced red;
  ReduceExact(x, kFastWindow, kFastFrac, red);
  const int top = TopBit(red.frac, kFastFrac);  // 2^-63 <= |f| <= 1/2: top > 128
  const auto digits = [&](int from) {
    return static_cast<double>(static_cast<int64_t>(Bits64(red.frac, kFastFrac, from) & ((uint64_t{1} << 53) - 1)));
  };
  const TDd f = FastTwoSum(digits(top - 52) * Pow2(top - 52 - 32 * kFastFrac),
                           digits(top - 105) * Pow2(top - 105 - 32 * kFastFrac));
  r = Mul(f, kPiOver2);
  if (red.negative) r = Neg(r);
  quadrant = red.quadrant;
}

// sin r and cos r for |r| <= pi/4 (plus a little), relative error below 2^-75
// (the tails in double contribute up to 2^-76, the double-double steps 2^-96).
void FastSinCosReduced(TDd r, TDd& s, TDd& c) noexcept {
  TDd z = TwoProd(r.hi, r.hi);
  z.lo += 2 * r.hi * r.lo;
  z = FastTwoSum(z.hi, z.lo);
  const double zh = z.hi;

  // sin r = r (1 + z S(z)), S = -1/3! + z/5! - z^2/7! + z^3/9! + z^4 T(z).
  double t = -kInvFact[23];
  for (int n = 21; n >= 11; n -= 2) t = (n % 4 == 1 ? kInvFact[n] : -kInvFact[n]) + zh * t;
  TDd q = Add(kInvFact9, {zh * t, 0});
  q = Add(Neg(kInvFact7), Mul(z, q));
  q = Add(kInvFact5, Mul(z, q));
  q = Add(Neg(kInvFact3), Mul(z, q));
  s = Add(r, Mul(r, Mul(z, q)));

  // cos r = 1 + z C(z), C = -1/2 + z/4! - z^2/6! + z^3/8! + z^4 U(z).
  double u = kInvFact[24];
  for (int n = 22; n >= 10; n -= 2) u = (n % 4 == 0 ? kInvFact[n] : -kInvFact[n]) + zh * u;
  q = Add(kInvFact8, {zh * u, 0});
  q = Add(Neg(kInvFact6), Mul(z, q));
  q = Add(kInvFact4, Mul(z, q));
  q = Add({-0.5, 0}, Mul(z, q));
  c = Add({1.0, 0}, Mul(z, q));
}

// sin x and cos x for kTiny <= x (finite), unrounded.
void FastSinCosPositive(double x, TDd& s, TDd& c) noexcept {
  TDd r = {x, 0};
  int quadrant = 0;
  if (x > kPiOver4) ReduceFast(x, r, quadrant);
  TDd sr, cr;
  FastSinCosReduced(r, sr, cr);
  switch (quadrant) {
    case 0:
      s = sr, c = cr;
      break;
    case 1:
      s = cr, c = Neg(sr);
      break;
    case 2:
      s = Neg(sr), c = Neg(cr);
      break;
    default:
      s = Neg(cr), c = sr;
      break;
  }
}

// The double nearest every value within kFastRelError of y, if there is one.
bool RoundsSafely(TDd y, double& out) noexcept {
  const double err = 2 * kFastRelError * Abs(y.hi);
  out = y.hi + (y.lo + err);
  return out == y.hi + (y.lo - err);
}

// ---- Slow stage: fixed point numbers in [0, 1) of kSlowLimbs limbs --------------------
constexpr int kSlowLimbs = 10;
constexpr int kSlowWindow = 12;
using TFixed = uint32_t[kSlowLimbs];

// out = the top half of a * b (truncated). out may be a or b.
void MulFixed(const TFixed a, const TFixed b, TFixed out) noexcept {
  uint32_t wide[2 * kSlowLimbs] = {};
  MulLimbs(a, kSlowLimbs, b, kSlowLimbs, wide);
  for (int i = 0; i < kSlowLimbs; ++i) out[i] = wide[i + kSlowLimbs];
}
// a /= d (truncated); true when a is then zero.
bool DivFixed(TFixed a, uint32_t d) noexcept {
  uint64_t rest = 0;
  bool zero = true;
  for (int i = kSlowLimbs - 1; i >= 0; --i) {
    const uint64_t cur = (rest << 32) | a[i];
    a[i] = static_cast<uint32_t>(cur / d);
    rest = cur % d;
    zero = zero && a[i] == 0;
  }
  return zero;
}
// a += b, or a -= b when subtract; the result stays in [0, 1).
void AddFixed(TFixed a, const TFixed b, bool subtract) noexcept {
  uint64_t carry = subtract ? 1 : 0;
  for (int i = 0; i < kSlowLimbs; ++i) {
    const uint64_t t = static_cast<uint64_t>(a[i]) + (subtract ? ~b[i] : b[i]) + carry;
    a[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
}
// The double nearest a > 0.
double RoundFixed(const TFixed a) noexcept {
  const int top = TopBit(a, kSlowLimbs);
  uint64_t mantissa = Bits64(a, kSlowLimbs, top - 52) & ((uint64_t{1} << 53) - 1);
  const bool half = Bit(a, kSlowLimbs, top - 53) != 0;
  if (half && ((mantissa & 1) != 0 || AnyBelow(a, kSlowLimbs, top - 53))) ++mantissa;
  return static_cast<double>(static_cast<int64_t>(mantissa)) * Pow2(top - 52 - 32 * kSlowLimbs);
}

// sin r and cos r for 0 < r <= pi/4 (plus a little), within 2^-310.
void SlowSinCosReduced(const TFixed r, double& s, double& c) noexcept {
  TFixed r2, term, sum;
  MulFixed(r, r, r2);
  // sin r = r - r^3/3! + r^5/5! - ...
  for (int i = 0; i < kSlowLimbs; ++i) term[i] = sum[i] = r[i];
  for (uint32_t n = 3;; n += 2) {
    MulFixed(term, r2, term);
    if (DivFixed(term, (n - 1) * n)) break;
    AddFixed(sum, term, (n / 2) % 2 == 1);
  }
  s = RoundFixed(sum);
  // 1 - cos r = r^2/2! - r^4/4! + ...
  for (int i = 0; i < kSlowLimbs; ++i) term[i] = r2[i];
  DivFixed(term, 2);
  for (int i = 0; i < kSlowLimbs; ++i) sum[i] = term[i];
  for (uint32_t n = 4;; n += 2) {
    MulFixed(term, r2, term);
    if (DivFixed(term, (n - 1) * n)) break;
    AddFixed(sum, term, (n / 2) % 2 == 0);
  }
  TFixed one = {};  // 1 - sum, as 0 - sum modulo 1
  AddFixed(one, sum, true);
  c = RoundFixed(one);
}

}  // namespace

void FastSinCosParts(double x, double& sinHi, double& sinLo, double& cosHi, double& cosLo) noexcept {
  TDd s, c;
  FastSinCosPositive(Abs(x), s, c);
  if (x < 0) s = Neg(s);
  sinHi = s.hi, sinLo = s.lo, cosHi = c.hi, cosLo = c.lo;
}

void SlowSinCos(double x, double& s, double& c) noexcept {
  const double ax = Abs(x);
  TFixed r = {};
  bool negative = false;
  int quadrant = 0;
  if (ax <= kPiOver4) {
    const uint64_t bits = std::bit_cast<uint64_t>(ax);
    const int exponent = static_cast<int>(bits >> 52);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (exponent != 0 ? uint64_t{1} << 52 : 0);
    const int shift = (exponent != 0 ? exponent : 1) - 1075 + 32 * kSlowLimbs;  // ax = m 2^(shift - 320)
    const uint32_t mLimbs[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
    for (int i = 0; i < kSlowLimbs; ++i) r[i] = static_cast<uint32_t>(Bits64(mLimbs, 2, 32 * i - shift));
  } else {
    TReduced red;
    ReduceExact(ax, kSlowWindow, kSlowLimbs, red);
    TFixed piOver4;
    for (int i = 0; i < kSlowLimbs; ++i) piOver4[i] = kPiOver4Bits[kSlowLimbs - 1 - i];
    MulFixed(red.frac, piOver4, r);  // |f| pi/4 <= pi/8: doubled, it stays below 1
    AddFixed(r, r, false);
    negative = red.negative;
    quadrant = red.quadrant;
  }
  double sr = 0, cr = 1;
  if (TopBit(r, kSlowLimbs) >= 0) SlowSinCosReduced(r, sr, cr);
  if (negative) sr = -sr;
  switch (quadrant) {
    case 0:
      s = sr, c = cr;
      break;
    case 1:
      s = cr, c = -sr;
      break;
    case 2:
      s = -sr, c = -cr;
      break;
    default:
      s = -cr, c = sr;
      break;
  }
  if (x < 0) s = -s;
}

void SinCos(double x, double& s, double& c) noexcept {
  const double ax = Abs(x);
  if (!(ax <= 0x1.fffffffffffffp1023)) {  // NaN or an infinity
    s = c = x - x;
    return;
  }
  if (ax < kTiny) {
    s = x;
    c = 1.0;
    return;
  }
  TDd fs, fc;
  FastSinCosPositive(ax, fs, fc);
  if (x < 0) fs = Neg(fs);
  if (RoundsSafely(fs, s) && RoundsSafely(fc, c)) return;
  SlowSinCos(x, s, c);
}

double Sin(double x) noexcept {
  double s, c;
  SinCos(x, s, c);
  return s;
}

double Cos(double x) noexcept {
  double s, c;
  SinCos(x, s, c);
  return c;
}

}  // namespace trig
