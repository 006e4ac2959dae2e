// The page on a phone's screen (390 x 844 at 3 pixels a point), the consent accepted, the menu up:
// the picture in docs/web-phone.png. Run by `scripts/web screenshot [FILE]`.
import { serve, launch, open, ready, frames, until, probe, Touch, tapObject } from "./support.mjs";

const file = process.argv[2] || "docs/web-phone.png";
const server = await serve();
const { context, close } = await launch();
try {
  const { page } = await open(context, server.url);
  await ready(page);
  const touch = await Touch.of(page);
  await tapObject(page, touch, "AcceptConsentButton");
  await until("the consent window to close", async () => !(await probe(page, "AcceptConsentButton")).found);
  await frames(page, 30);
  await page.screenshot({ path: file });
  console.log(`web: wrote ${file}`);
} finally {
  await close();
  server.close();
}
