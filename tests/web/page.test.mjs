// The page on a phone: it loads and draws the menu, takes touches, and survives being hidden.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { PHONE, serve, launch, open, state, probe, until, frames, ready, Touch, tapObject } from "./support.mjs";

let server;
before(async () => {
  server = await serve();
});
after(() => server.close());

// Counts the pixels of a PNG's rectangle that are near white and near dark (the label is white text
// with a dark outline) and the distinct colours there.
async function labelPixels(page, rect) {
  const png = await page.screenshot({ clip: { x: rect[0], y: rect[1], width: rect[2], height: rect[3] } });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    let light = 0, dark = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      const [r, gr, b] = [d[i], d[i + 1], d[i + 2]];
      if (r > 230 && gr > 230 && b > 230) light++;
      if (r < 110 && gr < 110 && b < 110) dark++;
      colours.add((r >> 4) * 256 + (gr >> 4) * 16 + (b >> 4));
    }
    return { light, dark, colours: colours.size, pixels: d.length / 4, width: img.width };
  }, png.toString("base64"));
}

test("the menu shows on a phone: a 9:16 view at the device's pixel ratio, the level label drawn", async () => {
  const { context, close } = await launch();
  try {
    const { page, lines } = await open(context, server.url);
    const s = await ready(page);
    // The canvas is the whole screen at the device's pixels; the game's view is 9:16 inside it.
    const canvas = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(canvas, [PHONE.width * PHONE.deviceScaleFactor, PHONE.height * PHONE.deviceScaleFactor]);
    const [vx, vy, vw, vh] = s.view;
    assert.equal(vw, PHONE.width);
    assert.ok(Math.abs(vh - (PHONE.width * 16) / 9) <= 1, `view ${s.view}`);
    assert.equal(vy, Math.floor((PHONE.height - vh) / 2));
    assert.equal(vx, 0);

    const label = await until("the level label", async () => {
      const o = await probe(page, "LevelLabel");
      return o && o.found ? o : null;
    });
    assert.equal(label.text, "关卡 1");
    await frames(page, 10);
    const px = await labelPixels(page, label.rect);
    assert.equal(px.width, Math.round(label.rect[2] * PHONE.deviceScaleFactor), "screenshot at the device's pixels");
    // White glyphs with their dark outline, over the scene: a real picture, not a blank canvas.
    assert.ok(px.light > px.pixels * 0.03, `light ${px.light} of ${px.pixels}`);
    assert.ok(px.dark > px.pixels * 0.01, `dark ${px.dark} of ${px.pixels}`);
    assert.ok(px.colours > 20, `colours ${px.colours}`);
    assert.ok(!lines.some((l) => l.startsWith("pageerror")), lines.join("\n"));

    // The consent window's privacy link opens the game's own policy page in a new tab.
    const touch = await Touch.of(page);
    const [tab] = await Promise.all([context.waitForEvent("page"), tapObject(page, touch, "PrivacyPolicyLink")]);
    const response = await tab.waitForLoadState().then(() => tab.evaluate(() => document.body.innerText.length));
    assert.match(tab.url(), /\/assets\/docs\/privacy\.html$/);
    assert.ok(response > 100, "the policy page has its text");
    await tab.close();

    // On a screen of another shape the view keeps 9:16, centred between borders.
    await page.setViewportSize({ width: 844, height: 390 });
    const wide = await until("the view for a wide screen", async () => {
      const t = await state(page);
      return t.view[3] === 390 ? t : null;
    });
    assert.equal(wide.view[2], Math.round((390 * 9) / 16));
    assert.equal(wide.view[0], Math.floor((844 - wide.view[2]) / 2));
  } finally {
    await close();
  }
});

test("one finger steers the wheel, a second changes nothing; sound starts with the first touch", async () => {
  // The phone's view at one device pixel a point: touches are in points, so the test is the same, and
  // the software renderer keeps up. At three pixels a point a loaded two-core machine drew 2 or 3
  // frames a second, and the run reached the finish, where nothing steers, before the last drag.
  const { context, close } = await launch({ ...PHONE, deviceScaleFactor: 1 });
  try {
    const { page } = await open(context, server.url);
    const s = await ready(page);
    assert.notEqual((await state(page)).audioState, "running", "no sound before a touch");
    const touch = await Touch.of(page);
    // The first launch asks for consent: the player accepts with a tap.
    await tapObject(page, touch, "AcceptConsentButton");
    await until("the consent window to close", async () => !(await probe(page, "AcceptConsentButton")).found);
    await until("sound to start after the touch", async () => (await state(page)).audioState === "running", 20000);

    const [vx, vy, vw, vh] = s.view;
    const start = await probe(page, "Wheel");
    // A finger on the play area starts the run, then drags a little to the right. The wheel keeps the
    // drag's last step until the next one, so holding the finger still takes it on to the right edge.
    const fx = vx + vw * 0.5, fy = vy + vh * 0.7;
    await touch.start(1, fx, fy);
    await touch.slide(1, 6, 0, 3, 60);
    const steered = await until("the wheel at the right edge", async () => {
      const w = await probe(page, "Wheel");
      return w.x > 3.95 && w.z > start.z + 1 ? w : null;
    }, 20000, 50);
    assert.equal((await probe(page, "LevelLabel")).found, false, "the menu hides once the run starts");

    // The first finger holds still: a second finger's drag to the left does not move the wheel.
    // Few events from here on: each waits for a frame, and the finish, where nothing steers, is a few
    // seconds of running away.
    await touch.start(2, fx - 40, fy - 60);
    await touch.slide(2, -60, 0, 2, 40);
    await frames(page, 2);
    const after = await probe(page, "Wheel");
    assert.ok(after.x > 3.95, `the second finger moved the wheel from ${steered.x} to ${after.x}`);
    await touch.end(2);

    // The first finger still steers: back to the left (far enough to undo whatever the drag's kept
    // step has carried the wheel's aim past the edge, however slowly the frames came).
    await touch.slide(1, -60, 0, 2, 40);
    await until("the wheel to move left", async () => (await probe(page, "Wheel")).x < after.x - 0.3, 20000, 50);
    await touch.end(1);
    assert.ok(steered.x > start.x);
  } finally {
    await close();
  }
});

test("the page pauses when hidden and keeps running when shown; a mouse click resumes the game", async () => {
  const { context, close } = await launch();
  try {
    const { page } = await open(context, server.url);
    await ready(page);
    await frames(page, 30); // the pause screen ignores the first second of a scene
    await frames(page, 40);
    const before = await state(page);
    // Hidden and shown as a phone does when the player switches apps.
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
    await setHidden(true);
    const hidden = await state(page);
    assert.equal(hidden.paused, true);
    assert.equal(hidden.pauses, before.pauses + 1);
    assert.ok(hidden.flushes > before.flushes, "hiding saves to the site's storage");
    await setHidden(false);
    assert.equal((await state(page)).paused, false);
    await frames(page, 30);
    const later = await state(page);
    assert.ok(later.frame > hidden.frame + 30);
    // The game's own pause screen is up (the desktop's pause path); its time stands still until the
    // player taps, here with a mouse: the mouse takes the touch's path.
    assert.equal(later.timeScale, 0);
    assert.equal((await probe(page, "PausePanel")).found, true);
    const [vx, vy, vw, vh] = later.view;
    await page.mouse.click(vx + vw / 2, vy + vh / 2);
    await until("the game to resume", async () => (await state(page)).timeScale === 1, 20000);
    assert.equal((await probe(page, "PausePanel")).found, false);
  } finally {
    await close();
  }
});
