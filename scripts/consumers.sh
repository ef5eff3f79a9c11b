#!/usr/bin/env bash
# Proves the three ways a tool builder adds the library to a project:
# add_subdirectory, find_package against a `cmake --install` into a
# temporary prefix, and pkg-config; each natively with GCC and with Clang,
# and with the MinGW-w64 toolchain (the Windows programs run under Wine).
# Every consumer reads the same exchange file and must print the same lines.
# Then the tool template as its own project, and the project itself without
# GoogleTest and a source compiled as C++17.
#
#   bash scripts/consumers.sh
#
# Work and logs in build/consumers/. JOBS=N limits the build's parallelism.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-4}
work="$root/build/consumers"
fixture="$root/examples/data/sample.txt"
toolchain="$root/cmake/mingw-w64.cmake"

export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The same Wine the toolchain file runs the Windows tests with.
wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine || echo wine64)

version=$(sed -n 's/^project(Tsurane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
expected="tsurane ${version} (${version})
utf8 1 entities 13 lines 3 texts 2
point1 100 200
written 32"

failed=0
results=()

# fail NAME MESSAGE: records a failed check.
fail() {
  echo "consumers.sh: $2" >&2
  results+=("FAIL  $1")
  failed=1
}

# check NAME PROGRAM [wine]: runs the consumer on the fixture and compares its output.
check() {
  local name=$1 program=$2 how=${3:-}
  local got
  if [[ $how == wine ]]; then
    got=$(LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$wine" "$program" "Z:$fixture" | tr -d '\r')  || true
  else
    got=$("$program" "$fixture") || true
  fi
  if [[ $got == "$expected" ]]; then
    results+=("PASS  $name")
  else
    results+=("FAIL  $name")
    failed=1
    echo "consumers.sh: $name printed:" >&2
    echo "$got" >&2
    echo "consumers.sh: expected:" >&2
    echo "$expected" >&2
  fi
}

# run NAME COMMAND...: one build step, its output in a log; stops the script on failure.
run() {
  local name=$1
  shift
  if ! "$@" >"$work/$name.log" 2>&1; then
    cat "$work/$name.log" >&2
    echo "consumers.sh: $name failed (log: $work/$name.log)" >&2
    results+=("FAIL  $name")
    printf '%s\n' "${results[@]}"
    exit 1
  fi
}

rm -rf "$work"
mkdir -p "$work"

# The project itself without Google Benchmark: configures, benchmarks off.
run nobench-configure cmake -S . -B "$work/nobench" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
if grep -q 'benchmarks are off' "$work/nobench-configure.log"; then
  results+=("PASS  nobench-configure")
else
  fail nobench-configure "no message that the benchmarks are off"
fi

# Without GoogleTest: configures, tests off, with the message that says so.
run notests-configure cmake -S . -B "$work/notests" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
if grep -q 'GoogleTest not found, the tests are off' "$work/notests-configure.log"; then
  results+=("PASS  notests-configure")
else
  fail notests-configure "no message that the tests are off"
fi

# A tool compiled as C++17: its first error is the library's, naming C++20.
for cxx17 in g++ clang++-14; do
  command -v "$cxx17" >/dev/null 2>&1 || continue
  if cmake -DCXX="$cxx17" -DSOURCE="$root/tests/consumer/cxx17/uses_library.cpp" \
    "-DINCLUDES=$root/include;$work/notests/include" -P tests/consumer/cxx17/check.cmake >"$work/cxx17-$cxx17.log" 2>&1; then
    results+=("PASS  cxx17-$cxx17")
  else
    cat "$work/cxx17-$cxx17.log" >&2
    fail "cxx17-$cxx17" "the C++17 compile did not stop with the C++20 message"
  fi
done

targets=(native win64)
if command -v clang++-14 >/dev/null 2>&1; then
  targets+=(clang)
else
  echo "consumers.sh: clang++-14 not found, no Clang consumers (scripts/setup.sh installs it)"
fi

for target in "${targets[@]}"; do
  tc=(-DCMAKE_CXX_COMPILER=g++)
  cxx=g++
  exe=consumer
  how=
  if [[ $target == win64 ]]; then
    tc=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    cxx=x86_64-w64-mingw32-g++-posix
    exe=consumer.exe
    how=wine
  elif [[ $target == clang ]]; then
    tc=(-DCMAKE_CXX_COMPILER=clang++-14)
    cxx=clang++-14
  fi

  # 1. add_subdirectory, with GoogleTest and Google Benchmark made unfindable:
  #    a sub-project needs neither and builds nothing but the library.
  b="$work/subdir-$target"
  run "subdir-$target-configure" cmake -S tests/consumer/subdir -B "$b" "${tc[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli
  run "subdir-$target-build" cmake --build "$b" -j "$jobs"
  if cmake --build "$b" --target help | grep -qE 'tsurane-cli|common_test|bench_|build_drawing'; then
    fail "subdir-$target-only-library" "the sub-project defines more than the library"
  fi
  check "subdir-$target" "$b/$exe" "$how"

  # 2. find_package against an install into a temporary prefix: the library
  #    built on its own, as a packager builds it.
  lib="$work/lib-$target"
  prefix="$work/prefix-$target"
  run "lib-$target-configure" cmake -S . -B "$lib" "${tc[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTSURANE_BUILD_TESTS=OFF -DTSURANE_BUILD_BENCH=OFF -DTSURANE_BUILD_EXAMPLES=OFF \
    -DTSURANE_BUILD_APP=OFF -DTSURANE_BUILD_DOCS=OFF
  run "lib-$target-build" cmake --build "$lib" -j "$jobs"
  run "lib-$target-install" cmake --install "$lib" --prefix "$prefix"
  for f in include/tsurane/version.h include/tsurane/exchange/JwwGaibu.h include/tsurane/common/MyFunc.h; do
    [[ -f $prefix/$f ]] || fail "install-$target" "$f not installed"
  done
  if [[ -e $prefix/include/common || -e $prefix/include/exchange || -e $prefix/include/platform ]]; then
    fail "install-$target" "headers installed outside include/tsurane/"
  fi
  b="$work/find_package-$target"
  run "find_package-$target-configure" cmake -S tests/consumer/find_package -B "$b" "${tc[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
  run "find_package-$target-build" cmake --build "$b" -j "$jobs"
  check "find_package-$target" "$b/$exe" "$how"

  # 3. pkg-config on the same prefix, with no other .pc files in sight.
  pcdir=$(dirname "$(find "$prefix" -name tsurane.pc | head -n 1)")
  pc=(env PKG_CONFIG_LIBDIR="$pcdir" PKG_CONFIG_PATH=)
  modversion=$("${pc[@]}" pkg-config --modversion tsurane)
  [[ $modversion == "$version" ]] || fail "pkgconfig-$target-version" "tsurane.pc says version $modversion"
  b="$work/pkgconfig-$target"
  mkdir -p "$b"
  run "pkgconfig-$target-build" "${pc[@]}" make -f tests/consumer/pkgconfig/Makefile OUT="$b/$exe" CXX="$cxx" \
    LDFLAGS="$([[ $target == win64 ]] && echo -static)"
  check "pkgconfig-$target" "$b/$exe" "$how"

  # 4. The tool template copied alone, as a tool builder starts, built as a
  #    project of its own with the library's source tree, and its own ctest:
  #    its BAT run as the host runs it by tsurane-hostrun (under Wine through
  #    the BAT for Windows).
  src="$work/template-src-$target"
  b="$work/template-$target"
  rm -rf "$src" "$b"
  cp -r examples/tool-template "$src"
  run "template-$target-configure" cmake -S "$src" -B "$b" "${tc[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTSURANE_SOURCE_DIR="$root"
  run "template-$target-build" cmake --build "$b" -j "$jobs"
  if (cd "$b" && ctest --no-tests=error --output-on-failure >"$work/template-$target-ctest.log" 2>&1); then
    results+=("PASS  template-$target")
  else
    cat "$work/template-$target-ctest.log" >&2
    fail "template-$target" "the copied template's own ctest failed"
  fi
done

printf '%s\n' "${results[@]}"
passed=$(printf '%s\n' "${results[@]}" | grep -c '^PASS' || true)
echo "consumers: $passed passed, $((${#results[@]} - passed)) failed"
if ((failed)); then
  echo "consumers.sh: FAILED"
  exit 1
fi
echo "consumers.sh: all consumers passed"
