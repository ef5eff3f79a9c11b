#!/usr/bin/env bash
# Prepares a Wine prefix as every Windows run of the project needs it (the
# tests, the window tests, the demo, the screenshot), and nothing else:
#   - created in the Japanese locale, so that the ANSI code page is 932;
#   - Wine draws the window frames itself (X11 "Managed" off): the window
#     tests have no window manager, and the picture then shows Wine's frame;
#   - Wine's own Marlett (caption buttons) and Tahoma (the window's font) in
#     C:\windows\Fonts, where Wine looks for fonts first: this Wine does not
#     load them from its font folder by itself, and a fallback font is drawn;
#   - Tahoma borrows its Japanese glyphs from Noto Sans CJK JP (a font link).
#
#   bash scripts/wine-prefix.sh PREFIX [win64|win32]
#
# Safe to run again: a prefix that is already prepared is left alone, and
# quickly (nothing of Wine is started to find that out).
set -euo pipefail

prefix=$1 arch=${2:-win64}
case $arch in win64 | win32) ;; *) echo "wine-prefix.sh: unknown architecture $arch" >&2; exit 2 ;; esac

# Wine wants an absolute path.
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

fonts="$prefix/drive_c/windows/Fonts"
link='NotoSansCJK-Regular.ttc,Noto Sans CJK JP'
# What a prepared prefix holds, read from its files without starting Wine.
# Wine rewrites the font link whenever it starts in another code page (a
# run without the Japanese locale), so it is looked at every time.
prepared() {
  [[ -f $prefix/system.reg ]] &&
    grep -qF '"Managed"="N"' "$prefix/user.reg" &&
    grep -qF "\"Tahoma\"=str(7):\"$link\\0\"" "$prefix/system.reg" &&
    [[ -f $fonts/marlett.ttf && -f $fonts/tahoma.ttf && -f $fonts/tahomabd.ttf ]]
}
prepared && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
  if ! "$@" >>"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    echo "wine-prefix.sh: failed: $*" >&2
    exit 1
  fi
}

if [[ ! -f $prefix/system.reg ]]; then
  echo "wine-prefix.sh: creating the $arch prefix $prefix"
  run env WINEARCH="$arch" wineboot -i
  run wineserver -w
fi

# Wine's own fonts: the package that holds marlett.ttf names their folder.
fontDir=
for pkg in fonts-wine wine; do
  if f=$(dpkg -L "$pkg" 2>/dev/null | grep '/marlett\.ttf$' | head -n1) && [[ -n $f ]]; then
    fontDir=$(dirname "$f")
    break
  fi
done
[[ -z $fontDir ]] && fontDir=/usr/share/wine/fonts
mkdir -p "$fonts"
for f in marlett.ttf tahoma.ttf tahomabd.ttf; do
  if [[ ! -f $fontDir/$f ]]; then
    echo "wine-prefix.sh: $fontDir/$f is missing (scripts/setup.sh installs fonts-wine)" >&2
    exit 1
  fi
  cp "$fontDir/$f" "$fonts/$f"
done

# A link entry is "file,face"; Wine finds the file among the fonts it knows,
# system fonts included. REG_MULTI_SZ: one entry per string.
run wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
run wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
  /v Tahoma /t REG_MULTI_SZ /d "$link" /f
run wineserver -w
if ! prepared; then
  echo "wine-prefix.sh: $prefix does not hold what was written" >&2
  exit 1
fi
echo "wine-prefix.sh: $prefix prepared ($arch; Marlett, Tahoma, Japanese font link)"
