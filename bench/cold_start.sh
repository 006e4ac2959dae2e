#!/usr/bin/env bash
# The time from process start to the first frame showing the game (--stats: "first frame shown"), in a
# 720 x 1280 window under Xvfb, cold: every run gets an empty Mesa shader cache, and when run as root the
# page cache is dropped before it (/proc/sys/vm/drop_caches), so the program, its libraries and the font
# are read from disk again. Prints each run and the median; --warm keeps both caches (the second run on).
#
#   bench/cold_start.sh [--runs N] [--binary PATH] [--warm]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=5 binary="$root/build/release/peoplewheel" warm=0
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --warm) warm=1; shift ;;
    *) echo "bench/cold_start.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [ ! -x "$binary" ]; then
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DPW_BENCH=OFF >/dev/null
    cmake --build "$root/build/release" --target peoplewheel -j "${PW_JOBS:-4}" >/dev/null
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if [ "$warm" = 0 ] && [ "$(id -u)" != 0 ]; then
    echo "not root: the page cache is not dropped (only the shader cache is cold)" >&2
fi
for i in $(seq "$runs"); do
    cache="$out/cache"
    [ "$warm" = 1 ] && cache="$out/warm-cache" || rm -rf "$cache"
    mkdir -p "$cache"
    if [ "$warm" = 0 ] && [ "$(id -u)" = 0 ]; then
        sync
        echo 3 >/proc/sys/vm/drop_caches
    fi
    MESA_SHADER_CACHE_DIR="$cache" xvfb-run -a -s "-screen 0 720x1280x24" "$binary" --data-dir "$out/data.$i" \
        --frames 20 --stats 2>/dev/null | sed -n 's/^first frame shown \([0-9]*\) ms after start.*/\1/p'
done | tee "$out/ms"
sort -n "$out/ms" | awk '{v[NR] = $1} END {if (NR) print "median: " v[int((NR + 1) / 2)] " ms"}'
