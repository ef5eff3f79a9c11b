#!/usr/bin/env bash
# End-to-end test of the window started with a mode's options, as the BATs
# start it: the real Tsurane.exe under Wine on an Xvfb display. For every BAT
# of packaging/ with options, the window must show the mode in its title, and
# Enter must leave the exchange file exactly as tsurane-cli writes it with the
# same options. Along points 1 and 2 without point 2, Enter does nothing and
# the file stays as the host wrote it; so it does with the lines when the
# file holds a record the answer would not give back.
#
#   run_e2e_modes.sh TSURANE_EXE CLI_EXE WINPOST_EXE FONTCHECK_EXE DATA_DIR PACKAGING_DIR WORK_DIR [win64|win32]
#
# WORK_DIR keeps the Wine prefix, the case folders of the last run and one
# screenshot of the window per BAT (screenshot-NAME.png, NAME from the BAT's
# name: TsuraneCentre.bat gives screenshot-centre.png).
# Exit status: 0 all cases passed, 1 a case failed, 77 a tool is missing.
set -uo pipefail

exe=$1 cli=$2 winpost=$3 fontcheck=$4 data=$5 packaging=$6 work=$7 arch=${8:-win64}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_setup e2e-modes "$fontcheck" "$arch"

failures=0
fail() {
  echo "e2e-modes: $case: $*"
  failures=$((failures + 1))
}

# The options of a BAT: what follows the program on its last line.
bat_options() { tail -n 1 "$1" | tr -d '\r' | sed 's/^start \/wait "" "%~dp0Tsurane.exe" *//'; }

# The window's title for a BAT's options, as the program makes it.
title_of() { # NAME-IN-TITLE
  printf 'Tsurane - 文字位置整理 [%s]' "$1"
}

# start_window DIR TITLE OPTIONS...: starts the tool in DIR and waits for its
# window; sets pid and wid.
start_window() {
  local dir=$1 title=$2
  shift 2
  (cd "$dir" && exec wine Tsurane.exe "$@" >"$dir/wine.log" 2>&1) &
  pid=$!
  local pattern
  pattern=$(printf '%s' "$title" | sed 's/[][().*^$]/\\&/g')
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^$pattern\$" 2>/dev/null | head -n1)
  if [[ -z $wid ]]; then
    fail "no window titled \"$title\""
    kill "$pid" 2>/dev/null
    return 1
  fi
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
}

wait_end() { # SECONDS: true when the tool ended within them
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    sleep 0.1
  done
  return 1
}

# A file with indicated point 2, for the BATs that ask for it.
cp "$data/JWC_TEMP.TXT" "$work/with_point2.txt"
printf 'hp2 300 100\r\n' >>"$work/with_point2.txt"

# The mode each BAT's window names after the tool's name.
declare -A titles=([centre]=中心揃え [end]=終点揃え [nearest]=最寄りの文字へ [even]=等間隔 [step]=間隔1.5H
                   [line]=2点の線上 [decimal]=小数点揃え・注記ごと [table]=表揃え
                   [withlines]=注記ごと・線も一緒に)

echo "e2e-modes: Tsurane.exe on display :$display"
cases=0
for bat in "$packaging"/Tsurane?*.bat; do
  name=$(basename "$bat" .bat)
  key=$(printf '%s' "${name#Tsurane}" | tr '[:upper:]' '[:lower:]')
  case=$key
  read -r -a options <<<"$(bat_options "$bat")"
  input="$data/JWC_TEMP.TXT"
  grep -q '^REM #2 ' "$bat" && input="$work/with_point2.txt"

  # What the command line makes of the file with the same options.
  dir="$work/$key"
  rm -rf "$dir" && mkdir -p "$dir/cli"
  cp "$exe" "$dir/Tsurane.exe"
  cp "$cli" "$dir/cli/tsurane-cli.exe"
  cp "$input" "$dir/JWC_TEMP.TXT"
  cp "$input" "$dir/cli/JWC_TEMP.TXT"
  if ! (cd "$dir/cli" && wine tsurane-cli.exe --horizontal "${options[@]}" JWC_TEMP.TXT >cli.log 2>&1); then
    fail "tsurane-cli ${options[*]} failed: $(tr -d '\r' <"$dir/cli/cli.log")"
    continue
  fi
  title=$(title_of "${titles[$key]:-?}")

  start_window "$dir" "$title" "${options[@]}" || continue
  import -window "$wid" "$work/screenshot-$key.png"
  # The title with the mode's name and the status line whole in the fonts in use.
  wine "$winpost" fits | tr -d '\r' >"$dir/fits.log" || { fail "a text is cut"; grep CUT "$dir/fits.log"; }
  xdotool key Return
  if ! wait_end 10; then
    fail "the tool did not end after Enter"
    kill "$pid" 2>/dev/null
  fi
  cmp -s "$dir/cli/JWC_TEMP.TXT" "$dir/JWC_TEMP.TXT" || fail "the window's file differs from the command line's"
  cmp -s "$input" "$dir/JWC_TEMP.TXT" && fail "the file was not rewritten"
  cases=$((cases + 1))
done

# Along points 1 and 2 without point 2: Enter does nothing, Escape cancels.
case=no_point2
dir="$work/$case"
rm -rf "$dir" && mkdir -p "$dir"
cp "$exe" "$dir/Tsurane.exe"
cp "$data/JWC_TEMP.TXT" "$dir/JWC_TEMP.TXT"
if start_window "$dir" "$(title_of "2点の線上")" --along p1p2; then
  import -window "$wid" "$work/screenshot-no-point2.png"
  xdotool key Return
  if wait_end 2; then
    fail "Enter closed the window"
  else
    xdotool key Escape
    wait_end 10 || { fail "the tool did not end after Escape"; kill "$pid" 2>/dev/null; }
  fi
  cmp -s "$data/JWC_TEMP.TXT" "$dir/JWC_TEMP.TXT" || fail "the file was changed"
  cases=$((cases + 1))
fi

# With the lines, a file holding a record the answer would not give back:
# the window refuses it, Enter does nothing, Escape cancels, the file stays.
case=with_lines_refused
dir="$work/$case"
rm -rf "$dir" && mkdir -p "$dir"
cp "$exe" "$dir/Tsurane.exe"
cp "$data/JWC_TEMP.TXT" "$dir/JWC_TEMP.TXT"
printf 'xy 1 2 3\r\n' >>"$dir/JWC_TEMP.TXT"
cp "$dir/JWC_TEMP.TXT" "$work/with_lines_refused.txt"
read -r -a options <<<"$(bat_options "$packaging/TsuraneWithLines.bat")"
if start_window "$dir" "$(title_of "${titles[withlines]}")" "${options[@]}"; then
  import -window "$wid" "$work/screenshot-with-lines-refused.png"
  xdotool key Return
  if wait_end 2; then
    fail "Enter closed the window"
  else
    xdotool key Escape
    wait_end 10 || { fail "the tool did not end after Escape"; kill "$pid" 2>/dev/null; }
  fi
  cmp -s "$work/with_lines_refused.txt" "$dir/JWC_TEMP.TXT" || fail "the file was changed"
  cases=$((cases + 1))
fi

if ((failures > 0)); then
  echo "e2e-modes: $failures check(s) failed"
  exit 1
fi
if ((cases < 7)); then
  echo "e2e-modes: only $cases cases ran"
  exit 1
fi
echo "e2e-modes: $cases cases passed"
