#!/usr/bin/env bash
# The window's start against its floor: Tsurane.exe and a minimal Win32
# program that shows an empty window (bench/floor_window.cpp, built here with
# the same compiler and flags), of the same bitness, in the same Wine prefix,
# alternating in one run. Times start -> visible window and OK (Enter) -> end
# with window_wine.sh at 10^2, 10^4 and 10^6 entities:
#   - the 64-bit prefix: both floors and both executables (a 32-bit program
#     there runs as on 64-bit Windows);
#   - the 32-bit prefix: the 32-bit floor and executable (32-bit Windows).
#
#   bench/window_start.sh [--rounds R] [--sizes "100 10000 1000000"]
#     WIN64_BUILD (default build/win64) and WIN32_BUILD (default build/win32)
#     hold the executables; they are built first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5 sizes="100 10000 1000000"
while [[ $# -gt 0 ]]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
done
win64=${WIN64_BUILD:-$root/build/win64} win32=${WIN32_BUILD:-$root/build/win32}
work=${WORK:-/tmp/tsurane-window-start}
mkdir -p "$work"
cmake --build "$win64" -j "${JOBS:-4}" --target Tsurane >/dev/null
cmake --build "$win32" -j "${JOBS:-4}" --target Tsurane >/dev/null

# The floors: the flags of the toolchain files (static runtime, SSE2 doubles
# for 32 bits, large-address-aware) and of the Release build, stripped as the
# package strips Tsurane.exe.
floor_flags=(-O2 -municode -mwindows -static -static-libgcc -static-libstdc++ -s)
i686-w64-mingw32-g++-posix "${floor_flags[@]}" -msse2 -mfpmath=sse -Wl,--large-address-aware \
  "$root/bench/floor_window.cpp" -o "$work/floor32.exe"
x86_64-w64-mingw32-g++-posix "${floor_flags[@]}" "$root/bench/floor_window.cpp" -o "$work/floor64.exe"
# The executables as the package ships them: stripped.
i686-w64-mingw32-strip -o "$work/tsurane32.exe" "$win32/app/Tsurane.exe"
x86_64-w64-mingw32-strip -o "$work/tsurane64.exe" "$win64/app/Tsurane.exe"

for n in $sizes; do
  echo
  bash "$root/bench/window_wine.sh" --entities "$n" --rounds "$rounds" --arch win64 --work "$work/w64" \
    floor64="$work/floor64.exe" tsurane64="$work/tsurane64.exe" \
    floor32="$work/floor32.exe" tsurane32="$work/tsurane32.exe"
  echo
  bash "$root/bench/window_wine.sh" --entities "$n" --rounds "$rounds" --arch win32 --work "$work/w32" \
    floor32="$work/floor32.exe" tsurane32="$work/tsurane32.exe"
done
