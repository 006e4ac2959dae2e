#!/usr/bin/env python3
"""Balance report: plays levels 1..N of each round table headless with the autoplay bot, in parallel
processes, and writes an HTML page with SVG charts (and a PNG of the charts when a converter is
installed), plus a text summary on the terminal.

Each run is one fresh data folder with the table chosen through its A/B group, a bot profile and a
seed; the bot plays until it has passed level N (or used up its plays). Two bot profiles: "perfect"
steers at once and exactly where it plans, "human" with a person's reaction time and an unsteady
finger (the program's --autoplay-profile), so the report says how hard a level is for a player, not
only for a perfect bot. A level's figures are taken over every run: win rate is wins / tries, tries
counts the plays of a level until it was passed (won or skipped).
"""
import argparse
import concurrent.futures as futures
import html
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

AB_TEST = "UpdateLevel6_9"
TABLES = [("C_Control", "control"), ("C_1", "c1")]
PROFILES = ["perfect", "human"]
TOP_MULTIPLIER = 2.5
# The rows the A/B test varies are level numbers 6 to 9 (zero-based, as stored); the bot reports
# one-based levels, so they are levels 7 to 10 here.
AB_LEVELS = range(7, 11)

# Hue by table, shade by profile (dark: perfect, light: human); dashed: without upgrades.
COLOURS = {("control", "perfect"): "#1F4FB8", ("control", "human"): "#6FA8F0",
           ("c1", "perfect"): "#C0182F", ("c1", "human"): "#F59A3C"}


