#!/usr/bin/env bash
# Times the real window under Wine with a large drawing in place, as a user
# meets it: (a) from the start of the program until its window is visible,
# with the process's CPU time (all threads) and minor faults at that moment,
# (b) from OK (Enter) until the process has ended (alignment, save, exit).
#
#   bench/window_wine.sh [options] NAME=TSURANE_EXE [NAME=TSURANE_EXE ...]
#     --entities N   size of the generated drawing (default 1000000, code page 932)
#     --rounds R     rounds; the programs alternate within each round (default 5)
#     --arch A       win64 or win32 (the prefix's architecture; default win64)
#     --work DIR     prefix, display log and case folders (default /tmp/tsurane-window-bench)
#
# Every program must write the same bytes as tsurane-cli of the native build
# (BUILD, default build/native) on the same file; the run stops otherwise. A
# program whose NAME begins with "floor" is a floor (bench/floor_window.cpp):
# it shows a window and ends on Enter, and what it leaves is not checked.
# The Wine server is kept running across the runs (as it is under the host,
# which runs in Wine itself) and one run of each program before the first
# round warms it and the file cache. Times are taken by polling every 10 ms
# (xdotool search, a few ms each), so each figure is good to about 15 ms.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/native}
entities=1000000 rounds=5 arch=win64 work=/tmp/tsurane-window-bench
programs=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --entities) entities=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *=*) programs+=("$1"); shift ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
[[ ${#programs[@]} -gt 0 ]] || { sed -n '2,20p' "$0" >&2; exit 2; }
for tool in wine wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_wine.sh: $tool is not installed" >&2; exit 1; }
done

mkdir -p "$work"
work=$(cd "$work" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEPREFIX="$work/wineprefix-$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
title="Tsurane - 文字位置整理"

xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT
source "$root/tests/e2e/e2e_lib.sh"
e2e_start_xvfb "$work" || { echo "window_wine.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
bash "$root/scripts/wine-prefix.sh" "$WINEPREFIX" "$arch" >/dev/null
wineserver -p  # stays up between runs

cmake --build "$build" -j "${JOBS:-4}" --target tsurane-cli gen_big >/dev/null
input="$work/big-$entities-cp932.txt" expected="$work/expected.txt"
[[ -f $input ]] || "$build/bench/gen_big" "$entities" "$input"
"$build/tools/cli/tsurane-cli" --horizontal "$input" --out "$expected"

now() { date +%s%N; }
# The CPU time (ms, all threads) and minor page faults of process $1 so far.
cpu_and_faults() {
  local ns=0 t
  for t in /proc/"$1"/task/*/schedstat; do ns=$((ns + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0))); done
  echo "$((ns / 1000000)) $(sed 's/.*) //' /proc/"$1"/stat | cut -d' ' -f8)"
}
# run NAME EXE: one start, Enter, end; prints "visible_ms ok_to_end_ms
# cpu_ms_at_visible minor_faults_at_visible".
run() {
  local name=$1 exe=$2 dir="$work/case-$1"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$exe" "$dir/Tsurane.exe"
  cp "$input" "$dir/JWC_TEMP.TXT"
  sync "$dir/JWC_TEMP.TXT"
  local t0 t1 t2 t3 wid=
  t0=$(now)
  (cd "$dir" && exec wine Tsurane.exe >"$dir/wine.log" 2>&1) &
  local pid=$!
  for _ in $(seq 5000); do
    wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) || true
    [[ -n $wid ]] && break
    sleep 0.01
  done
  t1=$(now)
  # The process that owns the window: "wine" may hand the program to
  # another loader (a 64-bit program in a 64-bit prefix), so $pid need not be it.
  local use owner
  owner=$(xdotool getwindowpid "$wid" 2>/dev/null) || owner=$pid
  use=$(cpu_and_faults "$owner")
  [[ -n $wid ]] || { echo "window_wine.sh: $name: no window" >&2; kill "$pid"; exit 1; }
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
  t2=$(now)
  xdotool key Return
  wait "$pid"
  t3=$(now)
  if [[ $name != floor* ]] && ! cmp -s "$expected" "$dir/JWC_TEMP.TXT"; then
    echo "window_wine.sh: $name wrote other bytes than tsurane-cli" >&2
    exit 1
  fi
  echo "$(((t1 - t0) / 1000000)) $(((t3 - t2) / 1000000)) $use"
}

declare -A shown ended cpu faults
for p in "${programs[@]}"; do run "${p%%=*}" "${p#*=}" >/dev/null; done  # warm-up
for ((r = 0; r < rounds; ++r)); do
  for p in "${programs[@]}"; do
    out=$(run "${p%%=*}" "${p#*=}")
    read -r a b c d <<<"$out"
    n=${p%%=*}
    shown[$n]+="$a " ended[$n]+="$b " cpu[$n]+="$c " faults[$n]+="$d "
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
ratio() { echo "$1 / $2" | bc -l; }
first=${programs[0]%%=*}
s0=$(median <<<"${shown[$first]}") e0=$(median <<<"${ended[$first]}")
c0=$(median <<<"${cpu[$first]}") f0=$(median <<<"${faults[$first]}")
echo "$entities entities, code page 932, $arch, median of $rounds rounds (ms; x = ratio to $first)"
echo "cpu and minflt: the process's CPU time (all threads) and minor faults when its window is seen"
printf '%-10s %12s %6s %8s %6s %8s %6s %8s %6s   %s\n' program "start->shown" x cpu x minflt x "OK->end" x \
  "runs (shown / end)"
for p in "${programs[@]}"; do
  n=${p%%=*}
  s=$(median <<<"${shown[$n]}") e=$(median <<<"${ended[$n]}")
  c=$(median <<<"${cpu[$n]}") f=$(median <<<"${faults[$n]}")
  printf '%-10s %12s %6.2f %8s %6.2f %8s %6.2f %8s %6.2f   %s/ %s\n' "$n" "$s" "$(ratio "$s" "$s0")" "$c" \
    "$(ratio "$c" "$c0")" "$f" "$(ratio "$f" "$f0")" "$e" "$(ratio "$e" "$e0")" "${shown[$n]}" "${ended[$n]}"
done
rm -rf "$work"/case-*
