// The page's figures on this machine (`scripts/web measure`): the time from opening the page to the
// first frame of the game (the menu), over several loads, and the frame rate while the bot plays
// level 1, on a phone's screen (390 x 844 at 3 pixels a point) and on the desktop's 720 x 1280 view.
import { serve, launch, open, state, until, ready, levelLines, PHONE } from "./support.mjs";

const loads = Number(process.env.PW_MEASURE_LOADS || 5);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const server = await serve();
try {
  const first = [];
  for (let i = 0; i < loads; i++) {
    const { context, close } = await launch();
    try {
      const { page } = await open(context, server.url);
      const s = await until("the first frame", async () => {
        const t = await state(page);
        return t && t.firstFrameMs > 0 ? t : null;
      }, 90000, 50);
      first.push(s.firstFrameMs);
    } finally {
      await close();
    }
  }
  console.log(`first frame of the menu: median ${median(first).toFixed(0)} ms (${first.map((v) => v.toFixed(0)).join(", ")})`);

  for (const screen of [PHONE, { width: 720, height: 1280, deviceScaleFactor: 1 }]) {
    const { context, close } = await launch(screen);
    try {
      const { page, lines } = await open(context, server.url + "?autoplay=1&seed=7");
      await ready(page);
      const start = await until("the run", async () => {
        const t = await state(page);
        return t.frame > 180 ? t : null;
      }, 600000, 250);
      const t0 = Date.now();
      const fps = [], work = [];
      await until("level 1's end", async () => {
        const t = await state(page);
        fps.push(t.fps);
        work.push(t.frameMsP50);
        return levelLines(lines).length > 0;
      }, 20 * 60000, 1000);
      const end = await state(page);
      const mean = ((end.frame - start.frame) * 1000) / (Date.now() - t0);
      console.log(
        `level 1 at ${screen.width}x${screen.height}, ${screen.deviceScaleFactor}x: ${mean.toFixed(1)} frames a second ` +
          `(median of the 5 s windows ${median(fps).toFixed(1)}), a frame's work p50 ${median(work).toFixed(1)} ms`
      );
    } finally {
      await close();
    }
  }
} finally {
  server.close();
}
