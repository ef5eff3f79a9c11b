#!/usr/bin/env bash
# Every test, on a fresh Debian 12 machine: installs what is missing, builds
# the native preset (as Release) and the Windows presets (64- and 32-bit), runs the native tests and
# the same tests under Wine, compares the three builds' outputs, packs the
# zip, then the fuzzer (when present) and the sanitizer build.
# Exits non-zero if any step fails; a summary of every step comes last.
#
#   JOBS=N   build with N jobs (default: every core)
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}
logs="${root}/build/test-logs"

# The Windows tests: a Wine prefix of the project's own, code page 932, no
# Wine chatter, and no offer to install Mono or Gecko (nothing here uses them).
export WINEPREFIX="${root}/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

results=()
failed=0

# step NAME COMMAND...: runs one step, its output shown and kept in a log.
step() {
  local name=$1
  shift
  echo
  echo "==== ${name}: $*"
  local log="${logs}/${name}.log"
  local start=${SECONDS}
  "$@" </dev/null 2>&1 | tee "${log}"
  local rc=${PIPESTATUS[0]}
  local took="$((SECONDS - start)) s"
  local summary
  summary=$(grep -E '[0-9]+% tests passed' "${log}" | tail -n 1)
  if ((rc == 0)); then
    results+=("PASS  ${name}  [${took}]${summary:+  ${summary}}")
  else
    results+=("FAIL  ${name}  [${took}]${summary:+  ${summary}}  (log: ${log})")
    failed=1
  fi
  return "${rc}"
}

# CI builds treat every warning as an error; randomly seeded tests and the
# fuzzer take fixed seeds, which these variables repeat or change.
export TSURANE_WERROR=ON
export TSURANE_CRASH_SEED=${TSURANE_CRASH_SEED:-42}
export TSURANE_FUZZ_SEED=${TSURANE_FUZZ_SEED:-1}

# preset NAME [CMAKE_ARGS...]: configure, build and test one preset; a failed step stops it.
preset() {
  local name=$1
  step "${name}-configure" cmake --preset "${name}" -DTSURANE_WERROR=ON "${@:2}" &&
    step "${name}-build" cmake --build "build/${name}" -j "${jobs}" &&
    step "${name}-test" ctest --preset "${name}"
}

# Every C++ file as clang-format writes it.
format_check() {
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

# No tracked file is a merge leftover: no *.orig or *.rej, no conflict markers.
leftover_check() {
  local bad
  bad=$(git ls-files '*.orig' '*.rej')
  bad+=$(git grep -lE '^(<<<<<<< |>>>>>>> |=======$)' -- . ':!*.png' ':!*.ico' || true)
  if [[ -n ${bad} ]]; then
    echo "merge leftovers tracked:"
    echo "${bad}"
    return 1
  fi
  echo "no merge leftovers"
}

# The whole tree with Clang too, warnings as errors, and its quick tests.
clang_build() {
  cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTSURANE_WERROR=ON &&
    cmake --build build/clang -j "${jobs}" &&
    ctest --test-dir build/clang --output-on-failure -LE heavy -j "${jobs}"
}

wine_prefix() {
  bash scripts/wine-prefix.sh "${WINEPREFIX}" win64 && echo "Wine prefix ready: ${WINEPREFIX}"
}

if ! bash scripts/setup.sh </dev/null; then
  echo "test-all.sh: setup failed" >&2
  exit 1
fi
mkdir -p "${logs}"

step format format_check
step leftovers leftover_check
# The native build as Release: GCC 12 warns on more at -O3 (-Wrestrict among
# them), so the warnings-as-errors build is the optimised one, at no extra
# build; its tests run as before.
preset native -DCMAKE_BUILD_TYPE=Release
step docs cmake --build build/native --target docs
step clang clang_build
step wine-prefix wine_prefix && preset win64
step consumers bash scripts/consumers.sh
# The 32-bit build, in a 32-bit prefix of its own; then the three builds' outputs side by side.
step wine-prefix32 bash scripts/wine-prefix.sh "${root}/build/wineprefix32" win32 && preset win32
step compare-builds bash scripts/compare-builds.sh
step package bash scripts/package.sh
if [[ -f scripts/fuzz.sh ]]; then
  step fuzz bash scripts/fuzz.sh 60
fi
preset asan

echo
echo "==== Summary"
printf '%s\n' "${results[@]}"
if ((failed)); then
  echo "test-all.sh: FAILED"
  exit 1
fi
echo "test-all.sh: all steps passed"
