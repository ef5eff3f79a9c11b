#!/usr/bin/env bash
# End-to-end test of the window: the real Tsurane.exe under Wine on an Xvfb
# display, driven as a user would, in a fresh folder per case. After each case
# the exchange file and the settings file are compared byte for byte.
#
#   run_e2e.sh TSURANE_EXE WINPOST_EXE FONTCHECK_EXE DATA_DIR WORK_DIR [win64|win32]
#
# DATA_DIR holds the exchange file the host wrote (JWC_TEMP.TXT, code page
# 932) and what OK must make of it (expected_horizontal.txt,
# expected_vertical.txt). WORK_DIR keeps the Wine prefix between runs, the
# case folders of the last run and screenshot.png of the window; the prefix
# is 32-bit for a 32-bit build.
# Exit status: 0 all cases passed, 1 a case failed, 77 a tool is missing.
set -uo pipefail

exe=$1 winpost=$2 fontcheck=$3 data=$4 work=$5 arch=${6:-win64}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_setup e2e "$fontcheck" "$arch"

bom=$'\xEF\xBB\xBF'
failures=0
title="Tsurane - 文字位置整理"

fail() {
  echo "e2e: $case: $*"
  failures=$((failures + 1))
}

# The window's client point (x, y) on the screen.
at() { wine "$winpost" at "$1" "$2" | tr -d '\r'; }
click() { local p; p=$(at "$1" "$2"); xdotool mousemove ${p} click 1; }
keys() { xdotool key --delay 120 "$@"; }

# run_case NAME SETTINGS-BEFORE (empty: none) ACTIONS...
# Starts the tool in a fresh folder, waits for its window, performs the
# actions (functions or xdotool key names) and waits for the tool to end;
# its exit status is then in $status. The exchange file is $input (none
# when empty), then prepare runs in the folder; both are reset after the case.
input_default="$data/JWC_TEMP.TXT"
input=$input_default
prepare=:
run_case() {
  case=$1 settings=$2
  shift 2
  dir="$work/$case"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$exe" "$dir/Tsurane.exe"
  [[ -n $input ]] && cp "$input" "$dir/JWC_TEMP.TXT"
  [[ -n $settings ]] && printf '%s' "$settings" >"$dir/Tsurane.dat"
  (cd "$dir" && $prepare)
  input=$input_default prepare=:
  (cd "$dir" && exec wine Tsurane.exe >"$dir/wine.log" 2>&1) &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  if [[ -z $wid ]]; then
    fail "the window did not appear"
    kill "$pid" 2>/dev/null
    return
  fi
  # The keys go to the window with the X input focus, as a user's would.
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  for a in "$@"; do
    if declare -F "$a" >/dev/null; then "$a"; else keys "$a"; fi
  done
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the tool did not end"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  status=$?
}

expect_file() {  # NAME EXPECTED-FILE
  if ! cmp -s "$2" "$dir/$1"; then
    fail "$1 differs from $(basename "$2")"
    diff <(iconv -f CP932 -t UTF-8 "$2") <(iconv -f CP932 -t UTF-8 "$dir/$1") | head -n 20
  fi
}
expect_settings() {  # LEFT TOP CHOICE
  local want="$bom$1"$'\r\n'"$2"$'\r\n'"$3"$'\r\n'
  if [[ ! -f $dir/Tsurane.dat ]] || ! cmp -s <(printf '%s' "$want") "$dir/Tsurane.dat"; then
    fail "Tsurane.dat is $(od -An -c "$dir/Tsurane.dat" 2>/dev/null | tr -s ' ' | tr -d '\n'), not $1 $2 $3"
  fi
}

expect_status() {  # EXIT-STATUS
  [[ $status == "$1" ]] || fail "the tool ended with exit status $status, not $1"
}
expect_no_file() {  # NAME
  [[ ! -e $dir/$1 ]] || fail "$1 was created"
}

screenshot() { import -window "$wid" "$work/screenshot.png"; }
shot() { import -window "$wid" "$work/window-$case.png"; }  # docs/window-*.png
# The status label's text and the state of OK, as the window has them.
expect_label() {  # TEXT
  local got
  got=$(wine "$winpost" label | tr -d '\r')
  [[ $got == "$1" ]] || fail "the label says '$got', not '$1'"
}
expect_ok() {  # enabled | disabled
  local got
  got=$(wine "$winpost" ok | tr -d '\r')
  [[ $got == "$1" ]] || fail "OK is $got, not $1"
}
ok_disabled() { expect_ok disabled; }
# Every text of the window whole, measured in the fonts it is drawn with.
fits() {
  wine "$winpost" fits | tr -d '\r' >"$dir/fits.log" || { fail "a text is cut"; grep CUT "$dir/fits.log"; }
}
ok_enabled() { expect_ok enabled; }
# Enter on a disabled OK: nothing happens, the window stays.
still_open() {
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the window closed"
}
choose_vertical() { click 167 39; }  # the item "垂直揃え" of the radio group
click_ok() { click 46 108; }           # the middle of "ＯＫ (&Y)"
close_box() { wine "$winpost" close; }
check_size() {
  local size
  size=$(wine "$winpost" size | tr -d '\r')
  [[ $size == "285 128" ]] || fail "client area is $size, not 285 128"
}
check_position() {
  local pos
  pos=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([-0-9]*,[-0-9]*\).*/\1/p')
  [[ $pos == 120,80 ]] || fail "window at $pos, not at 120,80 from the settings file"
}

