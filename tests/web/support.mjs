// What the page's tests share: the page served from 127.0.0.1 as
// scripts/web --serve serves it, Debian's Chromium driven headless, and the
// canvas read back at game coordinates in the sixteen colours.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import * as nodeTest from 'node:test';

import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.KELVORA_PAGE_DIR ?? path.join(root, 'out/web');
export const headlessDigest = process.env.KELVORA_HEADLESS_DIGEST ??
  path.join(root, 'build-digest/tests/kelvora_headless_digest');
export const testData = path.join(root, 'tests/data');

// The sixteen colours' RGB, by index.
export const egaRgb = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

export const Colour = {
  black: 0, blue: 1, green: 2, cyan: 3, red: 4, magenta: 5, brown: 6, lightGrey: 7,
  darkGrey: 8, lightBlue: 9, lightGreen: 10, lightCyan: 11, lightRed: 12, lightMagenta: 13, yellow: 14, white: 15,
};

// How long a suite, a test and a hook may take before it fails with its
// name: far beyond what a loaded two-core machine needs (a suite's first
// hook starts a server and a browser, each bounded well within it), far
// short of CI's guard. node:test on Node 18 has no limit of its own.
const limits = { suite: 15 * 60_000, test: 4 * 60_000, hook: 5 * 60_000 };
export const describe = (name, fn) => nodeTest.describe(name, { timeout: limits.suite }, fn);
export const test = (name, fn) => nodeTest.test(name, { timeout: limits.test }, fn);
const before = (fn) => nodeTest.before(fn, { timeout: limits.hook });
const after = (fn) => nodeTest.after(fn, { timeout: limits.hook });

// The page served on a port of the server's choosing (or `port`): by the
// server scripts/web --serve runs (from `dir`, the built page unless told),
// or (asReadme) by scripts/web --serve itself, which builds the page first
// and says where it serves it. Either listens before it says where, so the
// address it gives takes connections; close() resolves once the server has
// gone, at once if it had gone already.
export async function servePage({ asReadme = false, dir = pageDir, port = 0 } = {}) {
  const server = asReadme
    ? spawn(path.join(root, 'scripts/web'), ['--serve', '--port', String(port)],
      { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, PYTHONUNBUFFERED: '1' } })
    : spawn(path.join(root, 'scripts/page-server'), [String(port), dir], { stdio: ['ignore', 'pipe', 'ignore'] });
  const gone = new Promise((resolve) => {
    server.on('exit', resolve);
    server.on('error', resolve);  // it could not be started
  });
  // The server's output is read to its end: a pipe closed under it would
  // end it with a broken pipe as it finishes its line.
  const served = /scripts\/web: serving on (http:\/\/127\.0\.0\.1:\d+\/)\n/;
  let seen = '';
  const url = await new Promise((resolve, reject) => {
    // scripts/web builds first, a build with nothing left to do.
    const late = setTimeout(() => reject(new Error(`the page's server said nothing in 2 minutes: ${seen}`)), 120_000);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = served.exec(seen);
      if (!found) return;
      clearTimeout(late);
      resolve(found[1]);
    });
    gone.then(() => {
      clearTimeout(late);
      reject(new Error(`the page's server did not start: ${seen}`));
    });
  }).catch(async (e) => {
    server.kill('SIGKILL');
    await gone;
    throw e;
  });
  return {
    url,
    close: () => {
      server.kill();
      return gone;
    },
  };
}

// Debian's Chromium, or the one $CHROMIUM names.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const file = path.join(dir, 'chromium');
    if (existsSync(file)) return file;
  }
  throw new Error('no chromium on PATH: scripts/install-deps --web-tests installs it, or set CHROMIUM');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    timeout: 120_000,  // within a suite's first hook's time
    args: [
      // The machine reaches nothing outside: Chromium's own calls home stay off.
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      // Chromium's sandbox refuses to run as root; anyone else keeps it.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
  });
}

// A tab on the page; its errors fail the test that reads them.
// `init` runs in the page before any of its scripts; `options` are
// Playwright's for the page (viewport, deviceScaleFactor, acceptDownloads).
export async function openPage(browser, url, init, options = {}) {
  const page = await browser.newPage({ viewport: { width: 960, height: 760 }, ...options });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return page;
}

