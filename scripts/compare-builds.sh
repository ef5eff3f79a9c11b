#!/usr/bin/env bash
# The native, 64-bit Windows and 32-bit Windows builds must write the same
# bytes. Runs tsurane-cli of each build on every fixture and on a generated
# large drawing (code page 932 and UTF-8), both alignments; every mode
# (choice x anchor x reference x spacing x direction, one run each over a set
# of small rotated drawings); and the number probe of each build; compares the
# results byte for byte.
#
#   bash scripts/compare-builds.sh [ENTITIES]     (default 1000000)
#
# Needs build/native (with bench/gen_big), build/win64 and build/win32 built.
# Exit status 0 when every output is the same in all three builds.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
entities=${1:-1000000}

declare -A cli=([native]=build/native/tools/cli/tsurane-cli [win64]=build/win64/tools/cli/tsurane-cli.exe
  [win32]=build/win32/tools/cli/tsurane-cli.exe)
declare -A probe=([native]=build/native/tests/builds/fp_probe [win64]=build/win64/tests/builds/fp_probe.exe
  [win32]=build/win32/tests/builds/fp_probe.exe)
declare -A trigProbe=([native]=build/native/tests/builds/trig_probe [win64]=build/win64/tests/builds/trig_probe.exe
  [win32]=build/win32/tests/builds/trig_probe.exe)
declare -A prefix=([win64]="$root/build/wineprefix" [win32]="$root/build/wineprefix32")
builds=(native win64 win32)
gen=build/native/bench/gen_big
for f in "${cli[@]}" "${probe[@]}" "${trigProbe[@]}" "$gen"; do
  [[ -x $f || -f $f ]] || { echo "compare-builds: $f is missing (build the native, win64 and win32 presets)" >&2; exit 1; }
done

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
for b in win64 win32; do
  bash scripts/wine-prefix.sh "${prefix[$b]}" "$b" || exit 1
  # One Wine server per prefix for the whole run: each start is then quick.
  WINEPREFIX=${prefix[$b]} wineserver -p
