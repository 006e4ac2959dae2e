#!/usr/bin/env bash
# The time from process start to the first frame showing the game (--stats: "first frame shown"), in a
# 720 x 1280 window under Xvfb, cold: every run gets an empty Mesa shader cache, and when run as root the
# page cache is dropped before it (/proc/sys/vm/drop_caches), so the program, its libraries and the font
# are read from disk again. Prints each run and the median; --warm keeps both caches (the second run on).
# Each run also gives the slowest frame of the first second after the first one (a stall the player
# sees while the game starts), and the median of those.
#
#   bench/cold_start.sh [--runs N] [--binary PATH] [--warm] [--cpus LIST]
#
# --cpus pins the runs with taskset (the machine is shared: pick cores that are quiet).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=5 binary="$root/build/release/peoplewheel" warm=0 cpus=""
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --warm) warm=1; shift ;;
    --cpus) cpus="$2"; shift 2 ;;
    *) echo "bench/cold_start.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [ ! -x "$binary" ]; then
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DPW_BENCH=OFF >/dev/null
    cmake --build "$root/build/release" --target peoplewheel -j "${PW_JOBS:-4}" >/dev/null
fi
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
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
    MESA_SHADER_CACHE_DIR="$cache" "${pin[@]}" xvfb-run -a -s "-screen 0 720x1280x24" "$binary" --data-dir "$out/data.$i" \
        --frames 40 --stats 2>/dev/null >"$out/run"
    first="$(sed -n 's/^first frame shown \([0-9]*\) ms after start.*/\1/p' "$out/run")"
    stall="$(sed -n 's/^in the first second, after the first frame: worst whole frame \([0-9.]*\) ms.*/\1/p' "$out/run")"
    echo "$first" >>"$out/ms"
    echo "${stall:-nan}" >>"$out/stall"
    echo "first frame $first ms; worst later frame of the first second ${stall:-(not reported)} ms"
done
sort -n "$out/ms" | awk '{v[NR] = $1} END {if (NR) print "median: " v[int((NR + 1) / 2)] " ms"}'
sort -g "$out/stall" | awk '{v[NR] = $1} END {if (NR) print "median of the worst later frames: " v[int((NR + 1) / 2)] " ms"}'
