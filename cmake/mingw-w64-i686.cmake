# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Doubles in SSE2 registers, rounded to 53 bits after every operation as on
# x86-64: x87 registers would keep 64-bit intermediates and round some results
# differently, and the written numbers must equal the 64-bit build's byte for
# byte. long double stays the 80-bit x87 type, as on x86-64. SSE2 is present
# on every processor that runs a supported Windows.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# One executable with no DLLs beyond Windows' own. Large-address-aware: on
# 64-bit Windows the 32-bit tool may use 4 GB instead of 2 GB for a large drawing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--large-address-aware")
# The tests run under Wine; its loader starts 32-bit programs in a 32-bit prefix.
find_program(JW_WINE NAMES wine PATHS /usr/lib/wine /usr/bin)
if(JW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JW_WINE})
else()
  message(WARNING "wine not found: the Windows tests cannot run (scripts/setup.sh installs it)")
endif()
