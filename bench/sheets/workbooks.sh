#!/bin/bash
# Searching large .xlsx workbooks side by side: two Release builds of
# lorvane-bench (this tree and an older one) and the worksheet with the
# shared strings unpacked by unzip and counted by ripgrep, run interleaved,
# round after round, on two inputs written by this tree's sheet_bench:
#
#   cells/   the 250,000-cell workbook of sheet_bench (50,000 rows x 5)
#   strings/ 800,000 rows x 10 cells: numbers, eight repeated words and
#            2 million distinct shared strings
#
#   bench/sheets/workbooks.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]
#
# NEW-BENCH and OLD-BENCH are lorvane-bench executables; sheet_bench is taken
# from beside NEW-BENCH. Each case prints the median time of each program,
# the medians of the per-round ratios of the new build to the others with
# their lowest and highest, and the peak memory of both builds (the largest
# of the rounds). Inputs are made in INPUT-DIR (default
# $TMPDIR/lorvane-workbooks, about 60 MB) when missing.
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
USAGE="usage: workbooks.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]"
bench_answer_options "$USAGE" "$@"

NEW=${1:?$USAGE}
OLD=${2:?$USAGE}
ROUNDS=${3:-9}
INPUTS=${4:-${TMPDIR:-/tmp}/lorvane-workbooks}
SHEET_BENCH=$(dirname "$NEW")/sheet_bench
[ -x "$SHEET_BENCH" ] || { echo "$SHEET_BENCH is missing: build the sheet_bench target" >&2; exit 1; }
command -v rg >/dev/null || { echo "ripgrep (rg) is needed: apt-get install ripgrep" >&2; exit 1; }
command -v unzip >/dev/null || { echo "unzip is needed: apt-get install unzip" >&2; exit 1; }
source "$(dirname "$0")/../common/rounds.sh"

make_input() {  # name, sheet_bench mode, rows
    if [ ! -f "$INPUTS/.$1.complete" ]; then
        rm -rf "${INPUTS:?}/$1"
        mkdir -p "$INPUTS/$1"
        "$SHEET_BENCH" "$2" "$INPUTS/$1/$1.xlsx" "$3" >/dev/null
        touch "$INPUTS/.$1.complete"
    fi
}
make_input cells cells 50000
make_input strings strings 800000

# A case: the input and a literal pattern. Every round runs the three
# programs, in an order that turns from round to round.
run_case() {
    local name=$1 pattern=$2 folder=$INPUTS/$1 file=$INPUTS/$1/$1.xlsx
    local t_new=() t_old=() t_peer=() r_peer=() r_old=() m_new=() m_old=() round i
    for ((round = 0; round < ROUNDS; round++)); do
        local tn to tp out
        for ((i = 0; i < 3; i++)); do
            case $(((round + i) % 3)) in
                0) out=$(timed "$NEW" --case --literal "$folder" "$pattern"); tn=${out% *}; m_new+=("${out#* }") ;;
                1) out=$(timed "$OLD" --case --literal "$folder" "$pattern"); to=${out% *}; m_old+=("${out#* }") ;;
                # shellcheck disable=SC2016
                2) out=$(timed bash -c 'unzip -p "$1" xl/worksheets/sheet1.xml xl/sharedStrings.xml | rg -F -c -e "$2"' \
                       _ "$file" "$pattern")
                   tp=${out% *} ;;
            esac
        done
        t_new+=("$tn") t_old+=("$to") t_peer+=("$tp")
        r_peer+=("$(ratio "$tn" "$tp")") r_old+=("$(ratio "$tn" "$to")")
    done
    printf '%-8s %-11s %7.3f %7.3f %7.3f %s %s %7.0f %7.0f\n' "$name" "$pattern" \
        "$(printf '%s\n' "${t_new[@]}" | median)" "$(printf '%s\n' "${t_old[@]}" | median)" \
        "$(printf '%s\n' "${t_peer[@]}" | median)" "$(spread "${r_peer[@]}")" "$(spread "${r_old[@]}")" \
        "$(printf '%s\n' "${m_new[@]}" | highest | awk '{ print $1 / 1024 }')" \
        "$(printf '%s\n' "${m_old[@]}" | highest | awk '{ print $1 / 1024 }')"
    local lv_new lv_old
    lv_new=$("$NEW" --case --literal "$folder" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    lv_old=$("$OLD" --case --literal "$folder" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    echo "                     matching cells: new $lv_new, old $lv_old"
}

cat "$INPUTS"/*/*.xlsx >/dev/null  # warm the cache
echo "$ROUNDS rounds, interleaved; times are medians in seconds, ratios medians of the rounds' ratios (lowest-highest)"
printf '%-8s %-11s %7s %7s %7s %17s %17s %7s %7s\n' input pattern new old "unzip|rg" "new/(unzip|rg)" new/old \
    "new MB" "old MB"
run_case cells item-4999
run_case strings "west 00012"
