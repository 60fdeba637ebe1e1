// The page's figures: the sizes of what it loads, raw and gzipped, the time
// from the page's load to the title's first frame, and the processor time of
// Chromium's renderer (and its GPU process) while the game plays and while a
// prompt waits. Headless, on this machine; a figure, not a test.
//   scripts/web && node bench/web/figures.mjs      (tests/web's npm ci first)
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import {
  launchBrowser, openPage, pageDir, pressUntil, servePage, waitForScreen, waitForState,
} from '../../tests/web/support.mjs';

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
let total = 0;
for (const file of readdirSync(pageDir).sort()) {
  const data = readFileSync(path.join(pageDir, file));
  const gzipped = gzipSync(data, { level: 9 }).length;
  total += gzipped;
  console.log(`${file.padEnd(13)} ${kb(data.length).padStart(9)} raw ${kb(gzipped).padStart(9)} gzipped`);
}
console.log(`${'all'.padEnd(13)} ${''.padStart(13)} ${kb(total).padStart(9)} gzipped`);

const server = await servePage();
const browser = await launchBrowser();
const cdp = await browser.newBrowserCDPSession();

// Processor seconds of each kind of process, from Chromium itself.
async function cpuSeconds() {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const byType = {};
  for (const p of processInfo) byType[p.type] = (byType[p.type] ?? 0) + p.cpuTime;
  return byType;
}
async function cpuShare(what, seconds) {
  const before = await cpuSeconds();
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await cpuSeconds();
  const wall = (performance.now() - start) / 1000;
  const share = (type) => `${((100 * ((after[type] ?? 0) - (before[type] ?? 0))) / wall).toFixed(2)}%`;
  const both = ((100 * ['renderer', 'GPU'].reduce((sum, type) => sum + (after[type] ?? 0) - (before[type] ?? 0), 0)) / wall).toFixed(2);
  console.log(`${what}: renderer ${share('renderer')} of a core, GPU process ${share('GPU')}, together ${both}%`);
}

const firstFrames = [];
for (let i = 0; i < 5; ++i) {
  const page = await openPage(browser, server.url);
  await waitForScreen(page, (pixel) => {
    for (let x = 200; x < 440; x += 2) if (pixel(x, 175) !== 0) return true;
    return false;
  });
  firstFrames.push(await page.evaluate(() => performance.now()));
  await page.close();
}
firstFrames.sort((a, b) => a - b);
console.log(`page load to the title's first frame: ${firstFrames.map((t) => t.toFixed(0)).join(', ')} ms ` +
  `(median ${firstFrames[2].toFixed(0)})`);

const page = await openPage(browser, server.url);
await page.waitForTimeout(300);
await page.keyboard.press('Space');
await waitForState(page, (s) => s.read >= 2);
await page.keyboard.press('Space');
await waitForState(page, (s) => s.game === 1 && s.tick >= 1);
await cpuShare('while the game plays (cars, guard; the player stands)', 10);
await page.keyboard.press('ArrowLeft');
await cpuShare('while the player walks', 3);
await page.keyboard.press('Escape');
await waitForScreen(page, (pixel) => pixel(240, 140) === 4);
await cpuShare('while the lose prompt waits', 10);

// On a phone's screen at ratio 3 (390 x 844, its touch controls): the title
// as it waits, and play, each the renderer and its GPU process together.
const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
  isMobile: true });
const onPhone = await openPage(phone, server.url);
await onPhone.waitForFunction(() => document.body.dataset.screen === 'title');
await cpuShare('on a phone at ratio 3, the title', 20);
const tap = async () => {
  const box = await onPhone.locator('#screen').boundingBox();
  await onPhone.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
};
await pressUntil(onPhone, tap, (s) => s.game === 1 && s.tick >= 1);
await cpuShare('on a phone at ratio 3, play (the player stands)', 20);
await phone.close();

await browser.close();
server.close();
