#!/usr/bin/env bash
# The windowed game's figures: RUNS autoplayed runs of SECONDS seconds (60) in a 720 x 1280 window under
# Xvfb, shadows and the feedback effects on as the game has them, each with --stats. Prints each run's
# figures and their medians: frames per second, the whole process's CPU (every thread, the software
# rasteriser's included) per frame and as a share of one core, the main thread's own CPU time per
# frame before the buffer swap (p50, p99), and the hitches after the first second (the worst whole
# frame and the frames over twice the median, and the slowest frame's parts).
#
#   bench/window.sh [--runs N] [--seconds S] [--binary PATH] [--cpus LIST] [-- ENV=VALUE ...]
#
# --cpus pins the run with taskset (the machine is shared: pick cores that are quiet). Variables after
# `--` go into the game's environment (LP_NUM_THREADS=2, say).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=3 seconds=60 binary="$root/build/release/peoplewheel" cpus=""
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "bench/window.sh: unknown argument $1" >&2; exit 2 ;;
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
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
    data="$out/data.$i"
    env "$@" "${pin[@]}" xvfb-run -a -s "-screen 0 720x1280x24" "$binary" --data-dir "$data" --seed 1 \
        --autoplay --levels 1000 --frames $((seconds * 60)) --stats 2>/dev/null | grep -v '^{' >"$out/run.$i"
    python3 - "$out/run.$i" "$out/values" <<'EOF'
import re, sys
t = open(sys.argv[1]).read()
def f(p):
    m = re.search(p, t)
    return m.groups() if m else None
fps = f(r"frames: \d+, ([\d.]+) fps")
cpu = f(r"every thread \(rasteriser and audio included\): ([\d.]+), (\d+)% of one core")
main = f(r"main thread's own cpu time: p50 ([\d.]+)  p95 [\d.]+  p99 ([\d.]+)")
hitch = f(r"worst whole frame ([\d.]+) ms, (\d+) over twice the median \(([\d.]+) ms\); worst interval ([\d.]+) ms, (\d+) over")
if not (fps and cpu and main):
    sys.exit(f"bench/window.sh: no --stats figures in the run's output ({sys.argv[1]})")
# A build from before the hitch figures has none: they are left out (nan).
hitch = hitch or ("nan", "nan", "nan", "nan", "nan")
values = [fps[0], cpu[0], cpu[1], main[0], main[1], hitch[0], hitch[1], hitch[3], hitch[4]]
open(sys.argv[2], "a").write(" ".join(values) + "\n")
print(f"fps {fps[0]}  process cpu {cpu[0]} ms/frame ({cpu[1]}% of a core)  main thread p50 {main[0]} p99 {main[1]} ms"
      f"  worst frame {hitch[0]} ms, {hitch[1]} over 2x median {hitch[2]} ms; worst interval {hitch[3]} ms, {hitch[4]} over")
# The slowest frame with its parts, where the build reports it.
slow = re.search(r"^(slow frame .*)$", t, re.M)
if slow:
    print("  " + slow.group(1))
EOF
done
python3 - "$out/values" <<'EOF'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1])]
if rows:
    med = [statistics.median(c) for c in zip(*rows)]
    print(f"median: fps {med[0]:.1f}  process cpu {med[1]:.2f} ms/frame ({med[2]:.0f}% of a core)  "
          f"main thread p50 {med[3]:.2f} p99 {med[4]:.2f} ms  worst frame {med[5]:.2f} ms, {med[6]:.0f} over; "
          f"worst interval {med[7]:.2f} ms, {med[8]:.0f} over")
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
