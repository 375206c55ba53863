#!/bin/bash
# Times lorvane-bench against ripgrep and ugrep on one warm source tree of at
# least 150 MB, single-threaded, counting matches the same way, and prints
# the time ratios and the match totals.
#
#   bench/compare.sh            (builds a Release lorvane-bench in build-bench/)
#   BENCH_BUILD=dir TREE=dir bench/compare.sh
set -euo pipefail
source "$(dirname "$0")/common/options.sh"
bench_answer_options "usage: [BENCH_BUILD=dir] [TREE=dir] compare.sh" "$@"

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
TREE=${TREE:-${TMPDIR:-/tmp}/lorvane-bench-tree}
MIN_BYTES=$((150 * 1024 * 1024))

# The programs compared with.
if ! command -v rg >/dev/null || ! command -v ugrep >/dev/null; then
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ripgrep ugrep >/dev/null
fi

# lorvane-bench, optimised.
if [ ! -x "$BUILD/bin/lorvane-bench" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_TESTS=OFF -DLORVANE_GUI=OFF >/dev/null
    cmake --build "$BUILD" --target lorvane-bench -j"$(nproc)" >/dev/null
fi
BENCH="$BUILD/bin/lorvane-bench"

# The tree: source headers, then documentation, plain files only and none of
# the kinds that the engine reads through converters or readers (PDF, office
# documents, archives), so that all three programs see the same bytes.
if [ ! -f "$TREE/.complete" ]; then
    rm -rf "$TREE"
    mkdir -p "$TREE"
    copy_from() {
        (cd "$1" && find . -type f ! -iname '*.pdf' ! -iname '*.doc*' ! -iname '*.odt' ! -iname '*.epub' \
            ! -iname '*.xls*' ! -iname '*.ods' ! -iname '*.zip' ! -iname '*.rar' ! -iname '*.cab' ! -iname '*.drw' \
            -print0 | tar --null -T - -cf -) | (mkdir -p "$TREE/$2" && cd "$TREE/$2" && tar -xf -)
    }
    copy_from /usr/include include
    copy_from /usr/share/doc doc
    n=0
    while [ "$(du -sb --apparent-size "$TREE" | cut -f1)" -lt $MIN_BYTES ]; do
        n=$((n + 1))
        copy_from /usr/include "include$n"
    done
    touch "$TREE/.complete"
fi
SIZE_MB=$(( $(du -sb --apparent-size "$TREE" | cut -f1) / 1024 / 1024 ))
LARGEST_MB=$(find "$TREE" -type f -printf '%s\n' | sort -n | tail -1 | awk '{printf "%.1f", $1/1048576}')
FILES=$(find "$TREE" -type f | wc -l)

best_time() {  # the fastest of three runs of a command, in seconds
    local best=""
    for _ in 1 2 3; do
        local s e
        s=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        e=$(date +%s.%N)
        best=$(awk -v s="$s" -v e="$e" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.3f", b }')
    done
    echo "$best"
}
rg_total() { rg "$@" --count-matches --no-filename 2>/dev/null | awk '{s+=$1} END {print s+0}'; }
ug_total() { ugrep "$@" 2>/dev/null | awk -F: '{s+=$NF} END {print s+0}'; }

find "$TREE" -type f -print0 | xargs -0 cat >/dev/null  # warm the cache

echo "tree: $TREE, $SIZE_MB MB in $FILES files, largest file $LARGEST_MB MB"
printf '%-10s %-22s %10s %10s %10s %12s %12s %12s %8s\n' kind pattern lorvane rg ugrep "lv matches" "rg matches" "ug matches" "lv MB"

run_case() {  # kind, lorvane options, rg options, ugrep options, pattern
    local kind=$1 lvopt=$2 rgopt=$3 ugopt=$4 pat=$5
    local out lv_time lv_matches lv_mb rg_time ug_time rg_m ug_m
    # shellcheck disable=SC2086
    out=$("$BENCH" --subdirs --case $lvopt --repeat 3 "$TREE" "$pat" | tail -1)
    lv_matches=$(echo "$out" | sed -n 's/.*, matches \([0-9]*\),.*/\1/p')
    lv_time=$(echo "$out" | sed -n 's/.*seconds \([0-9.]*\),.*/\1/p')
    lv_mb=$(echo "$out" | sed -n 's/.*peak memory \([0-9.]*\) MB.*/\1/p')
    # shellcheck disable=SC2086
    rg_time=$(best_time rg -j1 -uuu -a $rgopt --count-matches -e "$pat" "$TREE")
    # shellcheck disable=SC2086
    rg_m=$(rg_total -j1 -uuu -a $rgopt -e "$pat" "$TREE")
    # shellcheck disable=SC2086
    ug_time=$(best_time ugrep -J1 -r -a -c -u --no-messages $ugopt -e "$pat" "$TREE")
    # shellcheck disable=SC2086
    ug_m=$(ug_total -J1 -r -a -c -u --no-messages $ugopt -e "$pat" "$TREE")
    printf '%-10s %-22s %9.3fs %9.3fs %9.3fs %12s %12s %12s %8s\n' "$kind" "$pat" "$lv_time" "$rg_time" "$ug_time" \
        "$lv_matches" "$rg_m" "$ug_m" "$lv_mb"
    awk -v l="$lv_time" -v r="$rg_time" -v u="$ug_time" \
        'BEGIN { printf "           ratio lorvane/rg %.2f, lorvane/ugrep %.2f", l / r, l / u }'
    [ "$lv_matches" = "$rg_m" ] && echo ", totals equal" || echo ", TOTALS DIFFER"
}

# Literal searches (the engine's Literal option; rg -F, ugrep -F).
run_case literal "--literal" "-F" "-F" "EXIT_FAILURE"
run_case literal "--literal" "-F" "-F" "return"
# Regular expressions whose matches do not depend on lazy or greedy quantifiers.
run_case regex "" "-P" "-P" '\w+_MAX\b'
run_case regex "" "-P" "-P" '\b(u?int)(8|16|32|64)_t\b'
run_case regex "" "-P" "-P" '[A-Z]{3}[0-9]'
awk -v m="$LARGEST_MB" 'BEGIN { printf "largest file %s MB: peak memory limit %.1f MB\n", m, 3 * m + 50 }'
