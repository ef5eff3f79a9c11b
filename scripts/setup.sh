#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, and nothing that is
# already there. Safe to run again: with everything present it only checks.
#
#   bash scripts/setup.sh            everything the tests need (the default)
#   bash scripts/setup.sh --native   the native toolchain alone: tsurane-cli and the library
#   bash scripts/setup.sh --window   the native toolchain, and what the 32-bit window needs
#                                    under Wine (the 32-bit compiler, 32-bit Wine, its fonts)
set -euo pipefail

mode=${1:---all}
case ${mode} in
  --native | --window | --all) ;;
  *)
    echo "setup.sh: unknown option ${mode} (--native, --window or --all)" >&2
    exit 2
    ;;
esac

native=(
  cmake make g++                      # the native build
)
window=(
  g++-mingw-w64-i686-posix            # the 32-bit Windows build
  wine wine32:i386 fonts-wine         # 32-bit Wine, Wine's Tahoma and Marlett
  fonts-noto-cjk                      # the window's Japanese glyphs (Tahoma's font link)
  xdotool                             # pressing OK when nobody is at the keyboard
  locales                             # ja_JP.UTF-8 gives Wine the ANSI code page 932
)
tests=(
  libgtest-dev googletest             # tests (googletest: the sources the cross build compiles)
  libbenchmark-dev                    # benchmarks
  g++-mingw-w64-x86-64-posix          # the 64-bit Windows build
  wine64                              # its tests
  xvfb xauth x11-utils                # the window tests: a display, window queries
  imagemagick                         # screenshots
  clang-14 libclang-rt-14-dev         # fuzzing and sanitizers
  zip python3                         # the release archive, its plain-text guides
  doxygen                             # the reference (the docs target)
  libmpfr-dev                         # the exact reference of the sine and cosine tests (tests only)
  librsvg2-bin libxml2-utils          # the preview's pictures: rendered and validated
  zlib1g-dev                          # the preview test reads back the pictures rsvg-convert renders
  help2man                            # the man page of tsurane-cli
  strace                              # the system calls of one save, counted by a test
)
packages=("${native[@]}")
[[ ${mode} == --native ]] || packages+=("${window[@]}")
[[ ${mode} == --all ]] && packages+=("${tests[@]}")

if [[ ${EUID} -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup.sh: packages must be installed as root; run as root or install sudo" >&2
  exit 1
fi

# wine32 is an i386 package: the architecture must be known to dpkg first.
if [[ ${mode} != --native ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup.sh: adding the i386 architecture (for wine32)"
  "${as_root[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "${p}" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("${p}")
  fi
done

log=$(mktemp)
trap 'rm -f "${log}"' EXIT

if ((${#missing[@]} > 0)); then
  echo "setup.sh: installing ${missing[*]}"
  # Recommended packages too: Wine's window tests rely on the X libraries it
  # only recommends.
  if ! { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; } >"${log}" 2>&1 </dev/null; then
    cat "${log}" >&2
    echo "setup.sh: apt-get failed" >&2
    exit 1
  fi
fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 makes it 932,
# the code page of the host's users, and lets it name files in UTF-8.
if [[ ${mode} != --native ]] && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "setup.sh: generating the ja_JP.UTF-8 locale"
  if ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  if ! "${as_root[@]}" locale-gen >"${log}" 2>&1 </dev/null; then
    cat "${log}" >&2
    echo "setup.sh: locale-gen failed" >&2
    exit 1
  fi
fi

echo "setup.sh: all prerequisites present (${mode#--})"
