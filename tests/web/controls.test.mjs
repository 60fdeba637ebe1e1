// The page played without a keyboard, at normal speed: on a phone's touch
// screen upright and on its side, and with a gamepad through the Gamepad
// API (navigator.getGamepads stubbed): the title, the credits from the
// instructions, a gem taken, a ride in a car to another floor, ESC and the lose prompt's
// "y". The touch controls never cover the picture and the page never
// scrolls. The pictures of the two layouts go to a folder of the test's
// own; KELVORA_UPDATE_DOCS=1 puts them in docs/ for the README.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { describe, gameState, pressUntil, servedSuite, test, waitForScreen, waitForState } from './support.mjs';

const docs = process.env.KELVORA_UPDATE_DOCS === '1'
  ? path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../docs')
  : fs.mkdtempSync(path.join(os.tmpdir(), 'kelvora-touch-'));
const riding = (s) => s.playerInLeftCar === 1 || s.playerInRightCar === 1;
// The game is lost (the guard caught the player: the prompt asks) or over.
const over = async (page, s) => s.gameActive !== 1 || await page.evaluate(() => (Module._kelvora_controls() & 15) === 3);
// The box's band once it shows (within a few seconds of the game asking).
const shownBand = (page) => page.waitForFunction(() => {
  const c = KelvoraPage.picture.screen.getContext('2d');
  const at = (x, y) => Array.from(c.getImageData(x, y, 1, 1).data.slice(0, 3)).join(',');
  return at(233, 175) === '170,170,170' && at(249, 175) === '170,170,170' && at(241, 175);
}, null, { polling: 20, timeout: 5000 }).then((band) => band.jsonValue(), () => null);

// The commands as a finger gives them: a tap on the button that shows them.
function touchHands(page) {
  const tap = async (selector) => {
    // A button of the moment shows from the frame after the game asks for it.
    const button = page.locator(selector);
    await button.waitFor({ state: 'visible', timeout: 10000 });
    const box = await button.boundingBox();
    assert.ok(box, `no ${selector} on the screen`);
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  return {
    anyKey: async () => {
      // Anywhere: the middle of the picture.
      const box = await page.locator('#screen').boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    },
    arrow: (name) => tap(`.touch-button.${name}`),
    floor: (floor) => tap(`.touch-button.floor-${floor}`),
    giveUp: async () => {
      await tap('.touch-button.give-up');
      await tap('.touch-button.give-up');
    },
    yes: () => tap('.touch-button.yes'),
    credits: () => tap('.touch-button.show-credits'),
  };
}

// The same through a pad of the Gamepad API's standard mapping; the page
// polls it once a frame, so a press is held until the page has looked at
// the pad, and so is the button's release.
function stubbedPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
  const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', buttons, axes: [0, 0, 0, 0] };
  window.padLooks = 0;
  navigator.getGamepads = () => {
    ++window.padLooks;
    return [pad];
  };
  window.testPad = pad;
  // As a browser tells of a pad once it is used.
  addEventListener('load', () => dispatchEvent(new Event('gamepadconnected')));
}
function padHands(page) {
  const hold = async (index, pressed) => {
    const looks = await page.evaluate(([i, p]) => {
      testPad.buttons[i] = { pressed: p, value: p ? 1 : 0 };
      return padLooks;
    }, [index, pressed]);
    await page.waitForFunction((looks) => padLooks > looks, looks, { polling: 10, timeout: 10000 });
  };
  const press = async (index) => {
    await hold(index, true);
    await hold(index, false);
  };
  const dpad = { up: 12, down: 13, left: 14, right: 15 };
  return {
    anyKey: () => press(0),
    arrow: (name) => press(dpad[name]),
    // Top and bottom floors: Y and X.
    floor: (floor) => press(floor === 7 ? 3 : 2),
    giveUp: async () => {
      await press(8);
      await press(8);
    },
    yes: () => press(0),
    credits: () => press(3),
  };
}

