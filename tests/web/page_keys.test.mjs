// The window's own keys in the page: Pause stands the game still until the
// next key, which goes no further, with a PAUSED mark the game's screen never
// holds; in a replay Space pauses and ESC ends it; Tab leaves the canvas for
// the page's controls and comes back; opened from disk the page says how to
// serve it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  describe, gameState, openPage, pageDir, reachBuilding, readScreen, servedSuite, test, testData, waitForEnd,
  waitForState,
} from './support.mjs';

const focused = (page) => page.evaluate(() => document.activeElement.id);
const markShown = (page) => page.locator('#paused').isVisible();

// The game stands still: the page waits for news only, and a few frames on
// the tick is the same.
async function standsStill(page) {
  await page.waitForFunction(() => Module.page.idle);
  const still = await gameState(page);
  for (let i = 0; i < 10; ++i) await page.evaluate(() => new Promise(requestAnimationFrame));
  assert.equal((await gameState(page)).tick, still.tick, 'no tick while paused');
  return still;
}

describe("the window's keys in the page", () => {
  const suite = servedSuite();

  test('Pause stops the ticks until the next key, which goes no further', async () => {
    const page = await openPage(suite.browser, suite.server.url);
    await reachBuilding(page);
    const screenBefore = await readScreen(page);
    await page.keyboard.press('Pause');
    const paused = await standsStill(page);
    assert.equal(await markShown(page), true, 'PAUSED over the picture');
    const screenPaused = await readScreen(page);
    assert.equal(screenPaused.at(320, 175), screenBefore.at(320, 175), 'the mark is not in the game\'s screen');
    // The key that ends the pause does not walk the figure.
    await page.keyboard.press('ArrowLeft');
    await waitForState(page, (s, tick) => s.tick > tick + 5, paused.tick);
    assert.equal(await markShown(page), false);
    assert.equal((await gameState(page)).playerX, paused.playerX, 'the figure stands');
    // Play goes on as before: the next ArrowLeft walks.
    await page.keyboard.press('ArrowLeft');
    await waitForState(page, (s, x) => s.playerX < x, paused.playerX);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('in a replay Space pauses it and ESC ends it', async () => {
    const context = await suite.browser.newContext();
    const text = readFileSync(path.join(testData, 'won_game.keys'), 'utf8');
    await context.route(`${suite.server.url}recordings/*`, (route) => route.fulfill({ body: text }));
    const page = await openPage(context, `${suite.server.url}?keys=recordings/won_game.keys`);
    await waitForState(page, (s) => s.game === 1 && s.tick >= 10);
    await page.keyboard.press('Space');
    const paused = await standsStill(page);
    assert.equal(await markShown(page), true);
    await page.keyboard.press('x');
    await waitForState(page, (s, tick) => s.tick > tick, paused.tick);
    await page.keyboard.press('Escape');
    const end = await waitForEnd(page);
    assert.deepEqual(end.result, { status: 0, replayed: true, problem: '' });
    assert.ok(end.digest.reads < 4055, `ended at read ${end.digest.reads}, before the recording's end`);
    assert.match(await page.locator('#end-text').textContent(), /recording has ended/);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('Tab leaves the canvas for the controls; Tab from the last and a click bring it back', async () => {
    const page = await openPage(suite.browser, suite.server.url);
    await waitForState(page, (s) => s.read >= 1);
    assert.equal(await focused(page), 'screen');
    const before = await gameState(page);
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'fullscreen');
    const controls = await page.evaluate(() => [...document.querySelectorAll('#bar button, #bar input, #bar select')]
      .filter((c) => !c.disabled).length);
    for (let i = 1; i < controls; ++i) await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'integer-scaling');
    // A key on a control is the control's, not the game's.
    await page.keyboard.press('Space');
    assert.equal(await page.locator('#integer-scaling').isChecked(), true);
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'screen');
    assert.equal((await gameState(page)).game, before.game);
    await page.keyboard.press('Shift+Tab');
    assert.notEqual(await focused(page), 'screen');
    await page.mouse.click(100, 100);
    assert.equal(await focused(page), 'screen');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('opened from disk, the page says how to serve it', async () => {
    const page = await openPage(suite.browser, pathToFileURL(path.join(pageDir, 'index.html')).href);
    await page.locator('#end-text').waitFor();
    assert.match(await page.locator('#end-text').textContent(), /scripts\/web --serve/);
    assert.equal(await page.locator('#screen').isHidden(), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
