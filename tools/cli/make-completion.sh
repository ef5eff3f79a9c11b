#!/usr/bin/env bash
# Writes the bash completion of tsurane-cli from its own --help, so that the
# completion offers exactly the options the program has:
#
#   make-completion.sh TSURANE_CLI OUT
#
# An option line of the help starts with two spaces and reads "  --name",
# "  --name ARG", "  --name word" or "  --name a|b|c": words complete those
# words; OUT or FILE complete file names, FILE.ext those with that extension
# (and folders); any other value (N) completes nothing; no argument completes
# nothing either (the next word is then an option or a FILE).
set -euo pipefail
cli=$1 out=$2

options=() words=() files=() typed=() values=()
while IFS= read -r line; do
  [[ $line =~ ^\ \ (--[a-z][a-z0-9-]*)(\ ([^ ,]+))? ]] || continue
  name=${BASH_REMATCH[1]} arg=${BASH_REMATCH[3]:-}
  options+=("$name")
  if [[ $arg =~ ^[a-z0-9|-]+$ ]]; then
    words+=("$name=${arg//|/ }")
  elif [[ $arg =~ ^(OUT|FILE)$ ]]; then
    files+=("$name")
  elif [[ $arg =~ ^[A-Z]+\.([a-z0-9]+)$ ]]; then
    typed+=("$name=${BASH_REMATCH[1]}")
  elif [[ -n $arg ]]; then
    values+=("$name")
  fi
done < <("$cli" --help)
((${#options[@]} > 0)) || { echo "make-completion.sh: no options in $cli --help" >&2; exit 1; }

{
  echo "# bash completion of tsurane-cli, generated from its --help."
  echo "_tsurane_cli() {"
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}'
  echo '  case $prev in'
  for w in "${words[@]}"; do
    echo "    ${w%%=*}) COMPREPLY=(\$(compgen -W '${w#*=}' -- \"\$cur\")); return ;;"
  done
  if ((${#files[@]} > 0)); then
    echo "    $(IFS='|'; echo "${files[*]}")) COMPREPLY=(\$(compgen -f -- \"\$cur\")); return ;;"
  fi
  for t in "${typed[@]}"; do
    echo "    ${t%%=*}) COMPREPLY=(\$(compgen -d -- \"\$cur\") \$(compgen -f -X '!*.${t#*=}' -- \"\$cur\")); return ;;"
  done
  if ((${#values[@]} > 0)); then
    echo "    $(IFS='|'; echo "${values[*]}")) COMPREPLY=(); return ;;"
  fi
  echo '  esac'
  echo '  if [[ $cur == -* ]]; then'
  echo "    COMPREPLY=(\$(compgen -W '${options[*]}' -- \"\$cur\"))"
  echo '  else'
  echo '    COMPREPLY=($(compgen -f -- "$cur"))'
  echo '  fi'
  echo "}"
  echo "complete -o filenames -F _tsurane_cli tsurane-cli"
} >"$out"