// The screens before the game go on at a tap each (a screen drops the taps
// made before it waits).
async function tapUntilPlaying(page, hands) {
  if ((await page.evaluate(() => Module._kelvora_controls() & 15)) === 1) return;
  await pressUntil(page, hands.anyKey, () => (Module._kelvora_controls() & 15) === 1, null, 10);
}

// Walks to x in [low, high] and stands there: a walk, stopped with DOWN
// as soon as the figure is near, and short steps where it stopped beyond.
async function walkTo(page, hands, low, high) {
  for (let tries = 0; tries < 40; ++tries) {
    const s = await gameState(page);
    if (await over(page, s) || riding(s)) return s;
    if (s.playerX >= low && s.playerX <= high && !s.playerWalkingLeft && !s.playerWalkingRight) return s;
    const left = s.playerX > high;
    await hands.arrow(left ? 'left' : 'right');
    const far = Math.abs(s.playerX - (low + high) / 2) > 16;
    if (far) {
      await waitForState(page, (st, [l, h, goLeft]) => (goLeft ? st.playerX <= h + 8 : st.playerX >= l - 8) ||
        st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3, [low, high, left], 20000);
    }
    await hands.arrow('down');
    await waitForState(page, (st) => (!st.playerWalkingLeft && !st.playerWalkingRight) ||
      st.playerInLeftCar === 1 || st.playerInRightCar === 1 || st.gameActive !== 1 ||
      (Module._kelvora_controls() & 15) === 3, null, 10000);
  }
  throw new Error(`could not stand between x ${low} and ${high}`);
}

// A gem and a ride, from the first tick of a game: false when the guard
// caught the player first (the lose prompt shows) or no car came.
async function gemAndRide(page, hands) {
  let s = await walkTo(page, hands, 258, 262);
  if (await over(page, s)) return false;
  await hands.arrow('up');
  s = await waitForState(page, (st, f) => st.gemTaken[f] === 1 || st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3, s.playerFloor, 5000)
    .then(() => gameState(page));
  if (await over(page, s)) return false;
  assert.equal(s.gemTaken[s.playerFloor], 1, 'the gem is taken');

  // A call at the panel, and a wait at the end of the hallway nearer the car
  // that comes; called again when the other car took the call.
  for (let calls = 0; calls < 6 && !riding(s); ++calls) {
    s = await walkTo(page, hands, 314, 326);
    if (await over(page, s)) return false;
    // The call, taken by the game before the walk to the car.
    const read = (await gameState(page)).read;
    await hands.arrow(s.playerFloor === 0 ? 'down' : 'up');
    await waitForState(page, (st, r) => st.read > r + 1, read, 10000);
    const f = s.playerFloor;
    const left = Math.abs(s.leftCar.floor - f) <= Math.abs(s.rightCar.floor - f);
    await hands.arrow(left ? 'left' : 'right');
    await waitForState(page, (st, goLeft) => (goLeft ? st.playerX === 170 : st.playerX === 470) ||
      st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3, left, 20000);
    const opened = await waitForState(page, (st, [goLeft, floor]) => {
      const car = goLeft ? st.leftCar : st.rightCar;
      return st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3 || (car.floor === floor && car.doorsOpen === 1 && car.step > 6);
    }, [left, f], 25000).then(() => true, () => false);
    s = await gameState(page);
    if (await over(page, s)) return false;
    if (!opened) continue;
    await hands.arrow(left ? 'left' : 'right');
    s = await waitForState(page, (st) => st.playerInLeftCar === 1 || st.playerInRightCar === 1 || st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3,
      null, 3000).then(() => gameState(page), () => gameState(page));
  }
  // No car came in time (the guard kept calling them away): another game.
  if (!riding(s)) return false;
  // The game says so from its next tick on, unless the guard came aboard first.
  await waitForState(page, () => (Module._kelvora_controls() & 15) >= 2, null, 5000);
  return await over(page, await gameState(page)) ? false : s;
}

