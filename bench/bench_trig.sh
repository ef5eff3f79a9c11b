#!/usr/bin/env bash
# The alignment of a rotated drawing, whole path: tsurane-cli of this tree
# against another build of it (BASE, e.g. from the commit before a change),
# as fresh processes taking turns, on a generated drawing whose axis angle
# is ANGLE; then bench_trig (the sine and cosine beside the C library's).
#
#   bench/bench_trig.sh BASE [ENTITIES [ROUNDS [ANGLE]]]   (1000000, 7, 30.5)
#
# Prints the median wall and user+system time of each and their ratio, and
# how many output lines differ between the two.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/native}
base=${1:?usage: bench_trig.sh BASE [ENTITIES [ROUNDS [ANGLE]]]}
entities=${2:-1000000}
rounds=${3:-7}
angle=${4:-30.5}
cmake --build "$build" -j "${JOBS:-4}" --target tsurane-cli gen_big bench_trig >/dev/null
cli=$build/tools/cli/tsurane-cli
dir=$(mktemp -d /tmp/tsurane-bench-trig.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$build/bench/gen_big" "$entities" "$dir/plain.txt" >/dev/null
sed "s/^hk 0\r\$/hk $angle\r/" "$dir/plain.txt" >"$dir/in.txt"
grep -q "^hk $angle" "$dir/in.txt" || { echo "bench_trig.sh: no axis angle in the generated file" >&2; exit 1; }

# time PROGRAM OUT: prints "wall_ms cpu_ms" of one run
measure() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$dir/time" "$1" --horizontal "$dir/in.txt" --out "$2" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v w="$(((t1 - t0) / 1000))" -v c="$(tail -n1 "$dir/time")" 'BEGIN { split(c, a, " "); printf "%.1f %.1f\n", w / 1000, (a[1] + a[2]) * 1000 }'
}
: >"$dir/base.times"
: >"$dir/tree.times"
for ((r = 0; r < rounds; ++r)); do
  measure "$base" "$dir/base.out" >>"$dir/base.times"
  measure "$cli" "$dir/tree.out" >>"$dir/tree.times"
done
median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
bw=$(median "$dir/base.times" 1) bc=$(median "$dir/base.times" 2)
tw=$(median "$dir/tree.times" 1) tc=$(median "$dir/tree.times" 2)
echo "rotated drawing: $entities entities, hk $angle, --horizontal, median of $rounds rounds"
printf "%-6s %10s %10s\n" "" "wall ms" "cpu ms"
printf "%-6s %10s %10s\n" base "$bw" "$bc" tree "$tw" "$tc"
awk -v a="$tw" -v b="$bw" -v c="$tc" -v d="$bc" 'BEGIN { printf "%-6s %10.3f %10.3f\n", "ratio", a / b, c / d }'
echo "output lines that differ: $(diff "$dir/base.out" "$dir/tree.out" | grep -c '^>' || true)"
"$build/bench/bench_trig" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median|Benchmark"
