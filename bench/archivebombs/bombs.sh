#!/bin/bash
# Writes the archive bombs, extracts each one as the search does under
# /usr/bin/time -v, then searches a folder holding all of them with the
# temporary folder on a 4 GiB tmpfs (needs root) and prints the most that
# folder ever held.
#
#   BUILD=build/rel bench/archivebombs/bombs.sh   (a Release build with tests on)
set -euo pipefail
source "$(dirname "$0")/../common/options.sh"
bench_answer_options "usage: [BUILD=build/rel] [BOMBS=folder] bombs.sh" "$@"

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/rel}
BOMBS=${BOMBS:-${TMPDIR:-/tmp}/lorvane-bombs}
WORK=$(mktemp -d)
cleanup() {
    mountpoint -q "$WORK/tmpfs" && umount "$WORK/tmpfs"
    rm -rf "$WORK"
}
trap cleanup EXIT

cmake --build "$BUILD" --target archive_bombs lorvane-bench >/dev/null
"$BUILD/bin/archive_bombs" make "$BOMBS"

for bomb in overlap.zip member10g.zip sharedfolder.cab; do
    /usr/bin/time -v "$BUILD/bin/archive_bombs" extract "$BOMBS/$bomb" "$WORK" 2>"$WORK/time"
    grep -E "Elapsed|Maximum resident" "$WORK/time"
done

mkdir "$WORK/tmpfs"
mount -t tmpfs -o size=4G tmpfs "$WORK/tmpfs"
peak=0
TMPDIR="$WORK/tmpfs" "$BUILD/bin/lorvane-bench" --archives --files "*.*" "$BOMBS" needle | tail -1 &
search=$!
while kill -0 "$search" 2>/dev/null; do
    used=$(df -B1 --output=used "$WORK/tmpfs" | tail -1)
    [ "$used" -gt "$peak" ] && peak=$used
    sleep 0.2
done
wait "$search"
echo "search over all bombs: the 4 GiB temporary folder held at most $peak bytes"
