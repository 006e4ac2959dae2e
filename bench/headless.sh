#!/usr/bin/env bash
# The headless figures, from the Release build's benches, pinned to one core (--cpu, default the last):
#   - bench_level_frame_bench: a level's mean frame next to Bullet's own step of the same world
#     ("frame_vs_bullet_step"), and the same for the run's frames alone ("run_vs_bullet_step");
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
    print(f"level frame {c['frame_us']:.2f} us, Bullet's step {c['bullet_us']:.2f} us: "
          f"{c['frame_vs_bullet_step']:.2f} times")
print(f"median: {statistics.median(c['frame_vs_bullet_step'] for c in frames):.2f} times Bullet's step "
      f"(frame {statistics.median(c['frame_us'] for c in frames):.2f} us, "
      f"Bullet {statistics.median(c['bullet_us'] for c in frames):.2f} us)")
if all("run_vs_bullet_step" in c for c in frames):
    print(f"the run's frames alone: {statistics.median(c['run_vs_bullet_step'] for c in frames):.2f} times Bullet's "
          f"step within them (frame {statistics.median(c['run_frame_us'] for c in frames):.2f} us)")
by = {}
for l in open(sys.argv[2]):
    n = int(re.match(r"BM_SameStretch/(\d+)", l).group(1))
    by.setdefault(n, []).append(counters(l))
for n in sorted(by):
    f = statistics.median(c["frame_us"] for c in by[n])
    b = statistics.median(c["bullet_us"] for c in by[n])
    print(f"length {n}: frame {f:.2f} us, Bullet {b:.2f} us, colliders {by[n][0]['colliders']:.0f}")
if 500 in by and 4000 in by:
    f0 = statistics.median(c["frame_us"] for c in by[500])
    f1 = statistics.median(c["frame_us"] for c in by[4000])
    print(f"growth 500 -> 4000: {100 * (f1 / f0 - 1):+.0f}%")
EOF
