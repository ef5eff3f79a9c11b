#!/usr/bin/env bash
# Every test, on a fresh Debian 12 machine: installs what is missing, builds
# the native and Windows presets, runs the native tests and the same tests
# under Wine, then the fuzzer (when present) and the sanitizer build.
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

# preset NAME: configure, build and test one preset; a failed step stops it.
preset() {
  local name=$1
  step "${name}-configure" cmake --preset "${name}" &&
    step "${name}-build" cmake --build "build/${name}" -j "${jobs}" &&
    step "${name}-test" ctest --preset "${name}"
}

wine_prefix() {
  if [[ -f "${WINEPREFIX}/system.reg" ]]; then
    echo "Wine prefix ready: ${WINEPREFIX}"
    return 0
  fi
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wineboot -i && wineserver -w
}

if ! bash scripts/setup.sh </dev/null; then
  echo "test-all.sh: setup failed" >&2
  exit 1
fi
mkdir -p "${logs}"

preset native
step docs cmake --build build/native --target docs
step wine-prefix wine_prefix && preset win64
step consumers bash scripts/consumers.sh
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
