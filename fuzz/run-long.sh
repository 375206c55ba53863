#!/usr/bin/env bash
# Runs the fuzz targets for a chosen time on a developer's machine.
#
#   fuzz/run-long.sh [-b build] [-t seconds] [-r runs] [-j jobs] [-T timeout] [target ...]
#
# -b  build folder configured with -DLORVANE_FUZZ=ON (default build/ci)
# -t  seconds per target (default 3600)
# -r  stop a target earlier, after this many executions (default: no limit)
# -j  fuzzing processes per target (default 1)
# -T  seconds one input may take before the run stops on it as a hang
#     (default 1; a debug build on a busy machine may need more). Inputs
#     slower than 1 second are saved as slow-unit-* artifacts either way, so
#     they can be timed again alone.
# Targets default to every fuzz_* program of the build. New inputs collect in
# <build>/fuzz/long/<target>/ (the committed corpus stays as it is; copy a
# finding's minimised input into fuzz/corpus/<target>/ by hand). The shared
# real-world samples, when present, are read as an extra corpus in place.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/ci"
seconds=3600
runs=-1
jobs=1
timeout=1
while getopts "b:t:r:j:T:" opt; do
    case "$opt" in
    b) build="$(cd "$OPTARG" && pwd)" ;;
    t) seconds="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    T) timeout="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

fixtures="${LORVANE_FIXTURES:-$root/../shared/fixtures}"
# Which shared sample folders feed which target.
extra_for() {
    case "$1" in
    zip_member | archive_detect) echo "zip docx xlsx epub odt ods" ;;
    docx) echo docx ;;
    odt) echo odt ;;
    epub) echo epub ;;
    xlsx) echo xlsx ;;
    ods) echo ods ;;
    msword) echo doc ;;
    compoundfile) echo "doc xls" ;;
    xls*) echo xls ;;
    rar) echo rar ;;
    cab) echo cab ;;
    zip_extract) echo zip ;;
    esac
}

if [ $# -eq 0 ]; then
    set -- $(cd "$build/fuzz" && ls fuzz_* | grep -v seedgen | sed 's/^fuzz_//')
fi

# The sanitizer's periodic return of free memory to the system (madvise) can
# stall for seconds on a busy virtual machine, which reads as a hang of
# whatever input is running; the memory stays with the process instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_release_to_os_interval_ms=-1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for target in "$@"; do
    program="$build/fuzz/fuzz_$target"
    [ -x "$program" ] || { echo "no such fuzz target: $target" >&2; status=1; continue; }
    work="$build/fuzz/long/$target"
    artifacts="$build/fuzz/artifacts/"
    mkdir -p "$work" "$artifacts"
    corpora=("$work" "$root/fuzz/corpus/$target")
    if [ -d "$fixtures" ]; then
        for sub in $(extra_for "$target"); do
            [ -d "$fixtures/$sub" ] && corpora+=("$fixtures/$sub")
        done
    fi
    echo "== $target: ${seconds}s, $jobs job(s)"
    args=(-max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -timeout="$timeout" -report_slow_units=1 -print_final_stats=1
          -artifact_prefix="$artifacts$target-")
    if [ "$jobs" -gt 1 ]; then
        args+=(-jobs="$jobs" -workers="$jobs")
    fi
    (cd "$work" && "$program" "${args[@]}" "${corpora[@]}") || status=1
done
exit $status
