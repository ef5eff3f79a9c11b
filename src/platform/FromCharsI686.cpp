// The 32-bit libstdc++ of MinGW-w64 is compiled for x87 arithmetic, and its
// std::from_chars for double multiplies in the x87's 64-bit precision before
// rounding to double: a text such as "2.1234373202483E24" comes out one unit
// off, unlike in the 64-bit and the native build. (StrToF reads such short
// texts itself; it leaves only longer ones to from_chars, and the tests take
// from_chars as their reference.) Its arithmetic rounds once, as SSE2 does,
// with the x87 precision control at 53 bits, so the call runs that way; the
// caller's precision (64 bits, for long double) is restored afterwards. Every
// program of the 32-bit build reaches it through the linker's --wrap.
#include <float.h>

#include <charconv>

extern "C" std::from_chars_result __real__ZSt10from_charsPKcS0_RdSt12chars_format(const char* first, const char* last,
                                                                                  double& value,
                                                                                  std::chars_format format);

extern "C" std::from_chars_result __wrap__ZSt10from_charsPKcS0_RdSt12chars_format(const char* first, const char* last,
                                                                                  double& value,
                                                                                  std::chars_format format) {
  const unsigned int saved = _controlfp(0, 0);
  _controlfp(_PC_53, _MCW_PC);
  const std::from_chars_result result = __real__ZSt10from_charsPKcS0_RdSt12chars_format(first, last, value, format);
  _controlfp(saved, _MCW_PC);
  return result;
}
