#!/bin/bash
# Time and peak memory of searching each big-text input, and of building its
# match rows, with a Release lorvane-bench:
#
#   bench/bigtext/run.sh BUILD-DIR [INPUT-DIR]
#
# The inputs are made by make_inputs.py when missing (about 1.2 GB of disk).
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
bench_answer_options "usage: run.sh BUILD-DIR [INPUT-DIR]" "$@"

HERE=$(cd "$(dirname "$0")" && pwd)
BENCH=${1:?usage: run.sh BUILD-DIR [INPUT-DIR]}/bin/lorvane-bench
INPUTS=${2:-${TMPDIR:-/tmp}/lorvane-bigtext}
python3 "$HERE/make_inputs.py" "$INPUTS"

measure() {  # label, then the command
    local label=$1 log
    shift
    log=$(mktemp)
    /usr/bin/time -v "$@" > /dev/null 2> "$log"
    printf '%-28s %10s s %8.0f MB\n' "$label" \
        "$(awk -F': ' '/Elapsed/ {print $2}' "$log")" \
        "$(awk -F': ' '/Maximum resident/ {print $2 / 1024}' "$log")"
    rm -f "$log"
}

for folder in "$INPUTS"/*/; do
    name=$(basename "$folder")
    measure "$name search" "$BENCH" "$folder" needle
    measure "$name search + rows" "$BENCH" --rows "$folder" needle
done
