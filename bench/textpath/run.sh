#!/bin/bash
# The text path of the search side by side: two Release builds of
# lorvane-bench (this tree and an older one) and single-threaded ripgrep,
# run interleaved, round after round, on three inputs:
#
#   headers  a copy of the system C headers (/usr/include)
#   small    10,000 files of about 1 KB, each with matches
#   big      one text file of 500 MB
#
#   bench/textpath/run.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]
#
# NEW-BENCH and OLD-BENCH are lorvane-bench executables (build the older one
# from its commit in a git worktree of its own). Each case prints the median
# time of each program and the medians of the per-round ratios with their
# smallest and largest; the last column is the peak memory of the new build.
# Inputs are made in INPUT-DIR (default $TMPDIR/lorvane-textpath, about
# 650 MB) when missing.
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
bench_answer_options "usage: run.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]" "$@"

NEW=${1:?usage: run.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]}
OLD=${2:?usage: run.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]}
ROUNDS=${3:-9}
INPUTS=${4:-${TMPDIR:-/tmp}/lorvane-textpath}
HERE=$(cd "$(dirname "$0")" && pwd)
command -v rg >/dev/null || { echo "ripgrep (rg) is needed: apt-get install ripgrep" >&2; exit 1; }
python3 "$HERE/make_inputs.py" "$INPUTS"

# timed and median, shared with the other bench scripts.
source "$HERE/../common/rounds.sh"
# The median of the ratios read, then the smallest and the largest.
spread() {
    sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                       printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'
}

# A case: its name, the folder, the pattern, the options of lorvane-bench,
# those of rg and, when given, rg's options in place of "-j1 -uuu -a". Every
# round runs the three programs, in an order that turns from round to round.
run_case() {
    local name=$1 folder=$2 pattern=$3 lvopt=$4 rgopt=$5 rgbase=${6:--j1 -uuu -a}
    local t_new=() t_old=() t_rg=() r_rg=() r_old=() mem=() round i
    for ((round = 0; round < ROUNDS; round++)); do
        local tn to tr out
        for ((i = 0; i < 3; i++)); do
            case $(((round + i) % 3)) in
                # shellcheck disable=SC2086
                0) out=$(timed "$NEW" $lvopt "$folder" "$pattern"); tn=${out% *}; mem+=("${out#* }") ;;
                # shellcheck disable=SC2086
                1) out=$(timed "$OLD" $lvopt "$folder" "$pattern"); to=${out% *} ;;
                # shellcheck disable=SC2086
                2) out=$(timed rg $rgbase $rgopt -e "$pattern" "$folder"); tr=${out% *} ;;
            esac
        done
        t_new+=("$tn") t_old+=("$to") t_rg+=("$tr")
        r_rg+=("$(awk -v a="$tn" -v b="$tr" 'BEGIN { print (b > 0 ? a / b : 0) }')")
        r_old+=("$(awk -v a="$tn" -v b="$to" 'BEGIN { print (b > 0 ? a / b : 0) }')")
    done
    printf '%-8s %-34s %7.3f %7.3f %7.3f %-17s %-17s %6.0f\n' "$name" "$pattern $lvopt" \
        "$(printf '%s\n' "${t_new[@]}" | median)" "$(printf '%s\n' "${t_old[@]}" | median)" \
        "$(printf '%s\n' "${t_rg[@]}" | median)" "$(printf '%s\n' "${r_rg[@]}" | spread)" \
        "$(printf '%s\n' "${r_old[@]}" | spread)" "$(printf '%s\n' "${mem[@]}" | sort -g | tail -1 | awk '{ print $1 / 1024 }')"
}

# The match totals of both builds and of rg, which must agree.
totals() {
    local folder=$1 pattern=$2 lvopt=$3 rgopt=$4 lv_new lv_old rg_total
    # shellcheck disable=SC2086
    lv_new=$("$NEW" $lvopt "$folder" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    # shellcheck disable=SC2086
    lv_old=$("$OLD" $lvopt "$folder" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    # shellcheck disable=SC2086
    rg_total=$(rg -j1 -uuu -a $rgopt --count-matches --no-filename -e "$pattern" "$folder" | awk '{ s += $1 } END { print s + 0 }')
    echo "         totals: new $lv_new, old $lv_old, rg $rg_total"
}

find "$INPUTS" -type f -print0 | xargs -0 cat >/dev/null  # warm the cache
echo "$ROUNDS rounds, interleaved; times are medians in seconds, ratios medians of the rounds' ratios"
printf '%-8s %-34s %7s %7s %7s %-17s %-17s %6s\n' input "pattern, options" new old rg "new/rg (min-max)" "new/old" "new MB"
for input in headers small; do
    folder=$INPUTS/$input
    run_case "$input" "$folder" EXIT_FAILURE "--subdirs --case --literal" "-F --count-matches"
    totals "$folder" EXIT_FAILURE "--subdirs --case --literal" "-F"
    run_case "$input" "$folder" return "--subdirs --case --literal" "-F --count-matches"
    run_case "$input" "$folder" '\w+_MAX\b' "--subdirs --case" "-P --count-matches"
    totals "$folder" '\w+_MAX\b' "--subdirs --case" "-P"
    run_case "$input" "$folder" '\bint(8|16|32|64)_t\b' "--subdirs --case" "-P --count-matches"
done
# Caseless literals: a word with common letters, a very common one and a
# rare one.
for word in error return getrlimit; do
    run_case headers "$INPUTS/headers" "$word" "--subdirs --literal" "-F -i --count-matches"
    totals "$INPUTS/headers" "$word" "--subdirs --literal" "-F -i"
done
# Match rows: every matching line of every file, with its number.
run_case small "$INPUTS/small" return "--subdirs --case --literal --rows" "-F -n"
run_case big "$INPUTS/big" EXIT_FAILURE "--case --literal" "-F --count-matches"
run_case big "$INPUTS/big" '\w+_MAX\b' "--case" "-P --count-matches"
# The big file is read a piece at a time, as rg reads it without a map.
run_case big "$INPUTS/big" return "--case --literal --rows" "-F -n --no-mmap"
run_case big "$INPUTS/big" return "--case --literal --rows" "-n --no-mmap" " "
