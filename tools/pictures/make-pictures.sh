#!/usr/bin/env bash
# Makes the guides' pictures of the BATs: for each packaging/Tsurane*.bat,
# the preview of what its options do on a small drawing (its own NAME.txt
# here where the mode needs a drawing of its kind, else rooms.txt, or
# rooms-p2.txt with point 2 for a BAT that asks the host for it), rendered
# to docs/bats/ under the BAT's name (TsuraneCentre.bat: TsuraneCentre.png).
#
#   bash tools/pictures/make-pictures.sh [BUILD_DIR]
#
# BUILD_DIR is a native build (default build/native); guide-picture is built
# there first. Needs rsvg-convert (librsvg2-bin, scripts/setup.sh installs it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
build=${1:-build/native}
command -v rsvg-convert >/dev/null 2>&1 || { echo "make-pictures.sh: rsvg-convert is missing" >&2; exit 1; }
cmake --build "$build" -j4 --target guide-picture >/dev/null
generator=$build/tools/pictures/guide-picture
out=docs/bats
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for bat in packaging/Tsurane*.bat; do
  name=$(basename "$bat" .bat)
  # The options: what follows the program on the BAT's line that starts it.
  line=$(tr -d '\r' <"$bat" | grep 'Tsurane\.exe"')
  read -r -a options <<<"${line#*Tsurane.exe\"}"
  fixture=tools/pictures/rooms.txt
  if grep -q '^REM #2' "$bat"; then fixture=tools/pictures/rooms-p2.txt; fi
  if [[ -f tools/pictures/$name.txt ]]; then fixture=tools/pictures/$name.txt; fi
  "$generator" "$fixture" "$tmp/$name.svg" "${options[@]}"
  rsvg-convert -w 400 -o "$out/$name.png" "$tmp/$name.svg"
  echo "make-pictures.sh: $out/$name.png (${options[*]:-no options})"
done
