#!/usr/bin/env python3
"""Balance report: plays levels 1..N of each round table headless with the autoplay bot, in parallel
processes, and writes an HTML page with SVG charts (and a PNG of the charts when a converter is
installed), plus a text summary on the terminal.

Each run is one fresh data folder with the table chosen through its A/B group and a seed; the bot
plays until it has passed level N (or used up its plays). A level's figures are taken over every run:
win rate is wins / tries, tries counts the plays of a level until it was passed (won or skipped).
"""
import argparse
import concurrent.futures as futures
import html
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

AB_TEST = "UpdateLevel6_9"
TABLES = [("C_Control", "control"), ("C_1", "c1")]
TOP_MULTIPLIER = 2.5


def run_one(binary, group, seed, levels, upgrades, max_plays):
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
               "--ads", "fill", "--data-dir", data]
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
        return {"group": group, "seed": seed, "upgrades": upgrades, "rows": rows,
                "exit": proc.returncode}
    finally:
        shutil.rmtree(data, ignore_errors=True)


def per_level(runs, levels):
    """Figures per level over the runs of one table and one upgrade setting."""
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


COLOURS = {("control", True): "#2B59C3", ("control", False): "#8FA8E0",
           ("c1", True): "#D7263D", ("c1", False): "#F08C98"}


def svg_chart(title, series, key, levels, y_max=None, fmt="{:.0f}"):
    w, h, left, right, top, bottom = 720, 220, 48, 12, 28, 28
    values = [p[key] for s in series for p in s["points"]]
    top_value = y_max if y_max is not None else max(values + [1e-9]) * 1.1
    def x(level):
        return left + (level - 1) * (w - left - right) / max(1, levels - 1)
    def y(v):
        return top + (h - top - bottom) * (1 - min(v, top_value) / top_value)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
             f'viewBox="0 0 {w} {h}" font-family="sans-serif" font-size="11">',
             f'<rect width="{w}" height="{h}" fill="#ffffff"/>',
             f'<text x="{left}" y="16" font-size="13" font-weight="bold">{html.escape(title)}</text>']
    for i in range(5):
        v = top_value * i / 4
        parts.append(f'<line x1="{left}" x2="{w - right}" y1="{y(v):.1f}" y2="{y(v):.1f}" '
                     'stroke="#e4e4e4"/>')
        parts.append(f'<text x="{left - 4}" y="{y(v) + 4:.1f}" text-anchor="end" fill="#666">'
                     f'{fmt.format(v)}</text>')
    for level in range(10, levels + 1, 10):
        parts.append(f'<text x="{x(level):.1f}" y="{h - 10}" text-anchor="middle" fill="#666">'
                     f'{level}</text>')
    for s in series:
        pts = " ".join(f"{x(p['level']):.1f},{y(p[key]):.1f}" for p in s["points"] if p["runs"])
        dash = "" if s["upgrades"] else ' stroke-dasharray="5,3"'
        parts.append(f'<polyline fill="none" stroke="{s["colour"]}" stroke-width="1.6"{dash} '
                     f'points="{pts}"/>')
    parts.append("</svg>")
    return "\n".join(parts)


CHARTS = [("Win rate (wins / tries)", "win_rate", 1.0, "{:.2f}"),
          ("Tries per run", "tries_per_run", None, "{:.1f}"),
          ("Most losses in a row", "max_losses_in_row", None, "{:.0f}"),
          ("Members at the finish (median of wins)", "members_finish", None, "{:.0f}"),
          ("Finish multiplier (median of wins)", "multiplier", TOP_MULTIPLIER, "{:.1f}"),
          ("Money paid per try (mean)", "paid", None, "{:.0f}"),
          ("Level time, game seconds (mean)", "seconds", None, "{:.0f}")]


