#!/bin/bash
# A large UTF-16 file side by side: two Release builds of lorvane-bench
# (this tree and an older one), the file converted by iconv and counted by
# ripgrep, and ripgrep decoding it itself, run interleaved, round after
# round, on one input:
#
#   utf16/big16.txt  200 MB of UTF-16 (FF FE) text: header lines, some with
#                    accented letters, a euro sign and a character outside
#                    the basic plane
#
#   bench/textpath/utf16.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]
#
# Each case prints the median time of each program, the medians of the
# per-round ratios of the new build to the others with their lowest and
# highest, and the peak memory of both builds (the largest of the rounds).
# The input is made in INPUT-DIR (default $TMPDIR/lorvane-textpath) when
# missing.
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
USAGE="usage: utf16.sh NEW-BENCH OLD-BENCH [ROUNDS] [INPUT-DIR]"
bench_answer_options "$USAGE" "$@"

NEW=${1:?$USAGE}
OLD=${2:?$USAGE}
ROUNDS=${3:-9}
INPUTS=${4:-${TMPDIR:-/tmp}/lorvane-textpath}
command -v rg >/dev/null || { echo "ripgrep (rg) is needed: apt-get install ripgrep" >&2; exit 1; }
command -v iconv >/dev/null || { echo "iconv is needed" >&2; exit 1; }
source "$(dirname "$0")/../common/rounds.sh"

FOLDER=$INPUTS/utf16
FILE=$FOLDER/big16.txt
if [ ! -f "$INPUTS/.utf16.complete" ]; then
    rm -rf "$FOLDER"
    mkdir -p "$FOLDER"
    python3 - "$FILE" <<'PY'
import os
import sys

SIZE = 200 * 1000 * 1000
with open(sys.argv[1], 'wb') as out:
    out.write(b'\xff\xfe')
    written, n = 2, 0
    while written < SIZE:
        for root, dirs, files in os.walk('/usr/include'):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                if not os.path.isfile(path) or os.path.islink(path):
                    continue
                with open(path, 'rb') as f:
                    for line in f:
                        if b'\0' in line or written >= SIZE:
                            continue
                        text = line.decode('latin-1')
                        n += 1
                        if n % 50 == 0:
                            text = text.rstrip('\r\n') + ' caf\u00e9 \u20ac \U0001F600\r\n'
                        data = text.encode('utf-16-le')
                        out.write(data)
                        written += len(data)
PY
    touch "$INPUTS/.utf16.complete"
fi

# A case: the pattern, the options of lorvane-bench and those of rg. Every
# round runs the four programs, in an order that turns from round to round.
run_case() {
    local pattern=$1 lvopt=$2 rgopt=$3
    local t_new=() t_old=() t_iconv=() t_rg=() r_iconv=() r_rg=() r_old=() m_new=() m_old=() round i
    for ((round = 0; round < ROUNDS; round++)); do
        local tn to ti tr out
        for ((i = 0; i < 4; i++)); do
            case $(((round + i) % 4)) in
                # shellcheck disable=SC2086
                0) out=$(timed "$NEW" $lvopt "$FOLDER" "$pattern"); tn=${out% *}; m_new+=("${out#* }") ;;
                # shellcheck disable=SC2086
                1) out=$(timed "$OLD" $lvopt "$FOLDER" "$pattern"); to=${out% *}; m_old+=("${out#* }") ;;
                # shellcheck disable=SC2016
                2) out=$(timed bash -c 'iconv -f UTF-16 -t UTF-8 "$1" | rg '"$rgopt"' -c -e "$2"' _ "$FILE" "$pattern")
                   ti=${out% *} ;;
                # shellcheck disable=SC2086
                3) out=$(timed rg -j1 $rgopt -c -e "$pattern" "$FILE"); tr=${out% *} ;;
            esac
        done
        t_new+=("$tn") t_old+=("$to") t_iconv+=("$ti") t_rg+=("$tr")
        r_iconv+=("$(ratio "$tn" "$ti")") r_rg+=("$(ratio "$tn" "$tr")") r_old+=("$(ratio "$tn" "$to")")
    done
    printf '%-14s %7.3f %7.3f %7.3f %7.3f' "$pattern" "$(printf '%s\n' "${t_new[@]}" | median)" \
        "$(printf '%s\n' "${t_old[@]}" | median)" "$(printf '%s\n' "${t_iconv[@]}" | median)" \
        "$(printf '%s\n' "${t_rg[@]}" | median)"
    printf ' %s %s %s' "$(spread "${r_iconv[@]}")" "$(spread "${r_rg[@]}")" "$(spread "${r_old[@]}")"
    printf ' %7.0f %7.0f\n' "$(printf '%s\n' "${m_new[@]}" | highest | awk '{ print $1 / 1024 }')" \
        "$(printf '%s\n' "${m_old[@]}" | highest | awk '{ print $1 / 1024 }')"
}

# The match totals of both builds and of rg, which must agree.
totals() {
    local pattern=$1 lvopt=$2 rgopt=$3 lv_new lv_old rg_total
    # shellcheck disable=SC2086
    lv_new=$("$NEW" $lvopt "$FOLDER" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    # shellcheck disable=SC2086
    lv_old=$("$OLD" $lvopt "$FOLDER" "$pattern" | tail -1 | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    # shellcheck disable=SC2086
    rg_total=$(iconv -f UTF-16 -t UTF-8 "$FILE" | rg $rgopt --count-matches -e "$pattern" || true)
    echo "               totals: new $lv_new, old $lv_old, iconv | rg ${rg_total:-0}"
}

cat "$FILE" >/dev/null  # warm the cache
echo "$(($(stat -c %s "$FILE") / 1000000)) MB of UTF-16, $ROUNDS rounds, interleaved; times are medians in" \
    "seconds, ratios medians of the rounds' ratios (lowest-highest)"
printf '%-14s %7s %7s %7s %7s %17s %17s %17s %7s %7s\n' pattern new old "iconv|rg" "rg" "new/(iconv|rg)" \
    "new/rg" "new/old" "new MB" "old MB"
run_case EXIT_FAILURE "--case --literal" "-F"
totals EXIT_FAILURE "--case --literal" "-F"
run_case '\w+_MAX\b' "--case" "-P"
totals '\w+_MAX\b' "--case" "-P"
