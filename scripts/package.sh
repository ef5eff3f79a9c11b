#!/usr/bin/env bash
# Puts what a CAD user installs into dist/Tsurane/ and zips it as
# dist/Tsurane-VERSION-windows.zip:
#   Tsurane.exe, tsurane-cli.exe   the 32-bit builds: one executable for 32-bit
#                                  and 64-bit Windows, no DLLs beyond Windows' own
#   Tsurane.bat                    what the host's external-transform menu runs
#   Tsurane*.bat                   the same with a mode's options, one menu entry each
#   はじめにお読みください.txt, README.txt
#                                  the guides as plain text for Notepad (UTF-8
#                                  with signature, CR LF), from packaging/*.md
#   LICENSE.txt, CHANGELOG.txt     from the repository's root, for Notepad too
#   screenshot.png                 the window
#   Tsurane*.png                   what each BAT does, before and after (the
#                                  guides name them; from docs/bats/)
#
#   bash scripts/package.sh [--release] [TSURANE_EXE [TSURANE_CLI_EXE]]
#
# A release is the project version's own section at the top of CHANGELOG.md
# ("## [0.2.0] - 2026-12-30"); --release refuses anything else. While the top
# section is "Unreleased" the package is a development build of the next
# version, and its name says so: Tsurane-VERSION-dev-windows.zip.
#
# Without arguments the win32 preset is configured and built first. Without
# the second argument the command line tool is taken from TSURANE_EXE's build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

die() { echo "package.sh: $*" >&2; exit 1; }

release=0
if [[ ${1:-} == --release ]]; then
  release=1
  shift
fi
exe=${1:-}
cli=${2:-}
if [[ -z $exe ]]; then
  cmake --preset win32 >/dev/null
  cmake --build build/win32 -j4 --target Tsurane tsurane-cli
  exe=build/win32/app/Tsurane.exe
fi
[[ -n $cli ]] || cli=$(dirname "$exe")/../tools/cli/tsurane-cli.exe
for f in "$exe" "$cli" LICENSE CHANGELOG.md docs/screenshot.png packaging/Tsurane.bat; do
  [[ -f $f ]] || die "$f not found"
done
command -v python3 >/dev/null 2>&1 || die "python3 is needed for the guides (scripts/setup.sh installs it)"

version=$(sed -n 's/^project(Tsurane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "no version in CMakeLists.txt's project() line"
top=$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' CHANGELOG.md | head -n 1)
if [[ $top == "$version" ]]; then
  grep -qE "^## \[$version\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$" CHANGELOG.md ||
    die "CHANGELOG.md's section for $version has no date (## [$version] - YYYY-MM-DD)"
  name=$version
elif [[ $top == Unreleased ]]; then
  ((release)) && die "CHANGELOG.md's top section is Unreleased: cut the $version section before a release"
  name=$version-dev
  echo "package.sh: a development build of $version (CHANGELOG.md's top section is Unreleased)"
else
  die "CHANGELOG.md's top section is $top, not $version or Unreleased"
fi

objdump=i686-w64-mingw32-objdump
command -v "$objdump" >/dev/null 2>&1 || die "$objdump is missing (scripts/setup.sh installs it)"
for f in "$exe" "$cli"; do
  # The 32-bit build runs on both kinds of Windows; the 64-bit one would not.
  "$objdump" -f "$f" | grep -q 'file format pei-i386' || die "$f is not a 32-bit Windows executable"
  dlls=$("$objdump" -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  for d in $dlls; do
    case ${d,,} in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | msvcrt.dll | advapi32.dll | shell32.dll) ;;
      *) die "$(basename "$f") needs $d, which Windows does not ship" ;;
    esac
  done
  echo "package.sh: $(basename "$f") (32-bit) imports only $dlls"
done

out=dist/Tsurane
zip=dist/Tsurane-$name-windows.zip
rm -rf "$out" "$zip"
mkdir -p "$out"
cp "$exe" "$out/Tsurane.exe"
cp "$cli" "$out/tsurane-cli.exe"
# No symbols: a user has no use for them, and they are most of the size.
i686-w64-mingw32-strip "$out/Tsurane.exe" "$out/tsurane-cli.exe"
cp packaging/Tsurane*.bat "$out/"
cp docs/screenshot.png "$out/screenshot.png"
cp docs/bats/Tsurane*.png "$out/"
python3 scripts/guide-txt.py packaging/README.ja.md "バージョン $name" "$out/はじめにお読みください.txt"
python3 scripts/guide-txt.py packaging/README.en.md "Version $name" "$out/README.txt"
# Notepad of older Windows shows a file with bare LF as one line, and takes
# UTF-8 without a signature for the ANSI code page.
bom=$'\xEF\xBB\xBF'
{ printf '%s' "$bom"; sed 's/\r$//; s/$/\r/' LICENSE; } >"$out/LICENSE.txt"
{ printf '%s' "$bom"; sed 's/\r$//; s/$/\r/' CHANGELOG.md; } >"$out/CHANGELOG.txt"

for f in "$out"/*.txt; do
  if grep -q $'[^\r]$' "$f" || grep -q '^$' "$f"; then die "$f has a line without CR LF"; fi
done
for f in "$out"/*.txt; do
  [[ $(head -c 3 "$f") == "$bom" ]] || die "$f lacks the UTF-8 signature"
done

# The contents tables of the guides and README.md are this folder's list.
python3 scripts/zip-dist.py --contents --check "$out" packaging/README.en.md packaging/README.ja.md README.md ||
  die "a contents table differs from the zip's files"

# Names in code page 932 with their UTF-8 form beside: see zip-dist.py.
python3 scripts/zip-dist.py "$zip" "$out"
echo "package.sh: $out/ ($(du -sh "$out" | cut -f1)) and $zip ($(du -h "$zip" | cut -f1)):"
(cd "$out" && ls -1)