def run_one(binary, group, profile, seed, levels, upgrades, max_plays):
    """Plays one progression; returns the JSON lines of the levels played up to level `levels`."""
    data = tempfile.mkdtemp(prefix="pw-balance-")
    try:
        subprocess.run([binary, "prefs", "set", "AssignedGroup_" + AB_TEST, "string", group,
                        "--data-dir", data], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # A stored consent keeps the run quiet and lets analytics record as for a real player.
        for key in ("consentVerified", "hasAnalyticsConsent", "hasAdvertisementConsent"):
            subprocess.run([binary, "prefs", "set", key, "int", "1", "--data-dir", data], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cmd = [binary, "--headless", "--autoplay", "--levels", str(max_plays), "--seed", str(seed),
               "--ads", "fill", "--autoplay-profile", profile, "--data-dir", data]
        if not upgrades:
            cmd += ["--autoplay-upgrades", "off"]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              timeout=3600)
        rows = []
        for line in proc.stdout.splitlines():
            line = line.strip()
            if not line.startswith("{"):
                continue
            try:
                row = json.loads(line)
            except json.JSONDecodeError:
                continue
            if row.get("level", 0) > levels:
                break
            rows.append(row)
        return {"group": group, "profile": profile, "seed": seed, "upgrades": upgrades, "rows": rows,
                "exit": proc.returncode}
    finally:
        shutil.rmtree(data, ignore_errors=True)


def per_level(runs, levels):
    """Figures per level over the runs of one table, profile and upgrade setting."""
    out = []
    for level in range(1, levels + 1):
        tries = wins = 0
        finish_members, multipliers, paid, seconds = [], [], [], []
        streaks = []
        reached = 0
        for run in runs:
            rows = [r for r in run["rows"] if r.get("level") == level]
            if not rows:
                continue
            reached += 1
            tries += len(rows)
            streak = 0
            for r in rows:
                seconds.append(r.get("game_seconds", 0.0))
                paid.append(r.get("paid", r.get("income", 0.0)))
                if r.get("result") == "win":
                    wins += 1
                    multipliers.append(r.get("multiplier", 0.0))
                    finish_members.append(r.get("members_finish", r.get("finish_counter", 0)))
                    streak = 0
                else:
                    streak += 1
                    streaks.append(streak)
        out.append({
            "level": level,
            "runs": reached,
            "tries": tries,
            "win_rate": wins / tries if tries else 0.0,
            "tries_per_run": tries / reached if reached else 0.0,
            "max_losses_in_row": max(streaks) if streaks else 0,
            "members_finish": statistics.median(finish_members) if finish_members else 0,
            "multiplier": statistics.median(multipliers) if multipliers else 0.0,
            "paid": statistics.mean(paid) if paid else 0.0,
            "seconds": statistics.mean(seconds) if seconds else 0.0,
        })
    return out


def nice_ticks(top, fixed=False):
    """Round tick values from 0 to at least `top`: a step of 1, 2 or 5 times a power of ten and at most
    six intervals; with `fixed`, `top` itself is the last tick (a known maximum such as 1.0 or 2.5, for
    which a step of 2.5 times a power of ten may serve too). Returns the ticks and the step."""
    if not top > 0:
        top = 1.0
    exponent = math.floor(math.log10(top)) - 1
    candidates = [(m * 10.0 ** e, m) for e in range(exponent - 1, exponent + 3) for m in (1, 2, 2.5, 5)]
    if fixed:
        fits = [(m == 2.5, st) for st, m in candidates
                if 4 <= round(top / st) <= 6 and abs(top / st - round(top / st)) < 1e-9]
        step = min(fits)[1] if fits else top / 4
    else:
        step = min(st for st, m in candidates if m != 2.5 and top / st <= 6 + 1e-9)
    count = math.ceil(top / step - 1e-9)
    return [step * i for i in range(count + 1)], step


def tick_text(v, step):
    decimals = next(d for d in range(4) if abs(round(step, d) - step) < 1e-9 or d == 3)
    return f"{v:.{decimals}f}"


W, H, LEFT, RIGHT, TOP, BOTTOM = 720, 220, 48, 12, 28, 28


def svg_chart(title, series, key, levels, y_max=None):
    values = [p[key] for s in series for p in s["points"] if p["runs"]]
    ticks, step = nice_ticks(y_max if y_max is not None else max(values + [1e-9]), y_max is not None)
    top_value = ticks[-1]

    def x(level):
        return LEFT + (level - 1) * (W - LEFT - RIGHT) / max(1, levels - 1)

    def y(v):
        return TOP + (H - TOP - BOTTOM) * (1 - min(v, top_value) / top_value)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
             f'viewBox="0 0 {W} {H}" font-family="sans-serif" font-size="11">',
             f'<rect width="{W}" height="{H}" fill="#ffffff"/>',
             f'<text x="{LEFT}" y="16" font-size="13" font-weight="bold">{html.escape(title)}</text>']
    # The rows the A/B test varies, shaded.
    if levels >= AB_LEVELS[-1]:
        x0, x1 = x(AB_LEVELS[0] - 0.5), x(AB_LEVELS[-1] + 0.5)
        parts.append(f'<rect x="{x0:.1f}" y="{TOP}" width="{x1 - x0:.1f}" height="{H - TOP - BOTTOM}" '
                     'fill="#f7f0da"/>')
        parts.append(f'<text x="{(x0 + x1) / 2:.1f}" y="{TOP - 3}" text-anchor="middle" fill="#a08a40" '
                     'font-size="10">A/B</text>')
    for v in ticks:
        parts.append(f'<line x1="{LEFT}" x2="{W - RIGHT}" y1="{y(v):.1f}" y2="{y(v):.1f}" '
                     'stroke="#e4e4e4"/>')
        parts.append(f'<text x="{LEFT - 4}" y="{y(v) + 4:.1f}" text-anchor="end" fill="#666">'
                     f'{tick_text(v, step)}</text>')
    x_step = 10 if levels > 30 else (5 if levels > 10 else 1)
    for level in [1] + list(range(x_step, levels + 1, x_step)):
        if level == 1 and x_step == 1:
            continue
        parts.append(f'<text x="{x(level):.1f}" y="{H - 10}" text-anchor="middle" fill="#666">'
                     f'{level}</text>')
    for s in series:
        pts = " ".join(f"{x(p['level']):.1f},{y(p[key]):.1f}" for p in s["points"] if p["runs"])
        dash = "" if s["upgrades"] else ' stroke-dasharray="5,3"'
        parts.append(f'<polyline fill="none" stroke="{s["colour"]}" stroke-width="1.6" '
                     f'stroke-opacity="0.85"{dash} points="{pts}"/>')
    parts.append("</svg>")
    return "\n".join(parts)


AB_ROW = 200


