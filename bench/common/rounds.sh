# Sourced by the bench scripts that run programs round after round:
#   timed COMMAND...      runs it, output thrown away; prints "seconds peak-KB"
#   median, lowest, highest   of the numbers on the standard input
#   ratio A B             A / B (0 when B is 0)
# timed keeps /usr/bin/time's figure in a file of its own, removed at exit.
ROUNDS_LOG=$(mktemp)
trap 'rm -f "$ROUNDS_LOG"' EXIT

timed() {
    local start end
    start=$(date +%s%N)
    { /usr/bin/time -f '%M' -o "$ROUNDS_LOG" "$@" 2>/dev/null || true; } | cat >/dev/null
    end=$(date +%s%N)
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }') $(tail -1 "$ROUNDS_LOG")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
lowest() { sort -g | head -1; }
highest() { sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

# "median (lowest-highest)" of the numbers given as arguments.
spread() {
    printf '%5.2f (%4.2f-%4.2f)' "$(printf '%s\n' "$@" | median)" "$(printf '%s\n' "$@" | lowest)" \
        "$(printf '%s\n' "$@" | highest)"
}