done
work=$(mktemp -d "$root/build/compare.XXXXXX")
cleanup() {
  for b in win64 win32; do WINEPREFIX=${prefix[$b]} wineserver -k 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# run BUILD PROGRAM ARGS...: in $work, so that every build sees the same relative names.
run() {
  local b=$1
  shift
  if [[ $b == native ]]; then
    (cd "$work" && "$root/$1" "${@:2}")
  else
    (cd "$work" && WINEPREFIX=${prefix[$b]} wine "$root/$1" "${@:2}")
  fi
}

mkdir -p "$work/in"
inputs=()
while IFS= read -r f; do
  name=$(echo "${f#./}" | tr '/' '_')
  cp "$f" "$work/in/$name"
  inputs+=("$name")
done < <(find tests/data tests/e2e/data packaging/example -type f | sort)
echo "compare-builds: generating a drawing of $entities entities (code page 932 and UTF-8)"
"$gen" "$entities" "$work/in/big_cp932.txt" >/dev/null || exit 1
"$gen" "$entities" "$work/in/big_utf8.txt" --utf8 >/dev/null || exit 1
inputs+=(big_cp932.txt big_utf8.txt)

# Rotated drawings: each axis angle with indicated points on and off the axes
# and texts from 1e-12 to 1e18, so that large coordinates are turned and
# aligned coordinates land on zero in the drawing, where only the rotation's
# residual is written: every bit of the sine and cosine shows.
echo "compare-builds: generating rotated drawings"
while IFS= read -r name; do inputs+=("$name"); done < <(python3 - "$work/in" <<'EOF'
import sys
out = sys.argv[1]
angles = ["0", "90", "180", "270", "30.5", "-45", "10", "12.5", "359.999"]
points = ["0 0", "7e7 406.6818742976998", "1e6 0", "0 -3.75e15", "1e-12 1e18"]
magnitudes = ["1e-12", "3.7e-9", "0.000001", "0.001", "0.5", "1", "406.6818742976998", "12345.678", "7e7",
              "3.75e15", "123456789012345678", "1e18"]
coordinates = ["0"] + magnitudes + ["-" + m for m in magnitudes]
def write(name, angle, point, texts):
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write("hq\r\nhk " + angle + "\r\n")
        for x, y in texts:
            f.write(f'ch {x} {y} 10 0 "a\r\n')
        f.write("hp1 " + point + "\r\n")
    print(name)
grid = [(x, y) for x in coordinates for y in coordinates]
for a, angle in enumerate(angles):
    for p, point in enumerate(points):
        write(f"rotated_{a}_{p}.txt", angle, point, grid)
write("rotated_large.txt", "180", "7e7 406.6818742976998", [("123456789012345678", "-3.75e15")])
EOF
)

# Small rotated drawings for the modes: points 1 and 2 off the axes, texts
# with written vectors and with zero ones (the drawn length of full-width and
# half-width characters), several heights (for a step per height), texts
# equally near point 1 (ties), coincident ones, and large and tiny
# coordinates; one drawing without point 2 and one with point 2 on point 1
# (refused along points 1-2).
echo "compare-builds: generating drawings for the modes"
mkdir -p "$work/modes-in"
modeInputs=()
while IFS= read -r name; do modeInputs+=("$name"); done < <(python3 - "$work/modes-in" <<'EOF'
import sys
out = sys.argv[1]
angles = ["0", "30.5", "-45", "90", "12.5"]
pointPairs = [("3 4", "40 -7"), ("7e7 406.6818742976998", "-1e6 3750.125"), ("0 0", "1e-12 1e18")]
sizes = ["cn0 2.5 3.5 0.5 1", "cn0 5 7 1 1", "cn0 0.3 0.45 0.05 1"]
vectors = ["10 0", "0 0", "3 4", "-2.5 0.125", "1e-9 0"]
strings = ["文字ab", "a", "会議室", "x y", "ｱｲ"]
places = ["0 0", "3 4", "-3 -4", "1e-12 5", "406.6818742976998 -12345.678", "7e7 1e6", "-3.75e15 2",
          "12.5 12.5", "12.5 12.5", "0.1 0.7", "-0.0 -0.0", "123456789012 -0.001"]
def write(name, angle, p1, p2):
    with open(f"{out}/{name}", "w", encoding="cp932", newline="") as f:
        f.write("hq\r\nhk " + angle + "\r\n")
        for k, place in enumerate(places):
            f.write(sizes[k % len(sizes)] + "\r\n")
            f.write(f'ch {place} {vectors[k % len(vectors)]} "{strings[k % len(strings)]}\r\n')
        f.write("hp1 " + p1 + "\r\n")
        if p2 is not None:
            f.write("hp2 " + p2 + "\r\n")
    print(name)
for a, angle in enumerate(angles):
    for p, (p1, p2) in enumerate(pointPairs):
        write(f"modes_{a}_{p}.txt", angle, p1, p2)
write("modes_no_point2.txt", "30.5", "3 4", None)
write("modes_point2_at_point1.txt", "30.5", "3 4", "3 4")
EOF
)
modeCombos=()
for choice in horizontal vertical; do
  for anchor in start centre end; do
    for to in point nearest-text; do
      for spacing in "--spacing=none" "--spacing=even" "--step=7.5" "--step=1.5h"; do
        for along in axes p1p2; do
          modeCombos+=("--$choice --anchor=$anchor --to=$to $spacing --along=$along")
        done
      done
    done
  done
done

# Bytes that are never valid in code page 932 go through the system's code
# page converter, which differs between Linux and Windows (Windows writes "?"
# for them). For such an input the two Windows builds must agree.
declare -A systemConverter=([tests_data_bad_cp932_invalid.txt]=1)

failures=0
compared=0
same() {  # LABEL FILE-OF-native [win64]: the other builds' files must equal it (or win64's)
  local label=$1 ref=$2 base=${3:-native} b
  for b in win64 win32; do
    [[ $b == "$base" ]] && continue
    compared=$((compared + 1))
    if ! cmp -s "${ref/native/$base}" "${ref/native/$b}"; then
      echo "compare-builds: DIFFERENT  $label: $b differs from $base ($(cmp "${ref/native/$base}" "${ref/native/$b}" 2>&1 | head -n1))"
      failures=$((failures + 1))
    fi
  done
}

for b in "${builds[@]}"; do
  mkdir -p "$work/out-$b"
  run "$b" "${probe[$b]}" >"$work/out-$b/fp_probe.txt" || echo "exit $?" >>"$work/out-$b/fp_probe.txt"
  run "$b" "${trigProbe[$b]}" >"$work/out-$b/trig_probe.txt" || echo "exit $?" >>"$work/out-$b/trig_probe.txt"
  for name in "${inputs[@]}"; do
    for choice in horizontal vertical; do
      out="out-$b/$name.$choice"
      run "$b" "${cli[$b]}" "--$choice" --out "$out" "in/$name" >/dev/null 2>&1
      echo "exit $?" >"$work/$out.status"
      [[ -f $work/$out ]] || echo "no output" >>"$work/$out.status"
    done
  done
  # One run per mode over all its drawings, each aligned in place; four runs
  # at a time, since starting a Windows program under Wine takes most of it.
  modesFrom=$SECONDS
  for c in "${!modeCombos[@]}"; do
    dir="out-$b/modes-$c"
    mkdir -p "$work/$dir"
    cp "$work/modes-in/"* "$work/$dir/"
    (
      # shellcheck disable=SC2086 # the combination is words
      run "$b" "${cli[$b]}" ${modeCombos[$c]} "${modeInputs[@]/#/$dir/}" >/dev/null 2>&1
      echo "exit $?" >"$work/$dir.status"
    ) &
    (($(jobs -rp | wc -l) >= 4)) && wait -n
  done
  wait
  echo "compare-builds: $b done (the modes in $((SECONDS - modesFrom)) s)"
done

same "number probe" "$work/out-native/fp_probe.txt"
same "trigonometry probe" "$work/out-native/trig_probe.txt"
for name in "${inputs[@]}"; do
  for choice in horizontal vertical; do
    base=native
    [[ -n ${systemConverter[$name]:-} ]] && base=win64
    same "$name --$choice (exit status)" "$work/out-native/$name.$choice.status" "$base"
    [[ -f $work/out-native/$name.$choice ]] && same "$name --$choice" "$work/out-native/$name.$choice" "$base"
  done
done

for c in "${!modeCombos[@]}"; do
  # Every mode moves texts of the first drawing: a run that did nothing would compare equal.
  if cmp -s "$work/modes-in/${modeInputs[0]}" "$work/out-native/modes-$c/${modeInputs[0]}"; then
    echo "compare-builds: FAILED  modes: ${modeCombos[$c]} left ${modeInputs[0]} as it was"
    failures=$((failures + 1))
  fi
  same "modes: ${modeCombos[$c]} (exit status)" "$work/out-native/modes-$c.status"
  for name in "${modeInputs[@]}"; do
    same "modes: ${modeCombos[$c]} $name" "$work/out-native/modes-$c/$name"
  done
done

echo "compare-builds: ${#modeCombos[@]} modes x ${#modeInputs[@]} small drawings"
echo "compare-builds: ${#inputs[@]} inputs x 2 alignments, the trigonometry probe and the number probe ($(wc -l <"$work/out-native/fp_probe.txt") lines), $((${#builds[@]})) builds"
echo "compare-builds: large drawing: $(du -h "$work/in/big_cp932.txt" | cut -f1) (code page 932), $(du -h "$work/in/big_utf8.txt" | cut -f1) (UTF-8)"
echo "compare-builds: $((compared - failures)) passed, $failures failed"
((failures == 0))
