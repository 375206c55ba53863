#!/bin/bash
# checkoptions.sh PROGRAM...: each program, and each executable script of
# the bench folder, run in an empty folder with an empty temporary folder
# and home, must print its usage and exit 0 on --help, exit 2 on an unknown
# option, and leave all three folders empty.
set -u
status=0
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t scripts < <(find "$here" -type f -perm -u+x \( -name '*.sh' -o -name '*.py' \) \
    ! -name "$(basename "$0")" | sort)
[ $# -gt 0 ] || { echo "no programs given"; exit 1; }
for program in "$@" "${scripts[@]}"; do
    name=$(basename "$program")
    for case in "--help 0" "--bogus 2" "-x 2" "--help --bogus 0" "somewhere --bogus 2"; do
        read -r -a args <<< "${case% *}"
        want=${case##* }
        scratch=$(mktemp -d)
        mkdir "$scratch/work" "$scratch/tmp" "$scratch/home"
        (cd "$scratch/work" && TMPDIR="$scratch/tmp" HOME="$scratch/home" \
            "$program" "${args[@]}" > "$scratch/out" 2> "$scratch/err")
        got=$?
        if [ "$got" != "$want" ]; then
            echo "FAIL $name ${args[*]}: exit $got, expected $want"; sed 's/^/  /' "$scratch/err"; status=1
        fi
        if [ "$want" = 0 ] && ! grep -q '^usage: ' "$scratch/out"; then
            echo "FAIL $name ${args[*]}: no usage on the standard output"; status=1
        fi
        if [ "$want" = 2 ] && ! grep -q 'usage: ' "$scratch/err"; then
            echo "FAIL $name ${args[*]}: no usage on the standard error"; status=1
        fi
        left=$(cd "$scratch" && find work tmp home -mindepth 1)
        if [ -n "$left" ]; then
            echo "FAIL $name ${args[*]}: wrote $(echo $left)"; status=1
        fi
        rm -rf "$scratch"
    done
    echo "$name: checked"
done
exit $status