echo "e2e: Tsurane.exe on display :$display"
original="$data/JWC_TEMP.TXT"

# Enter right after start: OK with the choice of the settings file (none: 0).
run_case enter "" check_size fits screenshot Return
expect_file JWC_TEMP.TXT "$data/expected_horizontal.txt"; expect_settings 50 50 0

# Choose "垂直揃え" with the mouse, then OK by its accelerator.
run_case vertical_alt_y "" choose_vertical alt+y
expect_file JWC_TEMP.TXT "$data/expected_vertical.txt"; expect_settings 50 50 1

# Escape cancels; the settings file placed the window and chose "垂直揃え".
run_case escape $'120\r\n80\r\n1\r\n' check_position Escape
expect_file JWC_TEMP.TXT "$original"; expect_settings 120 80 1

# The close box after switching the choice with the arrow key.
run_case close_box "" Right close_box
expect_file JWC_TEMP.TXT "$original"; expect_settings 50 50 1

# Cancel by its accelerator, and Alt+F4.
run_case alt_n "" alt+n
expect_file JWC_TEMP.TXT "$original"; expect_settings 50 50 0
run_case alt_f4 $'10\r\n20\r\n-1\r\n' alt+F4
expect_file JWC_TEMP.TXT "$original"; expect_settings 10 20 -1

# The system menu's Close, opened with Alt+Space.
run_case system_menu "" alt+space c
expect_file JWC_TEMP.TXT "$original"; expect_settings 50 50 0

# The mouse alone: "垂直揃え", then the OK button.
run_case mouse "" choose_vertical click_ok
expect_file JWC_TEMP.TXT "$data/expected_vertical.txt"; expect_settings 50 50 1

# Tab twice reaches Cancel; Enter then presses the focused button.
run_case tab_tab_enter "" Tab Tab Return
expect_file JWC_TEMP.TXT "$original"; expect_settings 50 50 0

# Alt+A brings the focus back to the radio group, Down chooses "垂直揃え",
# Enter presses the default button.
run_case alt_a "" Tab alt+a Down Return
expect_file JWC_TEMP.TXT "$data/expected_vertical.txt"; expect_settings 50 50 1

# What keeps OK from its job is told at show, with OK disabled: no exchange
# file (the exe started by itself), a file that ends early at a NUL byte.
# Enter does nothing; Escape and the close box end the tool as always.
no_file_label() { expect_label "JWC_TEMP.TXT がありません"; }
input=""
run_case no-file "" no_file_label ok_disabled fits Return still_open shot Escape
expect_status 0; expect_no_file JWC_TEMP.TXT; expect_settings 50 50 0
ended_label() { expect_label "JWC_TEMP.TXT が途中で終わっています"; }
{ head -c 200 "$original"; printf '\0'; tail -c +201 "$original"; } >"$work/nul-ended.txt"
input="$work/nul-ended.txt"
run_case ends-early "" ended_label ok_disabled fits Return still_open shot close_box
expect_status 0; expect_file JWC_TEMP.TXT "$work/nul-ended.txt"; expect_settings 50 50 0

# A file already answered (first line "hd"), refused as tsurane-cli refuses
# it: OK disabled, Enter does nothing, Escape leaves the file as it was.
answered_label() { expect_label "処理済みです（先頭が hd、OKは無効）"; }
input="$data/expected_horizontal.txt"
run_case answered "" answered_label ok_disabled fits Return still_open shot Escape
expect_status 0; expect_file JWC_TEMP.TXT "$data/expected_horizontal.txt"; expect_settings 50 50 0

# A read-only exchange file cannot be replaced: the window stays with the
# reason, in Japanese, and OK disabled; closing it then leaves the file as it
# was and ends with exit status 1.
save_failed_label() { expect_label "保存失敗：読み取り専用のファイルです"; }
prepare="chmod a-w JWC_TEMP.TXT"
run_case save-failed "" Return still_open save_failed_label ok_disabled fits shot Return still_open Escape
expect_status 1; expect_file JWC_TEMP.TXT "$original"; expect_settings 50 50 0

if ((failures > 0)); then
  echo "e2e: $failures check(s) failed"
  exit 1
fi
echo "e2e: 14 cases passed"
