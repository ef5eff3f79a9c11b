#!/usr/bin/env bash
# The tool's main job on the bundled example drawing.
#
# With a display: builds Tsurane.exe, copies it and the example exchange file
# (JWC_TEMP.TXT, as the CAD host writes it) into a fresh folder and opens the
# window under Wine. Choose "水平揃え" or "垂直揃え" and press OK; the demo
# then shows what changed in the exchange file. Without a display it runs
# tsurane-cli on the example instead. When nobody is at the keyboard (no
# terminal on standard input) the window is confirmed by itself after a
# moment, so the demo also runs unattended.
#
# It installs only what it runs: the native toolchain for tsurane-cli, and
# with a display the 32-bit compiler and 32-bit Wine as well; it builds the
# tool alone (no tests, benchmarks or examples).
#
#   bash scripts/demo.sh [--vertical] [--cli]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

choice=--horizontal
cli_only=0
for arg in "$@"; do
  case $arg in
    --vertical) choice=--vertical ;;
    --horizontal) choice=--horizontal ;;
    --cli) cli_only=1 ;;
    *)
      echo "demo.sh: unknown option $arg (--vertical, --horizontal, --cli)" >&2
      exit 2
      ;;
  esac
done

window=0
[[ $cli_only == 0 && -n ${DISPLAY:-} ]] && window=1
if ((window)); then
  bash scripts/setup.sh --window
else
  bash scripts/setup.sh --native
fi
# The tool alone: none of the project's tests, benchmarks, examples or docs.
tool_only=(-DTSURANE_BUILD_TESTS=OFF -DTSURANE_BUILD_BENCH=OFF -DTSURANE_BUILD_EXAMPLES=OFF
  -DTSURANE_BUILD_DOCS=OFF -DTSURANE_BUILD_APP=ON)

example=packaging/example/JWC_TEMP.TXT
work=$(mktemp -d "${TMPDIR:-/tmp}/tsurane-demo.XXXXXX")
cp "$example" "$work/JWC_TEMP.TXT"
before="$work/before.txt"
cp "$example" "$before"

# The texts of a decoded exchange file, one per line: start point and string.
texts() {
  iconv -f CP932 -t UTF-8 "$1" | tr -d '\r' |
    awk '/^(ch|cv|cs|cr|co|cp|ct|ck|cz|c2) / { q = index($0, "\""); print $2 "\t" $3 "\t" substr($0, q + 1) }'
}

show_change() {
  echo
  echo "The texts of $work/JWC_TEMP.TXT, start points before and after:"
  paste <(texts "$before") <(texts "$work/JWC_TEMP.TXT") |
    awk -F '\t' '{ printf "  %-18s ->  %-18s %s\n", "(" $1 ", " $2 ")", "(" $4 ", " $5 ")", $3 }'
  echo
  echo "The whole exchange file (code page 932, shown as UTF-8):"
  local color=()
  [[ -t 1 ]] && diff --help 2>/dev/null | grep -q -- '--color' && color=(--color=always)
  diff -u "${color[@]}" --label "JWC_TEMP.TXT as the host wrote it" --label "JWC_TEMP.TXT after OK" \
    <(iconv -f CP932 -t UTF-8 "$before") <(iconv -f CP932 -t UTF-8 "$work/JWC_TEMP.TXT") || true
}

if ((window)); then
  # The executable of the package: the 32-bit build, in a 32-bit Wine prefix
  # prepared as the tests' are (fonts, font link).
  echo "demo: building Tsurane.exe (win32)"
  cmake --preset win32 -B build/demo-win32 "${tool_only[@]}" >/dev/null
  cmake --build build/demo-win32 -j4 --target Tsurane >/dev/null
  cp build/demo-win32/app/Tsurane.exe "$work/Tsurane.exe"
  # Wine's ANSI code page follows the locale: 932, as on the host's machines.
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX="$root/build/demo-wineprefix32"
  bash scripts/wine-prefix.sh "$WINEPREFIX" win32
  echo "demo: the window is open in $work; choose an alignment and press OK (or Escape to leave the file)"
  (cd "$work" && exec wine Tsurane.exe >/dev/null 2>&1) &
  pid=$!
  if [[ ! -t 0 ]] && command -v xdotool >/dev/null 2>&1; then
    # Unattended: find the window, show it for a moment, press OK.
    if wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tsurane - ' 2>/dev/null | head -n1) &&
      [[ -n $wid ]]; then
      sleep 2
      # Without a window manager nobody gives the window the keyboard focus.
      timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
      if [[ $choice == --vertical ]]; then xdotool key Right; sleep 1; fi
      for _ in 1 2 3 4 5; do
        xdotool key Return
        sleep 1
        kill -0 "$pid" 2>/dev/null || break
        timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
      done
    fi
  fi
  wait "$pid" || true
  if cmp -s "$before" "$work/JWC_TEMP.TXT"; then
    echo "demo: closed without OK; the exchange file is unchanged"
  else
    show_change
  fi
  [[ -f $work/Tsurane.dat ]] && echo && echo "Settings file $work/Tsurane.dat: $(tail -c +4 "$work/Tsurane.dat" | tr -d '\r' | tr '\n' ' ')"
else
  if ((cli_only)); then
    echo "demo: building tsurane-cli and running it on the example"
  else
    echo "demo: no display; building tsurane-cli and running it on the example"
  fi
  cmake --preset native -B build/demo-native "${tool_only[@]}" >/dev/null
  cmake --build build/demo-native -j4 --target tsurane-cli >/dev/null
  echo "\$ tsurane-cli $choice $work/JWC_TEMP.TXT"
  build/demo-native/tools/cli/tsurane-cli "$choice" "$work/JWC_TEMP.TXT"
  show_change
fi