def svg_ab_chart(series, panels, profiles):
    """Grouped bars for the levels the A/B test varies: a row per profile, a panel per figure, a group
    per level and a bar per table, with upgrades (full colour) and without (pale)."""
    head, top, bottom, gap = 40, 30, 28, 26
    h = head + AB_ROW * len(profiles)
    panel_w = (W - LEFT - RIGHT - gap * (len(panels) - 1)) / len(panels)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{h}" '
             f'viewBox="0 0 {W} {h}" font-family="sans-serif" font-size="11">',
             f'<rect width="{W}" height="{h}" fill="#ffffff"/>',
             f'<text x="{LEFT}" y="16" font-size="13" font-weight="bold">Levels {AB_LEVELS[0]}-'
             f'{AB_LEVELS[-1]}, the rows the A/B test {AB_TEST} varies: C_Control against C_1</text>',
             f'<text x="{LEFT}" y="32" fill="#444">Blue: C_Control, red or orange: C_1; full bars with '
             'upgrades, pale bars without.</text>']
    for row, profile in enumerate(profiles):
        shown = sorted((s for s in series if s["profile"] == profile),
                       key=lambda s: (not s["upgrades"], [g for g, _ in TABLES].index(s["table"])))
        y0 = head + row * AB_ROW
        for i, (title, key, y_max) in enumerate(panels):
            x0 = LEFT + i * (panel_w + gap)
            values = [p[key] for s in shown for p in s["points"] if p["level"] in AB_LEVELS and p["runs"]]
            ticks, step = nice_ticks(y_max if y_max is not None else max(values + [1e-9]),
                                     y_max is not None)
            top_value = ticks[-1]

            def y(v):
                return y0 + top + (AB_ROW - top - bottom) * (1 - min(v, top_value) / top_value)
            parts.append(f'<text x="{x0:.1f}" y="{y0 + 18}" font-size="12">{html.escape(title)}, '
                         f'{profile}</text>')
            for v in ticks:
                parts.append(f'<line x1="{x0:.1f}" x2="{x0 + panel_w:.1f}" y1="{y(v):.1f}" '
                             f'y2="{y(v):.1f}" stroke="#e4e4e4"/>')
                parts.append(f'<text x="{x0 - 4:.1f}" y="{y(v) + 4:.1f}" text-anchor="end" '
                             f'fill="#666">{tick_text(v, step)}</text>')
            group_w = panel_w / len(AB_LEVELS)
            bar_w = (group_w - 8) / max(1, len(shown))
            for g, level in enumerate(AB_LEVELS):
                gx = x0 + g * group_w + 4
                for b, s in enumerate(shown):
                    p = next((q for q in s["points"] if q["level"] == level), None)
                    if not p or not p["runs"]:
                        continue
                    by = y(p[key])
                    opacity = "1" if s["upgrades"] else "0.4"
                    parts.append(f'<rect x="{gx + b * bar_w:.1f}" y="{by:.1f}" width="{bar_w - 1:.1f}" '
                                 f'height="{y(0) - by:.1f}" fill="{s["colour"]}" fill-opacity="{opacity}"/>')
                parts.append(f'<text x="{gx + (group_w - 8) / 2:.1f}" y="{y0 + AB_ROW - 12}" '
                             f'text-anchor="middle" fill="#666">{level}</text>')
    parts.append("</svg>")
    return "\n".join(parts), h


CHARTS = [("Win rate (wins / tries)", "win_rate", 1.0),
          ("Tries per run", "tries_per_run", None),
          ("Most losses in a row", "max_losses_in_row", None),
          ("Members at the finish (median of wins)", "members_finish", None),
          ("Finish multiplier (median of wins)", "multiplier", TOP_MULTIPLIER),
          ("Money paid per try (mean)", "paid", None),
          ("Level time, game seconds (mean)", "seconds", None)]
AB_PANELS = [("Win rate", "win_rate", 1.0), ("Members at the finish", "members_finish", None),
             ("Level time (s)", "seconds", None)]