// The screen's pixels as colour indices, pixel[y * 640 + x]: the page keeps
// the screen at 1:1 on a canvas of its own, whatever size it is shown at.
export async function readScreen(page) {
  const hex = await page.evaluate(() => {
    const ega = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
      0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
    const data = KelvoraPage.picture.screen.getContext('2d').getImageData(0, 0, 640, 350).data;
    let out = '';
    for (let i = 0; i < data.length; i += 4) {
      const index = ega.indexOf(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      out += index < 0 ? 'x' : index.toString(16);
    }
    return out;
  });
  return {
    at: (x, y) => parseInt(hex[y * 640 + x], 16),
    count(x0, x1, y0, y1, colour) {
      let n = 0;
      for (let y = y0; y <= y1; ++y) for (let x = x0; x <= x1; ++x) n += this.at(x, y) === colour;
      return n;
    },
    foreign: hex.includes('x'),  // a colour outside the sixteen
  };
}

// Waits until the canvas shows what `test` looks for (a pixel test run in
// the page, (x, y) => colour index available as `pixel`).
export async function waitForScreen(page, test, arg) {
  await page.waitForFunction(([source, arg]) => {
    const ega = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
      0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
    if (document.getElementById('screen').hidden) return false;
    const context = KelvoraPage.picture.screen.getContext('2d');
    const pixel = (x, y) => {
      const d = context.getImageData(x, y, 1, 1).data;
      return ega.indexOf(d[0] << 16 | d[1] << 8 | d[2]);
    };
    return new Function('pixel', 'arg', `return (${source})(pixel, arg);`)(pixel, arg);
  }, [test.toString(), arg], { polling: 20, timeout: 30000 });
}

// The game's state as its trace line gives it, from the module's test switch.
export async function gameState(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._kelvora_state())));
}

export async function waitForState(page, test, arg, timeout = 30000) {
  await page.waitForFunction(([source, arg]) => {
    if (!window.Module?.calledRun) return false;
    const state = JSON.parse(Module.UTF8ToString(Module._kelvora_state()));
    return new Function('state', 'arg', `return (${source})(state, arg);`)(state, arg);
  }, [test.toString(), arg], { polling: 10, timeout });
}

// The end of a run, as the page tells it.
export async function waitForEnd(page, timeout = 60000) {
  await page.waitForFunction(() => window.Module?.page?.result, null, { timeout });
  return page.evaluate(() => ({
    result: Module.page.result,
    digest: Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._kelvora_digest())) : null,
  }));
}

// A PNG as Chromium and the page write them (8 bits a channel, grey, RGB or
// RGBA, not interlaced): {width, height, rgb(x, y) => [r, g, b]}.
export function decodePng(bytes) {
  const buffer = Buffer.from(bytes);
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('a PNG of a kind the tests do not read');
      channels = { 0: 1, 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  return {
    width,
    height,
    rgb(x, y) {
      const at = y * stride + x * channels;
      return channels === 1 ? [pixels[at], pixels[at], pixels[at]] : [pixels[at], pixels[at + 1], pixels[at + 2]];
    },
  };
}

// From the title and the instructions to the building, a key at a time.
export async function reachBuilding(page) {
  await waitForState(page, (s) => s.read >= 1);
  await page.keyboard.press('Space');
  await waitForState(page, (s) => s.read >= 2);
  await page.keyboard.press('Space');
  await waitForState(page, (s) => s.game === 1 && s.tick >= 1);
}

// The tab hidden or shown, as the browser tells the page.
export async function hideTab(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// A suite's page server and browser, there from before its first test to
// after its last: suite.server, suite.browser; `serve` is servePage's, and
// `ready` (given the suite) runs once both are there. What started is closed
// again at once when a later part fails: node:test on Node 18 runs no after
// hook then, and an open server or browser would keep the tests' process
// from ever ending.
export function servedSuite(serve = {}, ready = async () => {}) {
  const suite = {};
  before(async () => {
    try {
      suite.server = await servePage(serve);
      suite.browser = await launchBrowser();
      await ready(suite);
    } catch (e) {
      await closeAll(suite.browser, suite.server);
      throw e;
    }
  });
  after(() => closeAll(suite.browser, suite.server));
  return suite;
}

// A browser and a server closed together: the one that fails to close does
// not keep the other open.
async function closeAll(...things) {
  const closed = await Promise.allSettled(things.map((t) => t?.close()));
  for (const c of closed) if (c.status === 'rejected') throw c.reason;
}

// A screen that drops the keys typed before it waits takes a key at a time
// until the state shows it has gone on: the key again each time the page
// waits for news with the state not come (the key was dropped), at most
// `presses` times. `press` is a key's name, or a function that presses.
export async function pressUntil(page, press, test, arg, presses = 20) {
  for (let i = 0; i < presses; ++i) {
    if (typeof press === 'string') await page.keyboard.press(press);
    else await press();
    const came = await page.waitForFunction(([source, arg]) => {
      if (!window.Module?.calledRun) return false;
      const state = JSON.parse(Module.UTF8ToString(Module._kelvora_state()));
      if (new Function('state', 'arg', `return (${source})(state, arg);`)(state, arg)) return 'came';
      return Module.page.idle && 'waits';
    }, [test.toString(), arg], { polling: 10, timeout: 30000 }).then((handle) => handle.jsonValue());
    if (came === 'came') return;
  }
  const state = JSON.stringify(await gameState(page));
  throw new Error(`${presses} presses of ${typeof press === 'string' ? press : press.name}, and the page waits with ${test} still false: ${state}`);
}
