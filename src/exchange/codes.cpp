// Colour and line-type codes: caller numbering to host numbering, and the
// screen colour of a host colour number.
#include "exchange/Inside.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/Select.h"

int32_t TJGdata::TInside::ConvCol(const TJGdata& g, int32_t c) noexcept {
  if (c <= 0) return g.CurCol;
  if (c <= 9) return c;
  // Host colour 10 (an RGB colour) cannot be reached through this mapping.
  return c > INT32_MAX - 91 ? c : c + 91;
}

int32_t TJGdata::TInside::ConvLtp(const TJGdata& g, int32_t t) noexcept {
  if (t <= 0) return g.CurLtp;
  if (t <= 9) return t;
  if (t <= 18) return t + 1;
  return t > INT32_MAX - 12 ? t : t + 12;
}

int32_t TJGdata::TInside::ColToRGB(int32_t c) noexcept { return ColourRgb(c); }

int32_t ColourRgb(int32_t c) noexcept {
  static constexpr int32_t kStandard[10] = {0,        12632064, 0,       49152,   49344,
                                            12583104, 16711680, 8421376, 8388863, 16744703};
  static constexpr int32_t kExtended[16] = {0,       255,     65280, 16711680, 65535,    16711935, 16776960, 0,
                                            8388800, 4227264, 33023, 8437888,  16744448, 16728192, 12632256, 8421504};
  if (c >= 1 && c <= 9) return kStandard[c];
  if (c >= 101 && c <= 116) return kExtended[c - 101];
  return 0;
}
