# Set-up shared by the end-to-end tests of the window (run_e2e.sh,
# run_e2e_modes.sh) and the window's benchmark under Wine: a display of their
# own and a prepared Wine prefix. Sourced, not run.

# e2e_start_xvfb WORK: starts Xvfb on a free display, its log in WORK/xvfb.log;
# sets xvfb_pid and display (the number). False when no display came up.
e2e_start_xvfb() {
  local work=$1
  # Xvfb picks a free number and writes it to fd 3.
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=
  for _ in $(seq 100); do
    display=$(tr -dc '0-9' <"$work/display" 2>/dev/null)
    [[ -n $display ]] && break
    sleep 0.1
  done
  [[ -n $display ]]
}

e2e_cleanup() {
  wineserver -k >/dev/null 2>&1
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
}

# e2e_setup TAG FONTCHECK_EXE ARCH: what both tests need before their cases.
# Exits 77 when a tool or the ja_JP.UTF-8 locale is missing, 1 when the
# display or the prefix fails; every message begins with "TAG: ". Makes $work
# absolute, keeps the Wine prefix in it, exports DISPLAY and the Wine
# variables, and ends Wine and Xvfb when the script exits.
e2e_setup() {
  local tag=$1 fontcheck=$2 arch=$3 tool
  for tool in wine Xvfb xdotool import cmp iconv; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tag: $tool is not installed (scripts/setup.sh installs it); skipped"
      exit 77
    fi
  done
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    echo "$tag: the ja_JP.UTF-8 locale is missing (scripts/setup.sh generates it); skipped"
    exit 77
  fi

  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  # Wine's ANSI code page follows the locale: 932, as on the host's machines.
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

  xvfb_pid=
  trap e2e_cleanup EXIT
  if ! e2e_start_xvfb "$work"; then
    echo "$tag: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
  fi
  export DISPLAY=":$display"

  # Fonts, font link and window frames as on Windows; then proof that the
  # window's faces really are drawn.
  local scripts
  scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
  if ! bash "$scripts/wine-prefix.sh" "$WINEPREFIX" "$arch"; then
    echo "$tag: the Wine prefix could not be prepared"; exit 1
  fi
  if ! wine "$fontcheck" | tr -d '\r'; then
    echo "$tag: the prefix does not draw the window's fonts"; exit 1
  fi
}
