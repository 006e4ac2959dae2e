// What the browser tests share: the page served on 127.0.0.1, Debian's chromium (software WebGL 2)
// driven by playwright-core as a phone (390 x 844, touch, device pixel ratio 3), the page's console,
// touches through the DevTools protocol, and the page's read-only probes (window.pw).
//
// scripts/web test sets PW_WEB_DIR (the built page), PW_WEB_TOOLS (where playwright-core is
// installed) and PW_CHROMIUM (the browser).
import { createRequire } from "node:module";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";

const require = createRequire(join(process.env.PW_WEB_TOOLS || ".", "node_modules", "x.js"));
const { chromium } = require("playwright-core");

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

// A static server of the page's folder on 127.0.0.1 (a free port); resolves to its address.
export async function serve(dir = process.env.PW_WEB_DIR) {
  const root = normalize(dir);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[extname(file)] || "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Chromium headless with WebGL 2 on its software renderer; sound waits for a user's gesture as on a
// phone. Each browser gets a new profile folder (removed on close).
export async function launch(phone = PHONE) {
  const profile = mkdtempSync(join(tmpdir(), "pw-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.PW_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--ignore-gpu-blocklist",
      "--autoplay-policy=user-gesture-required",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--disable-renderer-backgrounding",
      "--disable-background-timer-throttling",
    ],
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Opens the page; the console's lines are kept in `lines`.
export async function open(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  await page.goto(url);
  return { page, lines };
}

export const state = (page) => page.evaluate(() => (window.pw ? window.pw.state() : null));
export const probe = (page, name) => page.evaluate((n) => (window.pw ? window.pw.probe(n) : null), name);

// Polls `check` (an async function) until it gives a truthy value, or fails after `ms`.
export async function until(what, check, ms = 60000, every = 200) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, every));
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

// Waits until the page has drawn `frames` frames more than now.
export async function frames(page, count, ms = 60000) {
  const start = (await state(page)).frame;
  await until(`${count} frames`, async () => (await state(page)).frame >= start + count, ms);
}

// The game is running its first scene.
export async function ready(page) {
  return until("the game's first frames", async () => {
    const s = await state(page);
    return s && s.scene === "Main" && s.frame > 5 ? s : null;
  }, 90000);
}

// Touches through the DevTools protocol, as a phone's screen reports them: points in CSS pixels.
export class Touch {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map(); // id -> {x, y}
  }
  static async of(page) {
    return new Touch(await page.context().newCDPSession(page));
  }
  async send(type) {
    const touchPoints = [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async start(id, x, y) {
    this.down.set(id, { x, y });
    await this.send("touchStart");
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.send("touchMove");
  }
  async end(id) {
    this.down.delete(id);
    if (this.down.size) await this.send("touchMove"); // the others stay where they are
    await this.cdp.send("Input.dispatchTouchEvent", {
      type: "touchEnd",
      touchPoints: [...this.down].map(([tid, p]) => ({ x: p.x, y: p.y, id: tid })),
    });
  }
  // A finger moved from where it is by (dx, dy) in `steps` steps, one every `every` ms.
  async slide(id, dx, dy, steps = 12, every = 40) {
    const from = this.down.get(id);
    for (let i = 1; i <= steps; i++) {
      await this.move(id, from.x + (dx * i) / steps, from.y + (dy * i) / steps);
      await new Promise((r) => setTimeout(r, every));
    }
  }
  async tap(x, y) {
    await this.start(0, x, y);
    await new Promise((r) => setTimeout(r, 60));
    await this.end(0);
  }
}

// Taps the middle of a UI object found by name.
export async function tapObject(page, touch, name) {
  const p = await until(`${name} on screen`, async () => {
    const o = await probe(page, name);
    return o && o.found && o.rect ? o : null;
  });
  const [x, y, w, h] = p.rect;
  await touch.tap(x + w / 2, y + h / 2);
}

// The autoplay bot's lines: one JSON object a level.
export function levelLines(lines) {
  return lines
    .filter((l) => l.startsWith("{") && l.includes('"level"'))
    .map((l) => JSON.parse(l));
}
