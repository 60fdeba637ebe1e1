// The page played as a person plays it, at normal speed: through the title
// and the instructions to the building, a walk to the panel and a call, the
// lose prompt's ESC, "!" and "y", and the farewell's end.
import assert from 'node:assert/strict';

import {
  Colour, describe, gameState, openPage, pressUntil, readScreen, servedSuite, test, waitForScreen, waitForState,
} from './support.mjs';

const floorY = (f) => 50 * f;

// Notes the keyboard read in progress at every picture the page shows.
function watchPictures() {
  window.pictureReads = [];
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      module = m;
      if (m.page.watched) return;
      m.page.watched = true;
      const present = m.page.present;
      m.page.present = (...args) => {
        pictureReads.push(JSON.parse(m.UTF8ToString(m._kelvora_state())).read);
        present(...args);
      };
    },
  });
}

describe('the page played at normal speed', () => {
  let page;
  const suite = servedSuite({ asReadme: true }, async () => {
    page = await openPage(suite.browser, suite.server.url, watchPictures);
  });

  test('the server gives the game as WebAssembly', async () => {
    const response = await fetch(new URL('kelvora.wasm', suite.server.url));
    assert.equal(response.headers.get('content-type'), 'application/wasm');
  });

  test('the title shows on a canvas that has the keyboard', async () => {
    // The title's letters materialise in light red.
    await waitForScreen(page, (pixel) => {
      for (let x = 200; x < 440; x += 2) if (pixel(x, 175) !== 0) return true;
      return false;
    });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    // The letters form over a second before the title first reads the
    // keyboard, and the page shows them forming.
    await waitForState(page, (s) => s.read >= 1);
    const beforeFirstRead = await page.evaluate(() => pictureReads.filter((read) => read === 0).length);
    assert.ok(beforeFirstRead >= 10, `${beforeFirstRead} pictures while the letters form`);
    // The picture is 4:3 inside the canvas, which has a pixel for every device pixel.
    const { layout, canvas } = await page.evaluate(() => ({
      layout: KelvoraPage.picture.layout,
      canvas: [document.getElementById('screen').width, document.getElementById('screen').clientWidth],
    }));
    assert.ok(Math.abs(layout.w / layout.h - 4 / 3) < 0.01, `the picture is ${layout.w} x ${layout.h}`);
    assert.equal(canvas[0], canvas[1], 'one canvas pixel per device pixel');
  });

  test('space through the title and the instructions shows the building, pixel for pixel', async () => {
    await page.keyboard.press('Space');
    await waitForState(page, (s) => s.read >= 2);
    await page.keyboard.press('Space');
    await waitForState(page, (s) => s.game === 1 && s.tick >= 1);
    const screen = await readScreen(page);
    assert.equal(screen.foreign, false, 'every pixel is one of the sixteen colours');
    for (let x = 40; x <= 600; ++x) {
      assert.equal(screen.at(x, 0), Colour.lightGrey, `roof at x ${x}`);
      assert.equal(screen.at(x, 349), Colour.lightGrey, `bottom floor line at x ${x}`);
    }
    assert.equal(screen.at(39, 0), Colour.black);
    assert.equal(screen.at(601, 0), Colour.black);
    for (let y = 0; y <= 349; ++y) assert.equal(screen.at(600, y), Colour.lightGrey, `right wall at y ${y}`);
    for (let y = 0; y <= 299; ++y) assert.equal(screen.at(40, y), Colour.lightGrey, `left wall at y ${y}`);
    for (let y = 300; y <= 348; ++y) assert.equal(screen.at(40, y), Colour.black, `exit gap at y ${y}`);
  });

  test('the game keys keep their default action from the page', async () => {
    const prevented = await page.evaluate(() => new Promise((resolve) => {
      const seen = {};
      const listen = (e) => {
        seen[e.code] = e.defaultPrevented;
        if (Object.keys(seen).length === 2) {
          window.removeEventListener('keydown', listen);
          resolve(seen);
        }
      };
      window.addEventListener('keydown', listen);
      for (const [code, key] of [['ArrowDown', 'ArrowDown'], ['F5', 'F5']])
        window.dispatchEvent(new KeyboardEvent('keydown', { code, key, cancelable: true }));
    }));
    assert.deepEqual(prevented, { ArrowDown: true, F5: false });
    await page.keyboard.press('ArrowDown');  // the real key too: the figure stands, the page stays
    assert.equal(await page.evaluate(() => scrollY), 0);
  });

  test('walking to the panel and calling a car lights its lamp', async () => {
    const start = await gameState(page);
    // Up calls a car from every floor but the top one, where down does.
    const up = start.playerFloor !== 0;
    // The figure walks on by itself, two pixels a tick, seven steps in front
    // of the panel, and the call key stops it wherever it is: a stall of the
    // browser may carry it past the panel first, and it then walks back.
    await page.keyboard.press('ArrowLeft');
    await waitForState(page, (s) => s.playerX <= 325);
    for (let tries = 1; ; ++tries) {
      await page.keyboard.press(up ? 'ArrowUp' : 'ArrowDown');
      await waitForState(page, (s) => !s.playerWalkingLeft && !s.playerWalkingRight);
      const x = (await gameState(page)).playerX;
      if (x >= 313 && x <= 327) break;
      assert.ok(tries < 5, `the figure stopped at x ${x}, away from the panel, ${tries} times`);
      await page.keyboard.press(x < 313 ? 'ArrowRight' : 'ArrowLeft');
      await waitForState(page, (s, x) => (x < 313 ? s.playerX >= 315 : s.playerX <= 325), x);
    }
    const lampTop = floorY(start.playerFloor) + (up ? 12 : 20);
    await waitForScreen(page, (pixel, top) => pixel(320, top + 3) === 14, lampTop);
    const state = await gameState(page);
    assert.ok(state.playerX >= 313 && state.playerX <= 327, `the figure stands at the panel (x ${state.playerX})`);
    const screen = await readScreen(page);
    assert.equal(screen.count(317, 323, lampTop, lampTop + 6, Colour.yellow), 49, 'the call lamp is lit');
  });

  test('a hidden tab pauses the game, and it goes on when the tab is shown', async () => {
    const hide = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    await page.waitForFunction(() => Module.page.idle);
    const paused = await gameState(page);
    // A key wakes the page, not the game.
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => Module.page.idle);
    assert.equal((await gameState(page)).tick, paused.tick, 'no tick while the tab is hidden');
    await hide(false);
    await waitForState(page, (s, tick) => s.tick > tick + 2, paused.tick);
  });

  test('the button and F11 go full screen and back, and the screen keeps the keyboard', async () => {
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => !document.fullscreenElement);
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => !document.fullscreenElement);
    // A click anywhere on the stage gives the screen the keyboard back.
    await page.evaluate(() => document.getElementById('fullscreen').focus());
    await page.mouse.click(5, 5);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  });

  test('ESC gives the game up; at the lose prompt "!" shows the credits and "y" plays again', async () => {
    const before = await gameState(page);
    await page.keyboard.press('Escape');
    await waitForScreen(page, (pixel) => pixel(240, 140) === 4);
    let screen = await readScreen(page);
    assert.equal(screen.at(231, 131), Colour.lightGrey);
    assert.equal(screen.at(320, 49), Colour.lightGrey, 'the building stays around the box');

    await page.keyboard.press('Shift+Digit1');  // "!" on a US keyboard
    await waitForScreen(page, (pixel) => pixel(240, 140) === 0 && pixel(320, 49) === 0);

    // "y" starts again from the instructions, which wait for a key.
    await page.keyboard.press('KeyY');
    await pressUntil(page, 'Space', (s, game) => s.game === game + 1 && s.tick >= 1, before.game);
    screen = await readScreen(page);
    assert.equal(screen.at(320, 0), Colour.lightGrey, 'a new building');
    assert.equal(screen.at(240, 140), Colour.black, 'no prompt');
  });

  test('"n" at the lose prompt and a key at the farewell end the page with a way to play again', async () => {
    await page.keyboard.press('Escape');
    await waitForScreen(page, (pixel) => pixel(240, 140) === 4);
    await page.keyboard.press('KeyN');
    // The credits, then the farewell, which drops the keys typed before it
    // waits: a key until the page ends.
    await pressUntil(page, 'Space', () => Module.page.result);
    const result = await page.evaluate(() => Module.page.result);
    assert.deepEqual(result, { status: 0, replayed: false, problem: '' });
    assert.equal(await page.locator('#screen').isHidden(), true);
    assert.match(await page.locator('#end-text').textContent(), /Thank you for playing/);
    assert.equal(await page.locator('#again').getAttribute('href'), '/');
    assert.deepEqual(page.errors, []);
  });
});
