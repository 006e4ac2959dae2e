#!/usr/bin/env bash
# The headless figures, from the Release build's benches, pinned to one core (--cpu, default the last):
#   - bench_level_frame_bench: the running frame (the frames of the level being played, from the press
#     to the run's end) next to Bullet's own step of the same world within them ("run_vs_bullet_step",
#     the goal's figure), and the same over every frame of the level, loads and teardown included
#     ("frame_vs_bullet_step");
#   - bench_level_length_bench: the frame over the same 320 units of track on levels of 500 to 4000 units
#     ("frame_us" and, within it, "bullet_us"), and the growth from 500 to 4000.
# RUNS runs each (3); prints each run and the medians.
#
#   bench/headless.sh [--runs N] [--cpu N]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=3 cpu=$(($(nproc) - 1))
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    *) echo "bench/headless.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPW_BENCH=ON >/dev/null
cmake --build "$build" --target bench_level_frame_bench bench_level_length_bench -j "${PW_JOBS:-4}" >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for i in $(seq "$runs"); do
    taskset -c "$cpu" "$build/bench/bench_level_frame_bench" --benchmark_filter=BM_LevelFrame 2>/dev/null |
        grep '^BM_LevelFrame' >>"$out/frame"
    taskset -c "$cpu" "$build/bench/bench_level_length_bench" 2>/dev/null | grep '^BM_SameStretch' >>"$out/length"
done
python3 - "$out/frame" "$out/length" <<'EOF'
import re, statistics, sys
def counters(line):
    return {k: float(v) * (1000 if s == "k" else 1) for k, v, s in re.findall(r"(\w+)=([\d.]+)(k?)", line)}
frames = [counters(l) for l in open(sys.argv[1])]
for c in frames:
    print(f"running frame {c['run_frame_us']:.2f} us: {c['run_vs_bullet_step']:.2f} times Bullet's step; "
          f"whole level {c['frame_us']:.2f} us: {c['frame_vs_bullet_step']:.2f} times")
med = lambda key: statistics.median(c[key] for c in frames)
bullet_run = f"Bullet {med('run_bullet_us'):.2f} us" if all("run_bullet_us" in c for c in frames) else ""
print(f"median: the running frame {med('run_vs_bullet_step'):.2f} times Bullet's step within it "
      f"(frame {med('run_frame_us'):.2f} us{', ' + bullet_run if bullet_run else ''})")
print(f"median: every frame of the level, loads included, {med('frame_vs_bullet_step'):.2f} times "
      f"(frame {med('frame_us'):.2f} us, Bullet {med('bullet_us'):.2f} us)")
by = {}
for l in open(sys.argv[2]):
    n = int(re.match(r"BM_SameStretch/(\d+)", l).group(1))
    by.setdefault(n, []).append(counters(l))
for n in sorted(by):
    f = statistics.median(c["frame_us"] for c in by[n])
    b = statistics.median(c["bullet_us"] for c in by[n])
    bp = f", in Bullet's broadphase {by[n][0]['broadphase']:.0f}" if "broadphase" in by[n][0] else ""
    print(f"length {n}: frame {f:.2f} us, Bullet {b:.2f} us, colliders {by[n][0]['colliders']:.0f}{bp}")
if 500 in by and 4000 in by:
    f0 = statistics.median(c["frame_us"] for c in by[500])
    f1 = statistics.median(c["frame_us"] for c in by[4000])
    print(f"growth 500 -> 4000: {100 * (f1 / f0 - 1):+.0f}%")
EOF