async function ride(page, hands, s) {
  const from = 7 - s.playerFloor;
  const to = from === 7 ? 1 : 7;
  await hands.floor(to);
  await waitForState(page, (st, floor) => st.playerFloor !== floor || st.gameActive !== 1 || (Module._kelvora_controls() & 15) === 3, s.playerFloor, 30000);
  return !await over(page, await gameState(page));
}

// Plays from the title: a gem, a ride, ESC and "y". `looked` runs once the
// player stands in a car.
async function playWithoutAKeyboard(page, hands, looked) {
  await page.waitForFunction(() => window.Module?.calledRun);
  await waitForState(page, (st) => st.read >= 1);
  // The title, then the credits from the instructions.
  await hands.anyKey();
  await page.waitForFunction(() => Module.page.idle);
  await hands.credits();
  await waitForScreen(page, (pixel) => {
    for (let x = 200; x < 440; ++x) if (pixel(x, 147) === 14) return true;  // the yellow lines of the credits
    return false;
  });
  for (let game = 0; game < 4; ++game) {
    // The credits (the first game only) or the instructions.
    await tapUntilPlaying(page, hands);
    const inCar = await gemAndRide(page, hands);
    if (inCar) {
      await looked?.();
      if (await ride(page, hands, inCar)) {
        await hands.giveUp();
        await waitForState(page, () => (Module._kelvora_controls() & 15) === 3, null, 5000);
        assert.equal(await shownBand(page), '170,0,0', 'the lose prompt');
        await hands.yes();
        await waitForState(page, () => (Module._kelvora_controls() & 15) === 0, null, 5000);
        return;
      }
    }
    // Caught by the guard, or given up: another game.
    if (!await over(page, await gameState(page))) await hands.giveUp();
    await waitForState(page, () => (Module._kelvora_controls() & 15) === 3, null, 5000);
    await hands.yes();
    await waitForState(page, () => (Module._kelvora_controls() & 15) === 0, null, 5000);
  }
  throw new Error('the guard caught the player, or no car came, in every game');
}

// Every control shown lies inside the viewport and off the picture.
async function controlsBesideThePicture(page) {
  return page.evaluate(() => {
    const problems = [];
    // The picture where picture.js draws it on the canvas (device pixels).
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const at = KelvoraPage.picture.layout ?? { x: 0, y: 0, w: canvas.width * devicePixelRatio, h: canvas.height * devicePixelRatio };
    const screen = {
      left: canvas.left + at.x / devicePixelRatio, top: canvas.top + at.y / devicePixelRatio,
      right: canvas.left + (at.x + at.w) / devicePixelRatio, bottom: canvas.top + (at.y + at.h) / devicePixelRatio,
    };
    screen.width = screen.right - screen.left;
    const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    if (!inside(screen)) problems.push('the picture is cut off');
    if (screen.width < 300) problems.push(`the picture is ${screen.width} wide`);
    for (const e of document.querySelectorAll('.touch-button, #bar > *')) {
      const r = e.getBoundingClientRect();
      if (r.width === 0 || getComputedStyle(e).visibility === 'hidden') continue;
      const name = e.getAttribute('aria-label') ?? e.id ?? e.tagName;
      if (!inside(r)) problems.push(`${name} is outside the screen`);
      if (overlaps(r, screen)) problems.push(`${name} covers the picture`);
    }
    const root = document.scrollingElement;
    if (root.scrollHeight > innerHeight || root.scrollWidth > innerWidth) problems.push('the page scrolls');
    if (scrollX || scrollY) problems.push('the page has scrolled');
    return problems;
  });
}

