#!/bin/bash
# Searches with the temporary folder on a small tmpfs, as many systems mount
# theirs, and prints for each case its time, the most the temporary folder
# held and the least free space seen on it (df, sampled every 0.1 s):
#   - a 10 KB ZIP on a 512 MB tmpfs (must be found);
#   - the 117 KB cabinet whose 100 members all begin with the searched text,
#     sorted before a small ZIP holding it, on a 4 GiB tmpfs (the ZIP must be
#     found: the cabinet takes at most half of the room);
#   - a 3.2 MB PDF of 20,000 pages sharing one content stream (about 1 GB of
#     text) on a 512 MB tmpfs.
# Mounting needs root; without it the script says so and skips the cases.
#
#   BUILD=build/release bench/archivebombs/tmpfs.sh [zip] [cab] [pdf]
# (a Release build; the cases named, all three by default)
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
bench_answer_options "usage: [BUILD=build/release] tmpfs.sh [zip] [cab] [pdf]" "$@"

CASES=" ${*:-zip cab pdf} "
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/release}
if [ "$(id -u)" -ne 0 ]; then
    echo "tmpfs.sh: mounting a tmpfs needs root; the tmpfs cases are skipped"
    exit 0
fi
WORK=$(mktemp -d)
cleanup() {
    mountpoint -q "$WORK/tmpfs" && umount "$WORK/tmpfs"
    rm -rf "$WORK"
}
trap cleanup EXIT

cmake --build "$BUILD" --target archive_bombs lorvane-bench >/dev/null
mkdir "$WORK/tmpfs"

# run NAME SIZE FOLDER: searches FOLDER for "needle" with the temporary folder
# on a fresh tmpfs of SIZE, printing the search's last lines and the figures.
run() {
    local name=$1 size=$2 folder=$3
    mount -t tmpfs -o "size=$size" tmpfs "$WORK/tmpfs"
    local peak=0 least
    least=$(df -B1 --output=avail "$WORK/tmpfs" | tail -1)
    local started=$SECONDS
    TMPDIR="$WORK/tmpfs" "$BUILD/bin/lorvane-bench" --archives --files "*.*" "$folder" needle >"$WORK/out" 2>&1 &
    local search=$!
    while kill -0 "$search" 2>/dev/null; do
        read -r used avail < <(df -B1 --output=used,avail "$WORK/tmpfs" | tail -1)
        [ "$used" -gt "$peak" ] && peak=$used
        [ "$avail" -lt "$least" ] && least=$avail
        sleep 0.1
    done
    local status=0
    wait "$search" || status=$?
    local seconds=$((SECONDS - started))
    echo "== $name ($size tmpfs), exit $status"
    tail -n 4 "$WORK/out"
    echo "   about $seconds s; the temporary folder held at most $peak bytes; least free $least bytes"
    umount "$WORK/tmpfs"
}

# 1. A 10 KB ZIP.
if [[ $CASES == *" zip "* ]]; then
    mkdir "$WORK/small"
    python3 - "$WORK/small/small.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("notes.txt", os.urandom(5000).hex() + "\nneedle\n")
PY
    ls -l "$WORK/small/small.zip" | awk '{print "small.zip: " $5 " bytes"}'
    run "10 KB ZIP" 512M "$WORK/small"
fi

# 2. The cabinet bomb, then a small ZIP.
if [[ $CASES == *" cab "* ]]; then
    mkdir "$WORK/starve"
    "$BUILD/bin/archive_bombs" make "$WORK/bombs" >/dev/null
    cp "$WORK/bombs/needles.cab" "$WORK/starve/a-needles.cab"
    python3 - "$WORK/starve/z.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("found.txt", "the needle after the bomb\n")
PY
    run "cabinet bomb, then a small ZIP" 4G "$WORK/starve"
    grep -q "found.txt" "$WORK/out" && echo "   the ZIP after the bomb was searched" ||
        echo "   the ZIP after the bomb was NOT searched"
fi

# 3. The PDF.
if [[ $CASES == *" pdf "* ]]; then
    mkdir "$WORK/pdf"
    python3 "$ROOT/bench/archivebombs/pdfbomb.py" "$WORK/pdf/pages.pdf"
    run "3.2 MB PDF of 20,000 pages" 512M "$WORK/pdf"
fi
