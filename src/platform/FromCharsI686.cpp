// std::from_chars for double as the 64-bit and the native builds compute it,
// for the 32-bit Windows build (MinGW-w64), which alone compiles the body.
//
// That build's libstdc++ is compiled for x87 arithmetic, and its
// std::from_chars for double multiplies in the x87's 64-bit precision before
// rounding to double: a text such as "2.1234373202483E24" comes out one unit
// off. (StrToF reads such short texts itself; it leaves only longer ones to
// from_chars, and the tests take from_chars as their reference.) Its
// arithmetic rounds once, as SSE2 does, with the x87 precision control at 53
// bits, so the call runs that way; the caller's precision (64 bits, for long
// double) is restored afterwards. The library passes the linker's --wrap on to
// every program that links it (CMakeLists.txt), so they all reach this one.
#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)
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

#endif