describe('the page without a keyboard', () => {
  const suite = servedSuite();

  for (const [shape, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    test(`taps alone play it on a phone held ${shape}`, async () => {
      const context = await suite.browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(suite.server.url);
      assert.equal(await page.evaluate(() => document.body.classList.contains('touch')), true,
        'a coarse pointer shows the touch controls');
      await page.waitForFunction(() => window.Module?.calledRun);
      assert.deepEqual(await controlsBesideThePicture(page), [], 'at the title');
      await playWithoutAKeyboard(page, touchHands(page), async () => {
        await page.waitForFunction(() => document.body.dataset.asked === 'riding', null, { timeout: 3000 });
        assert.ok(await page.locator('.floors').isVisible(), 'the floor buttons');
        assert.deepEqual(await controlsBesideThePicture(page), [], 'in a car');
        await page.screenshot({ path: path.join(docs, `touch-${shape}.png`) });
      });
      assert.deepEqual(await controlsBesideThePicture(page), [], 'after the game');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('two fingers at once: ESC held by one gives up while the other walks', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true,
      isMobile: true });
    const page = await context.newPage();
    await page.goto(suite.server.url);
    await page.waitForFunction(() => window.Module?.calledRun);
    const hands = touchHands(page);
    await tapUntilPlaying(page, hands);
    const middle = async (selector) => {
      const box = await page.locator(selector).boundingBox();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    };
    const esc = await middle('.touch-button.give-up');
    const left = await middle('.touch-button.left');
    const touch = await context.newCDPSession(page);
    const fingers = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const before = await gameState(page);
    await fingers('touchStart', [{ ...esc, id: 1 }]);
    await fingers('touchStart', [{ ...esc, id: 1 }, { ...left, id: 2 }]);
    await waitForState(page, (st, x) => st.playerX !== x, before.playerX, 3000);
    await waitForState(page, () => (Module._kelvora_controls() & 15) === 3, null, 3000);
    await fingers('touchEnd', []);
    assert.equal(await shownBand(page), '170,0,0', 'the lose prompt');
    await context.close();
  });

  test('a keyboard\'s first key puts the touch controls away', async () => {
    const page = await suite.browser.newPage({ viewport: { width: 960, height: 600 } });
    await page.goto(`${suite.server.url}?touch`);
    assert.equal(await page.locator('#touch-pad').count(), 1);
    await page.keyboard.press('Shift');
    assert.equal(await page.locator('#touch-pad').count(), 0);
    assert.equal(await page.evaluate(() => document.body.classList.contains('touch')), false);
    await page.close();
  });

  test('a keyboard\'s key while a finger holds ▶ lets go of it: no more RIGHT after the touch controls go', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await page.goto(`${suite.server.url}?touch`);
    await page.waitForFunction(() => window.Module?.calledRun);
    await tapUntilPlaying(page, touchHands(page));
    const box = await page.locator('.touch-button.right').boundingBox();
    const touch = await context.newCDPSession(page);
    const rights = () => page.evaluate(() => (Module.UTF8ToString(Module._kelvora_recording()).match(/^\d+ RIGHT$/gm) ?? []).length);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart',
      touchPoints: [{ x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 }] });
    // Held: the game gets RIGHT again and again, as a held key repeats.
    await page.waitForFunction(() => (Module.UTF8ToString(Module._kelvora_recording()).match(/^\d+ RIGHT$/gm) ?? []).length >= 3,
      null, { polling: 20, timeout: 10000 });
    await page.keyboard.press('Shift');
    assert.equal(await page.locator('#touch-pad').count(), 0, 'the touch controls are gone');
    const after = await rights();
    const { tick } = await gameState(page);
    await waitForState(page, (s, t) => s.tick >= t + 40, tick, 20000);
    assert.equal(await rights(), after, 'RIGHT was let go of with the controls');
    // The finger lifted later sends nothing more either.
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForState(page, (s, t) => s.tick >= t + 60, tick, 20000);
    assert.equal(await rights(), after);
    await context.close();
  });

  test('a gamepad alone plays it through the Gamepad API', async () => {
    const page = await suite.browser.newPage({ viewport: { width: 960, height: 760 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.addInitScript(stubbedPad);
    await page.goto(suite.server.url);
    await playWithoutAKeyboard(page, padHands(page));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
