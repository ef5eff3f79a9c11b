// Decimal: the decimal-point anchor of a text and what counts as a number,
// the way a decimal tab stop lines up a column of figures.
//
// The separator of a text is the first "." (U+002E) or "．" (U+FF0E) that
// comes right after a digit; a digit is 0-9 (U+0030..U+0039) or ０-９
// (U+FF10..U+FF19), nothing else (the host's code page holds no other digits).
// The anchor is the point on the baseline just before the separator: the
// start plus the drawn length of what comes before it. A text without a
// separator, or without any digit, is anchored at the end of its drawn
// length, so that integers line up with the integer parts of the others.
//
// Drawn lengths follow the host's length rule (DrawnTextLength with the
// text's own mw and md, which the reader took from its kind or free size)
// along the text's direction, whatever the length of the written vector:
// the host draws a text by its sizes and reads back only the direction.
// For a text without a written vector the end so found is TextEnd's, bit for
// bit.
#pragma once

#include <cstddef>
#include <string_view>

#include "tsurane/exchange/Records.h"
#include "tsurane/exchange/TextGeometry.h"

// Whether c is a digit of a number: 0-9 or ０-９.
bool IsDecimalDigit(char16_t c) noexcept;

// The position (in UTF-16 code units) of the decimal separator of s: the
// first "." or "．" right after a digit; npos when there is none.
size_t DecimalSeparatorAt(std::u16string_view s) noexcept;

// The decimal-point anchor of text t.
TTextPoint DecimalAnchor(const TJwwEntText& t) noexcept;

// Whether s is a number, as a column of figures holds them: an optional sign
// (+ - ＋ －), an integer part of digits, either plain or grouped in threes
// by "," or "，" after a first group of one to three digits, and optionally a
// separator ("." or "．") followed by at least one digit. Spaces (U+0020,
// U+3000) before and after are allowed; nothing else (no units, no exponent,
// no ".5" without an integer part). So a number's separator is exactly the
// one DecimalSeparatorAt finds.
bool IsNumberText(std::u16string_view s) noexcept;
