// What a player keeps from the page: the screen as a PNG in the EGA colours
// (F12 and a button), and the recording of the game played, which the
// headless host replays to the same end and which the page keeps, over a
// reload, to replay from its list.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import {
  decodePng, describe, egaRgb, headlessDigest, openPage, pressUntil, reachBuilding, readScreen, servedSuite, test,
  waitForEnd, waitForState,
} from './support.mjs';

const dir = mkdtempSync(path.join(tmpdir(), 'kelvora-capture-'));

// The download a click or a key starts, saved; its name and path.
async function downloaded(page, start) {
  const [download] = await Promise.all([page.waitForEvent('download'), start()]);
  const file = path.join(dir, `${Date.now()}-${download.suggestedFilename()}`);
  await download.saveAs(file);
  return { name: download.suggestedFilename(), file };
}

const onTheHeadlessHost = (file) => JSON.parse(execFileSync(headlessDigest, [file], { encoding: 'utf8' }));
const pageDigest = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._kelvora_digest())));

describe('what a player keeps from the page', () => {
  const suite = servedSuite();

  test('F12 and the button save the screen as a 640 x 350 PNG in the EGA colours, without the PAUSED mark',
    async () => {
      const page = await openPage(suite.browser, suite.server.url);
      await reachBuilding(page);
      await page.keyboard.press('Pause');
      await page.waitForFunction(() => Module.page.idle);
      const screen = await readScreen(page);
      for (const start of [() => page.keyboard.press('F12'), () => page.click('#screenshot')]) {
        const { name, file } = await downloaded(page, start);
        assert.match(name, /^kelvora-\d{8}-\d{6}\.png$/);
        const png = decodePng(readFileSync(file));
        assert.deepEqual([png.width, png.height], [640, 350]);
        const wrong = [];
        for (let y = 0; y < 350; ++y) {
          for (let x = 0; x < 640; ++x) {
            const [r, g, b] = png.rgb(x, y);
            if (egaRgb.indexOf(r << 16 | g << 8 | b) !== screen.at(x, y)) wrong.push([x, y]);
          }
        }
        assert.deepEqual(wrong.slice(0, 5), [], 'every pixel is the screen\'s, in its EGA colour');
      }
      assert.equal(await page.locator('#paused').isVisible(), true, 'the game stayed paused');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  test('a game played in the page replays headless to the same end, and the page keeps it over a reload',
    async () => {
      const context = await suite.browser.newContext();
      const page = await openPage(context, suite.server.url);
      await reachBuilding(page);
      await page.keyboard.press('ArrowLeft');
      await waitForState(page, (s) => s.tick >= 20);

      // Paused in play: the recording so far ends where the game stands.
      await page.keyboard.press('Pause');
      await page.waitForFunction(() => Module.page.idle);
      const standing = await pageDigest(page);
      const sofar = await downloaded(page, () => page.click('#save-recording'));
      assert.match(sofar.name, /^kelvora-\d{8}-\d{6}-[0-9a-f]{8}\.keys$/);
      assert.deepEqual(onTheHeadlessHost(sofar.file), { status: 0, digest: standing });

      // Played on to the farewell: the whole game.
      await page.mouse.click(100, 100);
      await page.keyboard.press('ArrowRight');  // ends the pause, goes no further
      await waitForState(page, (s, tick) => s.tick >= tick + 10, standing.ticks);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => KelvoraPage.picture.screen.getContext('2d')
        .getImageData(240, 140, 1, 1).data[0] === 0xaa);
      await page.keyboard.press('KeyN');
      await pressUntil(page, 'Space', () => Module.page.result);
      const end = await waitForEnd(page);
      assert.deepEqual(end.result, { status: 0, replayed: false, problem: '' });
      const whole = await downloaded(page, () => page.click('#save-recording'));
      const text = readFileSync(whole.file, 'utf8');
      assert.match(text, /^\d+ WAIT \d+$/m, 'the waits are in it');
      assert.match(text, /^\d+ CHECK [0-9a-f]{16} [0-9a-f]{16} [0-9a-f]{16}$/m, 'and the check lines, which cover the lines before them');
      assert.deepEqual(onTheHeadlessHost(whole.file), { status: 0, digest: end.digest });

      // Kept: after a reload the list offers it, and it replays to the same end.
      await page.reload();
      // Named in the list by when it started, in words.
      const kept = await page.locator('#kept option').evaluateAll((options) => options.map((o) => [o.title, o.text]));
      const entry = kept.find(([name]) => name === whole.name);
      assert.ok(entry, `the list holds ${whole.name}: ${kept}`);
      assert.match(entry[1], /^The game of .*\d+:\d\d:\d\d/);
      await page.selectOption('#kept', { label: entry[1] });
      await page.waitForURL(/\?picked/);
      const replay = await waitForEnd(page);
      assert.deepEqual(replay.result, { status: 0, replayed: true, problem: '' });
      assert.deepEqual(replay.digest, end.digest);
      assert.deepEqual(page.errors, []);
      await context.close();
    });

  test('two tabs started in the same second keep two games; the list replays one on Enter, not on an arrow key',
    async () => {
      // Both tabs' clocks stand at the same second.
      const context = await suite.browser.newContext();
      await context.addInitScript(() => {
        const fixed = new Date(2026, 11, 31, 12, 0, 0).getTime();
        const RealDate = Date;
        window.Date = class extends RealDate {
          constructor(...when) {
            super(...(when.length ? when : [fixed]));
          }
          static now() { return fixed; }
        };
      });
      const tabs = await Promise.all([openPage(context, suite.server.url), openPage(context, suite.server.url)]);
      for (const tab of tabs) {
        await reachBuilding(tab);
        await tab.keyboard.press('ArrowLeft');
        await waitForState(tab, (s) => s.tick >= 5);
      }
      // Left: each tab keeps its game.
      for (const tab of tabs) await tab.reload();
      const page = tabs[1];
      const kept = await page.locator('#kept option').evaluateAll((options) => options.slice(1).map((o) => [o.title, o.text]));
      assert.equal(kept.length, 2, `two games kept: ${JSON.stringify(kept)}`);
      assert.notEqual(kept[0][0], kept[1][0], 'under names of their own');
      for (const [name, words] of kept) {
        assert.match(name, /^kelvora-20261231-120000-[0-9a-f]{8}\.keys$/);
        assert.match(words, /^The game of .*12:00:00.*\([0-9a-f]{8}\)$/, 'the start time in words');
      }

      // The arrow keys move along the list and replay nothing; Enter replays.
      await page.focus('#kept');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      assert.equal(await page.locator('#kept').inputValue(), '1', 'the second entry is chosen');
      await page.evaluate(() => new Promise((resolve) => {
        let frames = 0;
        const frame = () => (++frames === 20 ? resolve() : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      }));
      assert.equal(new URL(page.url()).search, '', 'no replay on an arrow key');
      assert.equal(await page.evaluate(() => Module.page.result), null, 'the game goes on');
      await page.keyboard.press('Enter');
      await page.waitForURL(/\?picked/);
      const replay = await waitForEnd(page);
      assert.equal(replay.result.replayed, true);
      assert.deepEqual(page.errors, []);
      await context.close();
    });

  test('a game left in the middle is kept as it stood, and replays headless to there', async () => {
    const context = await suite.browser.newContext();
    const page = await openPage(context, suite.server.url);
    await reachBuilding(page);
    await page.keyboard.press('ArrowRight');
    await waitForState(page, (s) => s.tick >= 15);
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => Module.page.idle);
    const standing = await pageDigest(page);
    await page.reload();
    const [entry] = await page.evaluate(() => JSON.parse(localStorage.getItem('kelvora.recordings')));
    const file = path.join(dir, entry.name);
    writeFileSync(file, entry.text);
    assert.deepEqual(onTheHeadlessHost(file), { status: 0, digest: standing });
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a recording too large to keep, or storage that takes nothing, is refused with a message', async () => {
    const page = await openPage(suite.browser, suite.server.url);
    await reachBuilding(page);
    await page.keyboard.press('ArrowLeft');
    const refusals = await page.evaluate(() => {
      const kept = () => localStorage.getItem('kelvora.recordings');
      const said = [];
      // An hour and more of keys.
      const read = Module.UTF8ToString;
      Module.UTF8ToString = (at) => '5 LEFT\n'.repeat(40000) + read(at);
      said.push([KelvoraPage.recordings.keep(), document.getElementById('note').textContent, kept()]);
      Module.UTF8ToString = read;
      // Storage that refuses every item.
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      said.push([KelvoraPage.recordings.keep(), document.getElementById('note').textContent, kept()]);
      Storage.prototype.setItem = setItem;
      said.push([KelvoraPage.recordings.keep(), kept() !== null]);
      return said;
    });
    assert.equal(refusals[0][0], false);
    assert.match(refusals[0][1], /too large to keep in the page: download it instead/);
    assert.equal(refusals[0][2], null);
    assert.equal(refusals[1][0], false);
    assert.match(refusals[1][1], /cannot keep recordings here/);
    assert.equal(refusals[1][2], null);
    assert.deepEqual(refusals[2], [true, true], 'kept once the storage takes it');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
