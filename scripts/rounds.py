#!/usr/bin/env python3
"""Writes the round tables (assets/rounds/rounds_control.csv and rounds_c1.csv) from the piece list,
on a difficulty curve, and tunes them by play: the autoplay bot plays a fresh player's progression
through each table (headless, the real game) and every level it cannot win within three tries is
rebuilt a notch easier, until none is left or the rounds run out.

A row is the level's round hash followed by its length, the people on it and the members its
obstacles cost (the level-data test checks those three against the pieces). The curve:
- the share of the people gained that the obstacles cost rises from about a quarter on the first
  table levels to about four fifths on the last, with a gentle wave so that a hard level is followed
  by an easier one;
- the number of obstacles rises from 3 to 8 and bigger walls and wider gaps join the draw as the
  levels go on;
- a perfect player (every person taken) keeps at least 3 members to spare at every obstacle, so no
  level needs an upgrade to be winnable, while the bot, which misses some, feels the upgrades;
- nothing with people lies where a trampoline's throw or the drop from a tall wall carries the wheel
  through the air (it would fly over them).
The tables are the same except levels 6 to 9 (the A/B test "UpdateLevel6_9"): there the second
table ("C_1") eases the first obstacle-heavy levels, to measure whether a softer start keeps players.

  scripts/rounds.py --binary build/release/peoplewheel [--rounds 6] [--seed 1] [--no-tune]
"""
import argparse
import concurrent.futures as futures
import shutil
import subprocess
import tempfile
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS = 120
HANDMADE = 2
MAX_LENGTH = 480  # the progress length is 500: the finish must stand within it
PAD_THROW = 40


def load_pieces():
    with open(os.path.join(ROOT, "assets/pieces/pieces.json"), encoding="utf-8") as f:
        d = json.load(f)
    floors = [dict(p, index=i) for i, p in enumerate(d["floors"])]
    troubles = [dict(p, index=i, cost=-p["humans"]) for i, p in enumerate(d["troubles"])]
    return floors, troubles


def flight_after(trouble):
    """How far past its own end a piece carries the wheel through the air: a trampoline throws it
    about PAD_THROW units from the pad; from the top of a tall wall it comes down about twice the
    wall's height further on. People there are flown over."""
    if "trampoline" in trouble:
        return PAD_THROW - (trouble["length"] - trouble["trampoline"]["z"])
    if trouble["kind"] == "wall":
        return 2 * trouble["height"] - (trouble["length"] - trouble["at"])
    return 0


def first_person_z(floor):
    zs = [p["z"] for p in floor.get("people", [])]
    return min(zs) if zs else math.inf


def walk(pieces):
    """People, cost and the least spare members of a perfect player starting with one member."""
    m, people, cost, spare = 1, 0, 0, 1 << 20
    for kind, p in pieces:
        if kind == "f":
            m += p["humans"]
            people += p["humans"]
        else:
            spare = min(spare, m - p["cost"] - 1)
            m -= p["cost"]
            cost += p["cost"]
    return people, cost, spare


def length_of(pieces):
    return 10 + sum(p["length"] for _, p in pieces)


def target_ratio(level, ease):
    t = (level - HANDMADE) / (ROWS - 1 - HANDMADE)
    wave = 0.06 * math.sin(level * 1.7)
    return max(0.15, 0.24 + 0.56 * t + wave - ease)


def build_row(level, rng, floors, troubles, ease):
    """Draws candidate rows for `level` and keeps the one nearest the curve."""
    t = (level - HANDMADE) / (ROWS - 1 - HANDMADE)
    want_troubles = 3 + round(5 * t)
    max_cost = 3 + round(9 * t)
    pool = [p for p in troubles if p["cost"] <= max_cost]
    ratio = target_ratio(level, ease)
    best, best_score = None, math.inf
    for _ in range(300):
        pieces = []
        n_troubles = max(2, want_troubles + rng.choice([-1, 0, 0, 1]))
        flight = 0  # the stretch after the last obstacle that the wheel flies over
        def add_floor():
            nonlocal flight
            choice = rng.choice([f for f in floors if f["humans"] > 0])
            # Empty track under the flight, then a floor whose first people lie beyond it.
            while flight > 0 and first_person_z(choice) < flight:
                pieces.append(("f", floors[0]))
                flight -= floors[0]["length"]
            pieces.append(("f", choice))
            flight = 0
        for k in range(n_troubles):
            for _ in range(rng.choice([1, 1, 2, 2, 3])):
                add_floor()
            trouble = rng.choice(pool)
            pieces.append(("t", trouble))
            flight = flight_after(trouble)
        add_floor()
        people, cost, spare = walk(pieces)
        if spare < 3 or length_of(pieces) > MAX_LENGTH or people == 0:
            continue
        score = abs(cost / people - ratio) + 0.02 * abs(n_troubles - want_troubles)
        if score < best_score:
            best, best_score = pieces, score
    if best is None:
        raise RuntimeError(f"no row fits level {level}")
    return best


