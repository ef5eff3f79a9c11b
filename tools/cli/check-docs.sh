#!/usr/bin/env bash
# The man page renders and names every option of --help; the completion
# offers every option, the words of a choice and file names after --out.
#
#   check-docs.sh TSURANE_CLI COMPLETION [MAN_PAGE]
set -uo pipefail
cli=$(realpath "$1") completion=$(realpath "$2") man_page=${3:-}
fail=0
bad() { echo "check-docs.sh: $*" >&2; fail=1; }

mapfile -t options < <("$cli" --help | sed -n 's/^  \(--[a-z][a-z0-9-]*\).*/\1/p' | sort -u)
((${#options[@]} > 0)) || bad "no options in --help"

if [[ -n $man_page ]]; then
  rendered=$(MANWIDTH=100 man -l "$man_page" 2>&1) || bad "man -l $man_page failed: $rendered"
  grep -q '^NAME' <<<"$rendered" || bad "the man page has no NAME section"
  for o in "${options[@]}"; do
    grep -qe "$o" <<<"$rendered" || bad "the man page does not mention $o"
  done
  grep -qi 'copyright' <<<"$rendered" || bad "the man page has no copyright"
  # Every synopsis of --help in SYNOPSIS, none of them left in DESCRIPTION,
  # and the examples in a section of their own.
  synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$rendered")
  description=$(sed -n '/^DESCRIPTION/,/^[A-Z]/p' <<<"$rendered")
  while read -r usage; do
    grep -qF -e "$usage" <<<"$synopsis" || bad "SYNOPSIS lacks '$usage'"
    ! grep -qF -e "$usage" <<<"$description" || bad "DESCRIPTION holds the synopsis '$usage'"
  done < <("$cli" --help | sed -n '/^Usage:/,/^$/s/^\(Usage:\|  or:\)\? *\(tsurane-cli .*\)/\2/p')
  grep -q '^EXAMPLES' <<<"$rendered" || bad "the man page has no EXAMPLES section"
  sed -n '/^EXAMPLES/,/^[A-Z]/p' <<<"$rendered" | grep -qF '$ tsurane-cli --horizontal JWC_TEMP.TXT' ||
    bad "EXAMPLES lacks the first example of --help"
else
  echo "check-docs.sh: no man page (help2man missing), only the completion is checked"
fi

# complete WORDS...: what the completion offers for the last word.
complete_words() {
  (
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tsurane_cli
    printf '%s\n' "${COMPREPLY[@]}"
  )
}
offered=$(complete_words tsurane-cli --)
for o in "${options[@]}"; do
  grep -qx -e "$o" <<<"$offered" || bad "the completion does not offer $o"
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/JWC_TEMP.TXT"
after_out=$(cd "$dir" && complete_words tsurane-cli --out JWC)
[[ $after_out == JWC_TEMP.TXT ]] || bad "after --out the completion offers '$after_out', not the file"
# A number is no file name; a picture's name is an .svg file's (or a folder's).
mkdir "$dir/pictures"
touch "$dir/old.svg" "$dir/shot.png"
after_step=$(cd "$dir" && complete_words tsurane-cli --step "")
[[ -z $after_step ]] || bad "after --step the completion offers '$after_step', not nothing"
after_preview=$(cd "$dir" && complete_words tsurane-cli --preview "" | sort | tr '\n' ' ')
[[ $after_preview == "old.svg pictures " ]] || bad "after --preview the completion offers '$after_preview', not the .svg file and the folder"
# Every option whose argument is a choice of words completes those words.
while read -r name choices; do
  got=$(complete_words tsurane-cli "$name" "" | sort | tr '\n' ' ')
  want=$(tr '|' '\n' <<<"$choices" | sort | tr '\n' ' ')
  [[ $got == "$want" ]] || bad "after $name the completion offers '$got', not '$want'"
done < <("$cli" --help | sed -n 's/^  \(--[a-z][a-z0-9-]*\) \([a-z0-9|-]\+\)\( .*\)\?$/\1 \2/p')

((fail)) && exit 1
echo "check-docs.sh: the man page and the completion cover all ${#options[@]} options"
