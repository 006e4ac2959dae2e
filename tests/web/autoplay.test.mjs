// ?autoplay=2 in the page plays two levels to their results and prints the bot's JSON lines; they
// agree with the desktop program's lines for the same seed (both play on the virtual clock, on a
// 720 x 1280 view). The progress and the analytics record are then kept across a reload, and a visit
// after the site's storage was cleared starts fresh.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve, launch, open, state, probe, until, ready, levelLines } from "./support.mjs";

const SEED = 7;
const LEVELS = 2;
// The desktop's headless view: the bot's drags are in points of the view. The canvas has a quarter of
// its pixels a side: what the game does depends on the view alone, and the software rasteriser then
// draws the two levels in a fraction of the time.
const VIEW = { width: 720, height: 1280, deviceScaleFactor: 0.25 };

let server;
before(async () => {
  server = await serve();
});
after(() => server.close());

function desktopLines() {
  const dir = mkdtempSync(join(tmpdir(), "pw-desktop-"));
  try {
    const out = execFileSync(
      process.env.PW_DESKTOP_BIN,
      ["--headless", "--autoplay", "--levels", String(LEVELS), "--seed", String(SEED), "--data-dir", dir],
      { encoding: "utf8", timeout: 300000 }
    );
    return levelLines(out.split("\n"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const levelLabel = (page) =>
  until("the level label", async () => {
    const o = await probe(page, "LevelLabel");
    return o && o.found ? o.text : null;
  });

// The page has written everything it flushed to the site's storage.
const stored = (page) =>
  until("the storage to be written", async () => {
    const s = await state(page);
    return !s.storage.busy && s.storage.done >= s.storage.flushes && s.storage.done > 0 ? s : null;
  }, 30000);

test(`?autoplay=${LEVELS}&seed=${SEED} plays the desktop's game; progress outlives a reload, not a clearing`, async (t) => {
  const { context, close } = await launch(VIEW);
  try {
    const { page, lines } = await open(context, `${server.url}?autoplay=${LEVELS}&seed=${SEED}`);
    await ready(page);
    // The frame rate while the first level plays, sampled from the page's last frames.
    const fps = [];
    await until(
      `${LEVELS} levels played`,
      async () => {
        const s = await state(page);
        if (levelLines(lines).length === 0 && s.frame > 120) fps.push(s.fps);
        return s.autoplayOver;
      },
      20 * 60000,
      1000
    );
    const web = levelLines(lines);
    assert.equal(web.length, LEVELS, lines.join("\n"));
    assert.ok(!lines.some((l) => l.startsWith("pageerror")), lines.join("\n"));
    // The game's haptic pulses ("vibro" is on by default) reach the browser's vibration call.
    assert.ok((await state(page)).vibrations > 0);
    const mean = fps.reduce((a, b) => a + b, 0) / Math.max(1, fps.length);
    const canvas = `${VIEW.width * VIEW.deviceScaleFactor}x${VIEW.height * VIEW.deviceScaleFactor}`;
    t.diagnostic(`page: ${mean.toFixed(1)} frames a second during level 1 (a ${canvas} canvas)`);

    // The same game: every field of every line agrees, but the wall clock's.
    const desktop = desktopLines();
    const game = ({ wall_seconds, ...rest }) => rest;
    assert.deepEqual(web.map(game), desktop.map(game));

    // The bot's last result screen loads the game scene: that level is the one reached.
    await until("the game scene", async () => (await state(page)).scene === "Main");
    const reached = await levelLabel(page);
    const won = web.filter((l) => l.result === "win" || l.reward === "skip").length;
    assert.equal(reached, `关卡 ${1 + won}`);
    await stored(page);
    const analytics = (await page.evaluate(() => window.pw.dataFiles()))["analytics.jsonl"];
    assert.ok(analytics > 0, "the analytics record is in the data folder");

    // A reload (no bot): the level and the analytics record were kept in the site's storage.
    await page.goto(server.url);
    await ready(page);
    assert.equal(await levelLabel(page), reached);
    assert.ok((await page.evaluate(() => window.pw.dataFiles()))["analytics.jsonl"] >= analytics);

    // Away from the page the site's storage is cleared: the next visit starts fresh and asks for
    // consent again (once the ad service has reported where the player is).
    await stored(page);
    await page.goto("about:blank");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Storage.clearDataForOrigin", { origin: server.url.replace(/\/$/, ""), storageTypes: "all" });
    await page.goto(server.url);
    await ready(page);
    assert.equal(await levelLabel(page), "关卡 1");
    await until("the consent window of a first launch", async () => (await probe(page, "AcceptConsentButton")).found);
  } finally {
    await close();
  }
});