def summary(series, levels):
    lines = []
    for s in series:
        pts = [p for p in s["points"] if p["runs"]]
        tries = sum(p["tries"] for p in pts)
        wins = sum(p["win_rate"] * p["tries"] for p in pts)
        later = [p["multiplier"] for p in pts if p["level"] >= 20 and p["multiplier"] > 0]
        # The bot skips a level on its third loss in a row: such a level stopped a run.
        walls = [p["level"] for p in pts if p["max_losses_in_row"] >= 3]
        reached = max((p["level"] for p in pts), default=0)
        lines.append({
            "name": s["name"], "win_rate": wins / tries if tries else 0.0, "reached": reached,
            "median_multiplier_20": statistics.median(later) if later else 0.0,
            "walls": walls,
            "first_half": _rate(pts, 1, levels // 2), "second_half": _rate(pts, levels // 2 + 1, levels),
            "ab_levels": _rate(pts, AB_LEVELS[0], AB_LEVELS[-1]),
            "ab_tries": _mean(pts, "tries_per_run", AB_LEVELS),
            "ab_members": _mean(pts, "members_finish", AB_LEVELS),
        })
    return lines


def _rate(points, lo, hi):
    sel = [p for p in points if lo <= p["level"] <= hi]
    tries = sum(p["tries"] for p in sel)
    return sum(p["win_rate"] * p["tries"] for p in sel) / tries if tries else 0.0


def _mean(points, key, levels):
    sel = [p[key] for p in points if p["level"] in levels]
    return statistics.mean(sel) if sel else 0.0


def legend_svg(series, y):
    """The series' key, two to a line (one table beside the other); returns the parts and the last
    line's baseline."""
    parts = []
    for i, s in enumerate(series):
        x = 48 + (i % 2) * 330
        if i and i % 2 == 0:
            y += 16
        dash = "" if s["upgrades"] else ' stroke-dasharray="5,3"'
        parts.append(f'<line x1="{x}" x2="{x + 18}" y1="{y - 4}" y2="{y - 4}" stroke="{s["colour"]}" '
                     f'stroke-width="2.5"{dash}/>')
        parts.append(f'<text x="{x + 24}" y="{y}" font-family="sans-serif" font-size="11">'
                     f'{html.escape(s["name"])}</text>')
    return parts, y


def write_report(out_dir, series, profiles, levels, runs_per_table, stats):
    os.makedirs(out_dir, exist_ok=True)
    ab, ab_h = svg_ab_chart(series, AB_PANELS, profiles)
    charts = [ab] + [svg_chart(t, series, k, levels, m) for t, k, m in CHARTS]
    legend = " ".join(
        f'<span style="color:{s["colour"]}">{"&#9644;" if s["upgrades"] else "&#9476;"} '
        f'{html.escape(s["name"])}</span>' for s in series)
    rows = "".join(
        f"<tr><td>{html.escape(r['name'])}</td><td>{r['win_rate']:.1%}</td><td>{r['first_half']:.1%}"
        f"</td><td>{r['second_half']:.1%}</td><td>{r['ab_levels']:.1%}</td><td>{r['ab_tries']:.2f}</td>"
        f"<td>{r['ab_members']:.1f}</td><td>{r['median_multiplier_20']:.2f}</td>"
        f"<td>{r['reached']}</td><td>{', '.join(map(str, r['walls'])) or '-'}</td></tr>"
        for r in stats)
    ab_range = f"{AB_LEVELS[0]}-{AB_LEVELS[-1]}"
    page = f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>People Wheel balance report</title>
<style>body{{font-family:sans-serif;margin:24px;max-width:980px}}table{{border-collapse:collapse}}
td,th{{border:1px solid #ccc;padding:4px 8px;text-align:right}}td:first-child{{text-align:left}}
svg{{display:block;margin:12px 0}}</style></head><body>
<h1>Balance report</h1>
<p>Levels 1-{levels} of each round table, played from a fresh install by the autoplay bot with two
profiles: <b>perfect</b> steers at once and exactly along the line it plans; <b>human</b> steers as a
person does, on what it saw 0.3 s before and with an unsteady finger (peoplewheel
<code>--autoplay-profile human</code>). {runs_per_table} runs (seeds) per table, profile and upgrade
setting. Solid lines: the bot buys upgrades as it can afford them; dashed: it buys none. A level's
tries are its plays until it was won or skipped. The shaded band marks levels {ab_range}, the rows
the A/B test {AB_TEST} varies (level numbers 6-9 as stored); the bar chart compares the two tables
there.</p>
<p>{legend}</p>
<table><tr><th>run</th><th>win rate</th><th>levels 1-{levels // 2}</th><th>levels {levels // 2 + 1}-{levels}</th>
<th>levels {ab_range}</th><th>tries per run, {ab_range}</th><th>members at the finish, {ab_range}</th>
<th>median multiplier (20+)</th><th>last level</th><th>levels lost 3 times in a row (skipped)</th></tr>{rows}</table>
{''.join(charts)}
</body></html>
"""
    with open(os.path.join(out_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    legend_parts, legend_end = legend_svg(series, 16)
    heights = [ab_h] + [H] * len(CHARTS)
    combined_h = legend_end + 10 + sum(heights)
    combined = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{combined_h}">',
                f'<rect width="{W}" height="100%" fill="#ffffff"/>'] + legend_parts
    offset = legend_end + 10
    for c, ch in zip(charts, heights):
        combined.append(f'<g transform="translate(0,{offset})">{c}</g>')
        offset += ch
    combined.append("</svg>")
    svg_path = os.path.join(out_dir, "charts.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write("\n".join(combined))
    png_path = os.path.join(out_dir, "charts.png")
    if shutil.which("rsvg-convert"):
        subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=False)
    else:
        print("balance: rsvg-convert is not installed; charts.png not written", file=sys.stderr)
    with open(os.path.join(out_dir, "levels.json"), "w", encoding="utf-8") as f:
        json.dump({s["name"]: s["points"] for s in series}, f, indent=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--levels", type=int, default=100)
    ap.add_argument("--runs", type=int, default=8,
                    help="runs (seeds) per table, profile and upgrade setting")
    ap.add_argument("--first-seed", type=int, default=1,
                    help="the runs use the seeds from this one on (another set of seeds shows the noise)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--out", default="docs/balance")
    ap.add_argument("--profiles", default=",".join(PROFILES),
                    help="comma-separated bot profiles (perfect, human)")
    ap.add_argument("--no-upgrade-runs", action="store_true", help="only the runs that buy upgrades")
    args = ap.parse_args()
    if args.levels < 1 or args.runs < 1 or args.jobs < 1:
        ap.error("--levels, --runs and --jobs must be positive")
    profiles = [p for p in args.profiles.split(",") if p]
    if not profiles or any(p not in PROFILES for p in profiles):
        ap.error("--profiles takes a comma-separated list of: " + ", ".join(PROFILES))
    # Plays beyond level N are cut off; a progression that passes every level at once needs N plays.
    max_plays = args.levels * 2 + 20
    settings = [True] if args.no_upgrade_runs else [True, False]
    jobs = [(g, p, seed, up) for g, _ in TABLES for p in profiles for up in settings
            for seed in range(args.first_seed, args.first_seed + args.runs)]
    results = []
    with futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        todo = [pool.submit(run_one, args.binary, g, p, s, args.levels, up, max_plays)
                for g, p, s, up in jobs]
        for f in futures.as_completed(todo):
            results.append(f.result())
    failed = [r for r in results if r["exit"] != 0]
    for r in failed:
        print(f"balance: run {r['group']} {r['profile']} seed {r['seed']} exited {r['exit']}",
              file=sys.stderr)
    series = []
    for profile in profiles:
        for up in settings:
            for group, short in TABLES:
                runs = [r for r in results
                        if r["group"] == group and r["profile"] == profile and r["upgrades"] == up]
                series.append({"name": f"{group} {profile} {'with' if up else 'without'} upgrades",
                               "colour": COLOURS[(short, profile)], "upgrades": up, "table": group,
                               "profile": profile,
                               "points": per_level(runs, args.levels)})
    stats = summary(series, args.levels)
    write_report(args.out, series, profiles, args.levels, args.runs, stats)
    print(f"balance report: {os.path.join(args.out, 'index.html')}")
    for r in stats:
        print(f"  {r['name']:<36} win rate {r['win_rate']:6.1%} (first half {r['first_half']:6.1%}, "
              f"second half {r['second_half']:6.1%}, levels {AB_LEVELS[0]}-{AB_LEVELS[-1]} "
              f"{r['ab_levels']:6.1%}), median multiplier from level 20 "
              f"{r['median_multiplier_20']:.2f}, last level {r['reached']}, "
              f"levels lost 3 times in a row: {', '.join(map(str, r['walls'])) or 'none'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