def summary(series, levels):
    lines = []
    for s in series:
        pts = [p for p in s["points"] if p["runs"]]
        tries = sum(p["tries"] for p in pts)
        wins = sum(p["win_rate"] * p["tries"] for p in pts)
        later = [p["multiplier"] for p in pts if p["level"] >= 20 and p["multiplier"] > 0]
        walls = [p["level"] for p in pts if p["max_losses_in_row"] > 3]
        reached = max((p["level"] for p in pts), default=0)
        lines.append({
            "name": s["name"], "win_rate": wins / tries if tries else 0.0, "reached": reached,
            "median_multiplier_20": statistics.median(later) if later else 0.0,
            "walls": walls,
            "first_half": _rate(pts, 1, levels // 2), "second_half": _rate(pts, levels // 2 + 1, levels),
        })
    return lines


def _rate(points, lo, hi):
    sel = [p for p in points if lo <= p["level"] <= hi]
    tries = sum(p["tries"] for p in sel)
    return sum(p["win_rate"] * p["tries"] for p in sel) / tries if tries else 0.0


def write_report(out_dir, series, levels, runs_per_table, stats):
    os.makedirs(out_dir, exist_ok=True)
    charts = [svg_chart(t, series, k, levels, m, f) for t, k, m, f in CHARTS]
    legend = " ".join(f'<span style="color:{s["colour"]}">&#9644; {html.escape(s["name"])}</span>'
                      for s in series)
    rows = "".join(
        f"<tr><td>{html.escape(r['name'])}</td><td>{r['win_rate']:.1%}</td><td>{r['first_half']:.1%}"
        f"</td><td>{r['second_half']:.1%}</td><td>{r['median_multiplier_20']:.2f}</td>"
        f"<td>{r['reached']}</td><td>{', '.join(map(str, r['walls'])) or '-'}</td></tr>"
        for r in stats)
    page = f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>People Wheel balance report</title>
<style>body{{font-family:sans-serif;margin:24px;max-width:760px}}table{{border-collapse:collapse}}
td,th{{border:1px solid #ccc;padding:4px 8px;text-align:right}}td:first-child{{text-align:left}}
svg{{display:block;margin:12px 0}}</style></head><body>
<h1>Balance report</h1>
<p>Levels 1-{levels} of each round table, played by the autoplay bot from a fresh install,
{runs_per_table} runs (seeds) per table and upgrade setting. Solid lines: the bot buys upgrades as it
can afford them; dashed: it buys none. A level's tries are its plays until it was won or skipped.</p>
<p>{legend}</p>
<table><tr><th>run</th><th>win rate</th><th>levels 1-{levels // 2}</th><th>levels {levels // 2 + 1}-{levels}</th>
<th>median multiplier (20+)</th><th>last level</th><th>levels lost &gt;3 in a row</th></tr>{rows}</table>
{''.join(charts)}
</body></html>
"""
    with open(os.path.join(out_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    combined_h = 220 * len(charts)
    combined = [f'<svg xmlns="http://www.w3.org/2000/svg" width="720" height="{combined_h + 24}">',
                '<rect width="720" height="100%" fill="#ffffff"/>',
                f'<text x="48" y="16" font-family="sans-serif" font-size="12">'
                + " ".join(f'<tspan fill="{s["colour"]}">&#9644; {html.escape(s["name"])} </tspan>'
                           for s in series) + "</text>"]
    for i, c in enumerate(charts):
        combined.append(f'<g transform="translate(0,{24 + 220 * i})">{c}</g>')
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
    ap.add_argument("--runs", type=int, default=3, help="runs (seeds) per table and upgrade setting")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--out", default="docs/balance")
    ap.add_argument("--no-upgrade-runs", action="store_true", help="only the runs that buy upgrades")
    args = ap.parse_args()
    if args.levels < 1 or args.runs < 1 or args.jobs < 1:
        ap.error("--levels, --runs and --jobs must be positive")
    # Plays beyond level N are cut off; a progression that passes every level at once needs N plays.
    max_plays = args.levels * 2 + 20
    settings = [True] if args.no_upgrade_runs else [True, False]
    jobs = [(g, seed, up) for g, _ in TABLES for up in settings for seed in range(1, args.runs + 1)]
    results = []
    with futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        todo = [pool.submit(run_one, args.binary, g, s, args.levels, up, max_plays) for g, s, up in jobs]
        for f in futures.as_completed(todo):
            results.append(f.result())
    failed = [r for r in results if r["exit"] != 0]
    for r in failed:
        print(f"balance: run {r['group']} seed {r['seed']} exited {r['exit']}", file=sys.stderr)
    series = []
    for group, short in TABLES:
        for up in settings:
            runs = [r for r in results if r["group"] == group and r["upgrades"] == up]
            series.append({"name": f"{group} {'with' if up else 'without'} upgrades",
                           "colour": COLOURS[(short, up)], "upgrades": up,
                           "points": per_level(runs, args.levels)})
    stats = summary(series, args.levels)
    write_report(args.out, series, args.levels, args.runs, stats)
    print(f"balance report: {os.path.join(args.out, 'index.html')}")
    for r in stats:
        print(f"  {r['name']:<28} win rate {r['win_rate']:6.1%} (first half {r['first_half']:6.1%}, "
              f"second half {r['second_half']:6.1%}), median multiplier from level 20 "
              f"{r['median_multiplier_20']:.2f}, last level {r['reached']}, "
              f"levels lost more than 3 times in a row: {', '.join(map(str, r['walls'])) or 'none'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
