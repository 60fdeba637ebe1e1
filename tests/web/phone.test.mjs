// The page on a phone, at four profiles (390 x 844 at device pixel ratio 3
// and 412 x 915 at 2.625, each held upright and on its side): a tap the
// moment the title waits is taken; every control is a thumb's target (44 x
// 44 CSS pixels at least) with room between; full screen holds the picture
// with the touch controls, and ◀ walks the player there; it asks to keep the
// orientation and the screen awake (the browser's calls stubbed, as headless
// Chromium has neither) and lets go of both at a pause and when full
// screen is left; the Pause button
// stands the game still under the PAUSED mark until the next press; a press
// vibrates unless the page's remembered box says not; nothing on the page
// moves as it loads.
import assert from 'node:assert/strict';

import { describe, gameState, servedSuite, test, waitForState } from './support.mjs';

export const phones = [
  { name: '390 x 844 at 3, upright', width: 390, height: 844, ratio: 3 },
  { name: '390 x 844 at 3, on its side', width: 844, height: 390, ratio: 3 },
  { name: '412 x 915 at 2.625, upright', width: 412, height: 915, ratio: 2.625 },
  { name: '412 x 915 at 2.625, on its side', width: 915, height: 412, ratio: 2.625 },
];

// The browser's orientation lock and wake lock, as a phone's browser gives
// them, each call written down in `holds`.
function stubbedLocks() {
  window.holds = [];
  navigator.vibrate = (ms) => {
    holds.push(`vibrate ${ms}`);
    return true;
  };
  // What moved on the page as it loaded.
  window.shifted = 0;
  new PerformanceObserver((list) => {
    for (const shift of list.getEntries()) if (!shift.hadRecentInput) shifted += shift.value;
  }).observe({ type: 'layout-shift', buffered: true });
  ScreenOrientation.prototype.lock = function lock(type) {
    holds.push(`lock ${type}`);
    return Promise.resolve();
  };
  ScreenOrientation.prototype.unlock = function unlock() {
    holds.push('unlock');
  };
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: {
      request: async (type) => {
        holds.push(`wake ${type}`);
        const sentinel = new EventTarget();
        sentinel.release = async () => {
          holds.push('release');
          sentinel.dispatchEvent(new Event('release'));
        };
        return sentinel;
      },
    },
  });
}

async function tapOn(page, selector) {
  const button = page.locator(selector);
  await button.waitFor({ state: 'visible', timeout: 10000 });
  const box = await button.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The boxes of the controls shown now: each one's name, and its problems.
const targets = (page) => page.evaluate(() => {
  const shown = [...document.querySelectorAll('.touch-button, #bar button, #bar select, #bar input, #bar label')]
    .filter((e) => {
      const r = e.getBoundingClientRect();
      return r.width > 0 && getComputedStyle(e).visibility !== 'hidden';
    });
  const name = (e) => e.className || e.id || e.textContent.trim() || e.tagName;
  const problems = [];
  const boxes = shown.map((e) => ({ e, r: e.getBoundingClientRect() }));
  for (const { e, r } of boxes) {
    if (r.width < 44 - 0.01 || r.height < 44 - 0.01) problems.push(`${name(e)} is ${r.width} x ${r.height}`);
    if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) {
      // The bar on a phone's side slides along: its controls may lie past its end.
      if (!(e.closest('#bar') && r.top >= 0 && r.bottom <= innerHeight + 0.5)) problems.push(`${name(e)} is off the screen`);
    }
  }
  // Room between any two that are not one inside the other (a box in its label).
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const [a, b] = [boxes[i], boxes[j]];
      if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
      const apart = Math.max(b.r.left - a.r.right, a.r.left - b.r.right, b.r.top - a.r.bottom, a.r.top - b.r.bottom);
      if (apart < 6) problems.push(`${name(a.e)} and ${name(b.e)} are ${apart.toFixed(1)} px apart`);
    }
  }
  return { count: boxes.length, problems };
});

// The controls of each moment, as the game asks for them.
async function targetsAsAsked(page, asked) {
  return page.evaluate((asked) => {
    const before = document.body.dataset.asked;
    document.body.dataset.asked = asked;
    return before;
  }, asked).then(async (before) => {
    const found = await targets(page);
    await page.evaluate((before) => {
      document.body.dataset.asked = before;
    }, before);
    return found;
  });
}

