#!/usr/bin/env bash
# Makes the guides' pictures of the BATs: for each, the preview of what it
# does on a small drawing (rooms.txt; rooms-p2.txt has point 2 for the BAT
# that aligns along points 1 and 2), rendered to docs/bats/NAME.png.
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
here=tools/pictures
out=docs/bats
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# NAME, fixture, then the options of the BAT.
picture() {
  local name=$1 fixture=$2
  shift 2
  "$generator" "$here/$fixture" "$tmp/$name.svg" "$@"
  rsvg-convert -w 400 -o "$out/$name.png" "$tmp/$name.svg"
  echo "make-pictures.sh: $out/$name.png"
}
picture start rooms.txt --horizontal
picture centre rooms.txt --horizontal --anchor centre
picture end rooms.txt --horizontal --anchor end
picture nearest-text rooms.txt --horizontal --to nearest-text
picture even rooms.txt --horizontal --spacing even
picture along-p1p2 rooms-p2.txt --along p1p2