def row_text(pieces):
    people, cost, _ = walk(pieces)
    tokens = " ".join(("f" if k == "f" else "t") + str(p["index"]) for k, p in pieces)
    return f"{tokens},{length_of(pieces)},{people},{cost}"


def table(seed, ease_by_level, floors, troubles, variant_ease=None):
    rows = []
    for level in range(ROWS):
        rng = random.Random(seed * 1000 + level * 7)
        ease = ease_by_level.get(level, 0) + (variant_ease or {}).get(level, 0)
        rows.append(build_row(level, rng, floors, troubles, ease))
    return rows


def write(path, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for r in rows:
            f.write(row_text(r) + "\n")


C1_EASE = {6: 0.12, 7: 0.12, 8: 0.12, 9: 0.12}
FILES = {"C_Control": "assets/rounds/rounds_control.csv", "C_1": "assets/rounds/rounds_c1.csv"}


def target_finish(level):
    """Members the bot should bring to the staircase: every block lit on the first levels, then
    fewer, down to about half the staircase, with a wave so that near-misses come and go."""
    if level < 12:
        return 16
    t = min(1.0, (level - 12) / 40)
    return 15 - 6 * t + 2 * math.sin(level * 0.9)


def units_at(level):
    """The start-units upgrade level a player who buys it as soon as money allows has reached at a
    level number (from the bot's own progression)."""
    for upto, units in UNITS_SCHEDULE:
        if level < upto:
            return units
    return UNITS_SCHEDULE[-1][1]


UNITS_SCHEDULE = [(1, 0), (5, 1), (13, 2), (23, 3), (45, 4), (10 ** 9, 5)]


def play_level(binary, group, seed, level):
    """The bot plays level number `level` (up to three tries) with the start units a progression has
    there; returns its first win's members at the finish, or None."""
    data = tempfile.mkdtemp(prefix="pw-rounds-")
    try:
        prefs = [("AssignedGroup_" + balance.AB_TEST, "string", group), ("level", "int", str(level)),
                 ("up_units_level", "int", str(units_at(level))), ("consentVerified", "int", "1")]
        for key, kind, value in prefs:
            subprocess.run([binary, "prefs", "set", key, kind, value, "--data-dir", data], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = subprocess.run([binary, "--headless", "--autoplay", "--levels", "3", "--seed", str(seed),
                              "--data-dir", data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, timeout=600).stdout
        for line in out.splitlines():
            try:
                r = json.loads(line)
            except json.JSONDecodeError:
                continue
            if r.get("level") == level + 1 and r.get("result") == "win":
                return r.get("finish_counter", 0)
        return None
    finally:
        shutil.rmtree(data, ignore_errors=True)


def play(binary, group, seed, levels):
    with futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {lv: pool.submit(play_level, binary, group, seed, lv) for lv in levels}
        return {lv: j.result() for lv, j in jobs.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary")
    ap.add_argument("--rounds", type=int, default=12)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--no-tune", action="store_true")
    args = ap.parse_args()
    floors, troubles = load_pieces()
    ease = {}
    for rnd in range(1 if args.no_tune else args.rounds):
        for group, path in FILES.items():
            write(os.path.join(ROOT, path), table(args.seed, ease, floors, troubles,
                                                  C1_EASE if group == "C_1" else None))
        if args.no_tune or not args.binary:
            break
        # The tables share every level but 6 to 9: the control table's play tunes them all.
        played = play(args.binary, "C_Control", args.seed, range(HANDMADE, ROWS))
        lost = sorted(lv for lv, f in played.items() if f is None)
        off = 0
        for lv in range(HANDMADE, ROWS):
            if lv not in played:
                continue
            f = played[lv]
            # Steps shrink round by round so that each level settles.
            step = 1.0 / (1 + 0.3 * rnd)
            if f is None:
                # A wall is never left standing: its step does not shrink.
                ease[lv] = ease.get(lv, 0) + 0.08
                continue
            gap = f - target_finish(lv)
            if abs(gap) > 2.5:
                off += 1
                ease[lv] = ease.get(lv, 0) - 0.015 * step * max(-4, min(4, gap))
        print(f"round {rnd + 1}: lost: {lost or 'none'}, levels off the finish curve: {off}")
        if not lost and off == 0:
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