describe('the page on a phone', () => {
  const suite = servedSuite();

  test('the vibration box is remembered, and without it a press does not vibrate', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
      hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await page.addInitScript(stubbedLocks);
    await page.goto(suite.server.url);
    assert.equal(await page.isChecked('#vibrate'), true, 'on at first');
    await tapOn(page, '#vibrate');
    assert.equal(await page.isChecked('#vibrate'), false);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.asked === 'any', null, { timeout: 30000 });
    assert.equal(await page.isChecked('#vibrate'), false, 'remembered');
    const box = await page.locator('#screen').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.body.dataset.screen === 'instructions', null, { timeout: 30000 });
    assert.deepEqual(await page.evaluate(() => holds.filter((h) => h.startsWith('vibrate'))), []);
    await context.close();
  });

  for (const phone of phones) {
    test(phone.name, async () => {
      const context = await suite.browser.newContext({
        viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.ratio,
        hasTouch: true, isMobile: true,
      });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.addInitScript(stubbedLocks);
      await page.goto(suite.server.url);

      // The title waits: one tap at once goes on to the instructions.
      await page.waitForFunction(() => document.body.dataset.asked === 'any', null, { polling: 'raf', timeout: 30000 });
      const box = await page.locator('#screen').boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => document.body.dataset.screen === 'instructions', null, { timeout: 30000 });
      await page.waitForFunction(() => Module.page.idle && document.body.dataset.asked === 'any');
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => document.body.dataset.asked === 'play', null, { timeout: 30000 });

      // Nothing moved as the page's scripts filled it.
      assert.equal(await page.evaluate(() => shifted), 0, 'no layout shift');

      // Thumb-sized targets with room between, in play and at each moment.
      for (const asked of ['play', 'riding', 'answer', 'any']) {
        const found = asked === 'play' ? await targets(page) : await targetsAsAsked(page, asked);
        assert.deepEqual(found.problems, [], `${asked}: the controls' boxes`);
        assert.ok(found.count >= 8, `${asked}: ${found.count} controls shown`);
      }

      // Full screen: the whole page, the touch controls with the picture.
      await tapOn(page, '#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
      assert.equal(await page.locator('#touch-pad .arrows').isVisible(), true, 'the d-pad in full screen');
      await page.waitForFunction(() => holds.includes('wake screen') && holds.some((h) => h.startsWith('lock ')));
      const lock = await page.evaluate(() => holds.find((h) => h.startsWith('lock ')));
      assert.equal(lock, `lock ${phone.width < phone.height ? 'portrait' : 'landscape'}`);
      const before = await gameState(page);
      await tapOn(page, '.touch-button.left');
      await waitForState(page, (s, x) => s.playerX < x || s.playerWalkingLeft === 1, before.playerX, 10000);
      assert.ok(await page.evaluate(() => holds.includes('vibrate 12')), 'a short vibration on the press');

      // Pause: the ticks stop under the PAUSED mark, and the locks are let go.
      await tapOn(page, '.touch-button.pause');
      await page.locator('#paused').waitFor({ state: 'visible', timeout: 5000 });
      await page.waitForFunction(() => Module.page.idle);
      const paused = await gameState(page);
      await page.waitForFunction(() => holds.includes('release') && holds.includes('unlock'));
      // Thirty frames of the browser's with the game standing still.
      await page.evaluate(() => new Promise((resolve) => {
        let frames = 0;
        const frame = () => (++frames === 30 ? resolve() : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      }));
      assert.equal((await gameState(page)).tick, paused.tick, 'no tick while paused');
      assert.equal(await page.locator('#said').textContent(), 'PAUSED');
      // The next press ends the pause, and the screen is kept awake again.
      const wakes = await page.evaluate(() => holds.filter((h) => h === 'wake screen').length);
      await tapOn(page, '.touch-button.pause');
      await waitForState(page, (s, tick) => s.tick > tick, paused.tick, 10000);
      assert.equal(await page.locator('#paused').isVisible(), false);
      await page.waitForFunction((n) => holds.filter((h) => h === 'wake screen').length > n, wakes);
      // Full screen left: both let go of again.
      const lets = await page.evaluate(() => holds.filter((h) => h === 'release' || h === 'unlock').length);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction((n) => holds.filter((h) => h === 'release' || h === 'unlock').length >= n + 2, lets);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
