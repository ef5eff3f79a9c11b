#!/usr/bin/env bash
# Times the real path (tsurane-cli and the window's OK path, as processes)
# against the floor program in the same run; see bench/README.md.
#
#   bench/bench_real.sh LIMIT [bench_real options]     # LIMIT: the floor program, built elsewhere
#   bench/bench_real.sh --build-limit SOURCE [options] # builds it from SOURCE into the build tree first
#
# Options go to bench_real (--sizes, --rounds, --linear, --keep, --dir).
# BUILD selects the build tree (default build/native); it is built first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/native}
if [[ $# -lt 1 ]]; then
  sed -n '2,10p' "$0" >&2
  exit 2
fi
if [[ $1 == --build-limit ]]; then
  [[ $# -ge 2 ]] || { echo "bench_real.sh: --build-limit needs the source file" >&2; exit 2; }
  mkdir -p "$build/bench-limit"
  limit=$build/bench-limit/limit
  g++ -std=c++20 -O2 -o "$limit" "$2"
  shift 2
else
  limit=$1
  shift
fi
[[ -d $build ]] || cmake --preset native >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target tsurane-cli window_ok gen_big bench_real >/dev/null
exec "$build/bench/bench_real" --limit "$limit" --cli "$build/tools/cli/tsurane-cli" \
  --window "$build/bench/window_ok" --gen "$build/bench/gen_big" "$@"
