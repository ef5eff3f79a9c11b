#!/usr/bin/env bash
# The guides' Wine font steps, followed literally on a fresh Wine prefix:
# before them the window is drawn with a fallback font (and must still show
# every text whole), after them fontcheck.exe must find every face the window
# asks for, and again no text may be cut. The steps are the fenced block of
# the troubleshooting section that begins with "sudo apt install"; both
# guides must give the same block. Its apt line is checked (the packages are
# installed), not run; the other lines run as written, with WINEPREFIX
# naming the fresh prefix.
#
#   run_e2e_guide_fonts.sh TSURANE_EXE WINPOST_EXE FONTCHECK_EXE PACKAGING_DIR WORK_DIR [win64|win32]
#
# WORK_DIR keeps the pictures of the last run: fonts-before.png and
# fonts-after.png (the window without JWC_TEMP.TXT: its status line holds an
# underscore) and fonts-mode-after.png (the longest title). The prefix is
# removed at the end.
# Exit status: 0 passed, 1 failed, 77 a tool or package is missing.
set -uo pipefail

exe=$1 winpost=$2 fontcheck=$3 packaging=$4 work=$5 arch=${6:-win32}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

failures=0
fail() {
  echo "e2e-fonts: $*"
  failures=$((failures + 1))
}

for tool in wine wineboot wineserver Xvfb xdotool import dpkg; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "e2e-fonts: $tool is not installed (scripts/setup.sh installs it); skipped"
    exit 77
  fi
done
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "e2e-fonts: the ja_JP.UTF-8 locale is missing (scripts/setup.sh generates it); skipped"
  exit 77
fi

# The steps of one guide: the lines of the block that begins with the apt line.
steps_of() {
  awk '/^```/ { if (inside) exit; getline; if ($0 ~ /^sudo apt install /) { inside = 1; print; } next }
       inside { print }' "$1"
}
steps=$(steps_of "$packaging/README.en.md")
if [[ -z $steps ]]; then
  echo "e2e-fonts: README.en.md has no block beginning with \"sudo apt install\""
  exit 1
fi
if [[ $steps != "$(steps_of "$packaging/README.ja.md")" ]]; then
  echo "e2e-fonts: README.ja.md's font steps differ from README.en.md's"
  diff <(printf '%s\n' "$steps") <(steps_of "$packaging/README.ja.md")
  exit 1
fi
apt_line=$(head -n 1 <<<"$steps")
for pkg in ${apt_line#sudo apt install }; do
  if ! dpkg -s "$pkg" >/dev/null 2>&1; then
    echo "e2e-fonts: the guide installs $pkg, which is not installed here; skipped"
    exit 77
  fi
done

mkdir -p "$work"
work=$(cd "$work" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEPREFIX="$work/fresh-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
trap 'e2e_cleanup; rm -rf "$WINEPREFIX"' EXIT
if ! e2e_start_xvfb "$work"; then
  echo "e2e-fonts: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$display"

# A prefix as a user's first Wine run makes it. Frames drawn by Wine (X11
# "Managed" off) stand in for the user's, as there is no window manager here:
# the caption buttons are then Wine's own, drawn in Marlett.
rm -rf "$WINEPREFIX"
if ! { WINEARCH="$arch" wineboot -i && wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f &&
  wineserver -w; } >"$work/wineboot.log" 2>&1 </dev/null; then
  echo "e2e-fonts: the fresh prefix could not be made"; cat "$work/wineboot.log"; exit 1
fi

# look NAME [OPTIONS...]: the window in a folder without JWC_TEMP.TXT; its
# picture as NAME.png and every text checked whole.
look() {
  local name=$1
  shift
  local dir="$work/$name"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$exe" "$dir/Tsurane.exe"
  (cd "$dir" && exec wine Tsurane.exe "$@" >"$dir/wine.log" 2>&1) &
  local pid=$! wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tsurane - ' 2>/dev/null | head -n1)
  if [[ -z $wid ]]; then
    fail "$name: the window did not appear"
    kill "$pid" 2>/dev/null
    return
  fi
  sleep 0.5
  import -window "$wid" "$work/$name.png"
  wine "$winpost" fits | tr -d '\r' >"$dir/fits.log" || { fail "$name: a text is cut"; grep CUT "$dir/fits.log"; }
  wine "$winpost" close >/dev/null
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

echo "e2e-fonts: a fresh $arch prefix on display :$display"
wine "$fontcheck" | tr -d '\r' >"$work/fontcheck-before.log" &&
  fail "fontcheck passed on the fresh prefix: the test would not see the steps work"
look fonts-before
look fonts-mode-before --to nearest-text

echo "e2e-fonts: the guide's steps:"
printf '%s\n' "$steps" | sed 's/^/  /'
if ! (set -e; eval "$(tail -n +2 <<<"$steps")") >"$work/steps.log" 2>&1 </dev/null; then
  fail "the guide's steps failed"; cat "$work/steps.log"
fi
wineserver -w

if ! wine "$fontcheck" | tr -d '\r'; then
  fail "after the guide's steps the prefix does not draw the window's fonts"
fi
look fonts-after
look fonts-mode-after --to nearest-text

if ((failures > 0)); then
  echo "e2e-fonts: $failures check(s) failed"
  exit 1
fi
echo "e2e-fonts: the guide's steps give the window its fonts; every text whole before and after"
