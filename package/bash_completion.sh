#!/bin/sh
# Writes the bash completion of dunes to OUT, read from the program's own
# help (the command table of `dunes --help` and each command's option table
# of `dunes COMMAND --help`), so that it names what the program takes.
#   bash_completion.sh DUNES OUT
set -eu
dunes=$1
out=$2
commands=$("$dunes" --help | awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "bash_completion.sh: $dunes --help lists no commands" >&2; exit 1; }
{
  cat <<'HEAD'
# bash completion for dunes, made from its help when the package was built.
_dunes()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options= valued=
    if [ "$COMP_CWORD" -eq 1 ]; then
HEAD
  # shellcheck disable=SC2016 # the words are bash's, written as they are
  printf '        COMPREPLY=($(compgen -W "%s --help --version" -- "$cur"))\n' "$(printf '%s\n' "$commands" | tr '\n' ' ' | sed 's/ $//')"
  # shellcheck disable=SC2016
  printf '        return\n    fi\n    case ${COMP_WORDS[1]} in\n'
  for command in $commands; do
    help=$("$dunes" "$command" --help)
    # "  -o, --output FILE   ..." and "      --fps F   ...": the names, and
    # those of the options that take a value.
    names=$(printf '%s\n' "$help" | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\} *\(--[a-z][a-z-]*\).*/\1\2/p' |
      sed 's/,//' | tr '\n' ' ' | sed 's/ *$//')
    valued=$(printf '%s\n' "$help" |
      sed -n 's/^  \(-[a-zA-Z], \)\{0,1\} *\(--[a-z][a-z-]*\) [A-Z][A-Za-z./]*\( .*\)\{0,1\}$/\1\2/p' |
      sed 's/,//' | tr '\n' '|' | sed 's/|*$//; s/ /|/g')
    printf '    %s)\n        options="%s"\n        valued="%s"\n        ;;\n' "$command" "$names" "$valued"
  done
  cat <<'TAIL'
    *) return ;;
    esac
    # After an option that takes a value: a file name, or whatever is typed.
    if [ -n "$valued" ] && [[ "|$valued|" == *"|$prev|"* ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _dunes dunes
TAIL
} >"$out"
