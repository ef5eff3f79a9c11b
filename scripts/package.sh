#!/usr/bin/env bash
# Puts what a CAD user installs into dist/Tsurane/ and zips it:
# Tsurane.exe (the win64 build), Tsurane.bat, the guides and the screenshot.
#
#   bash scripts/package.sh [TSURANE_EXE]
#
# Without an argument the win64 preset is configured and built first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

exe=${1:-}
if [[ -z $exe ]]; then
  cmake --preset win64 >/dev/null
  cmake --build build/win64 -j4 --target Tsurane
  exe=build/win64/app/Tsurane.exe
fi
[[ -f $exe ]] || { echo "package.sh: $exe not found" >&2; exit 1; }

version=$(sed -n 's/^project(Tsurane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=dist/Tsurane
zip=dist/Tsurane-${version:-0}-win64.zip
rm -rf "$out" "$zip"
mkdir -p "$out"
cp "$exe" "$out/Tsurane.exe"
cp packaging/Tsurane.bat "$out/Tsurane.bat"
cp docs/screenshot.png "$out/screenshot.png"
for guide in README.ja.md README.en.md; do
  # In the repository the guides point at docs/; in the package the picture sits beside them.
  sed 's|\.\./docs/screenshot\.png|screenshot.png|' "packaging/$guide" >"$out/$guide"
done

# One executable with no DLLs beyond Windows' own.
if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
  dlls=$(x86_64-w64-mingw32-objdump -p "$out/Tsurane.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  for d in $dlls; do
    case ${d,,} in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | msvcrt.dll | advapi32.dll | shell32.dll) ;;
      *) echo "package.sh: Tsurane.exe needs $d, which Windows does not ship" >&2; exit 1 ;;
    esac
  done
  echo "package.sh: Tsurane.exe imports only $dlls"
fi

if command -v zip >/dev/null 2>&1; then
  (cd dist && zip -qrX "$(basename "$zip")" Tsurane)
else
  python3 -m zipfile -c "$zip" "$out"
fi
echo "package.sh: $out/ ($(du -sh "$out" | cut -f1)) and $zip ($(du -h "$zip" | cut -f1))"
