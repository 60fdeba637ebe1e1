// The browser plays the same ticks as the desktop: the recorded won game and
// seeded random scripts, replayed in the page, end on the same screen and the
// same state as the headless host's run of the same script. The page runs
// them flat out, as the headless host does; at normal speed only the
// sleeping differs (the recording picked in the page shows that).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { describe, headlessDigest, openPage, servedSuite, test, testData, waitForEnd, waitForState } from './support.mjs';

// A run's keys as a person might press them: through the title and the
// instructions, then keys of play, answers to prompts and the odd key at
// random, a few reads apart, and an END.
function randomScript(seed, lines) {
  let state = seed;
  const random = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor(state / 65536) % n;
  };
  const keys = ['LEFT', 'RIGHT', 'UP', 'DOWN', '1', '2', '3', '4', '5', '6', '7', 'y', 'y', '!', 'ESC', 'SPACE', 'x'];
  const out = ['# a random run', '1 SPACE', '+1 SPACE'];
  for (let i = 0; i < lines; ++i) out.push(`+${random(40)} ${keys[random(keys.length)]}`);
  out.push('+200 END');
  return out.join('\n') + '\n';
}

const dir = mkdtempSync(path.join(tmpdir(), 'kelvora-web-'));
const scripts = [
  { name: 'won_game.keys', text: readFileSync(path.join(testData, 'won_game.keys'), 'utf8') },
  ...[1, 2, 3].map((seed) => ({ name: `random_${seed}.keys`, text: randomScript(seed, 120) })),
];

function onTheHeadlessHost(script) {
  const file = path.join(dir, script.name);
  writeFileSync(file, script.text);
  return JSON.parse(execFileSync(headlessDigest, [file], { encoding: 'utf8' }));
}

describe('the page plays the same ticks as the headless host', () => {
  const suite = servedSuite();

  // The page's own site serves the recordings, as ?keys= needs.
  async function replayed(query, script) {
    const context = await suite.browser.newContext();
    await context.route(`${suite.server.url}recordings/*`, (route) => route.fulfill({ body: script.text }));
    const page = await openPage(context, `${suite.server.url}?keys=recordings/${script.name}&${query}`);
    const end = await waitForEnd(page);
    assert.deepEqual(page.errors, []);
    await context.close();
    return end;
  }

  for (const script of scripts) {
    test(`${script.name} ends on the same screen and state`, async () => {
      const headless = onTheHeadlessHost(script);
      const page = await replayed('flat-out', script);
      assert.deepEqual(page.result, { status: 0, replayed: true, problem: '' });
      assert.ok(headless.digest.ticks > 100, `${headless.digest.ticks} ticks played`);
      assert.deepEqual(page.digest, headless.digest);
    });
  }

  test('a recording picked in the page plays at normal speed to the same end', async () => {
    // The instructions stood 300 ms; every other wait, none (a script with
    // no WAIT line at all would hold each for a second).
    const text = '1 SPACE\n2 WAIT 300\n2 SPACE\n+40 LEFT\n+20 UP\n+30 ESC\n+1 !\n+1 n\n+1 SPACE\n';
    const script = { name: 'short.keys', text };
    const headless = onTheHeadlessHost(script);
    const page = await openPage(suite.browser, suite.server.url);
    const file = path.join(dir, script.name);
    await page.locator('#recording').setInputFiles(file);
    const end = await waitForEnd(page);
    assert.deepEqual(end.result, { status: 0, replayed: true, problem: '' });
    assert.deepEqual(end.digest, headless.digest);
  });

  test('a replay that no longer shows what its recording saw stops, saying where', async () => {
    const text = '1 SPACE\n2 SPACE\n50 CHECK 0123456789abcdef 0123456789abcdef\n+100 END\n';
    const end = await replayed('flat-out', { name: 'diverging.keys', text });
    assert.equal(end.result.status, 3);
    assert.match(end.result.problem, /diverged/);
  });

  test('a recording that cannot be played is refused before the game starts, saying why', async () => {
    const foreign = suite.server.url.replace('127.0.0.1', 'localhost');
    const cases = [
      { keys: 'recordings/bad.keys', text: '1 SPACE\n2 SPACEBAR\n', problem: /^bad\.keys:2: / },
      { keys: 'recordings/late.keys', text: '5 SPACE\n3 SPACE\n', problem: /^late\.keys:2: / },
      // Another origin, though the same machine: the page at 127.0.0.1 fetches nothing from localhost.
      { keys: `${suite.server.url.replace('127.0.0.1', 'localhost')}recordings/won.keys`, text: '', problem: /not a file of this site/ },
      // A file of this site that leads to another one: judged where it leads.
      { keys: 'recordings/away.keys', redirect: `${foreign}recordings/won.keys`, problem: /not a file of this site/ },
      // A malformed address is not found, in words.
      { keys: 'a%ZZ.keys', text: '', problem: /^a%ZZ\.keys: not found/ },
      { keys: 'recordings/missing.keys', status: 404, problem: /^missing\.keys: not found on this site$/ },
    ];
    for (const c of cases) {
      const context = await suite.browser.newContext();
      await context.route(`${suite.server.url}recordings/*`, (route) => route.fulfill(c.redirect
        ? { status: 302, headers: { Location: c.redirect } } : { status: c.status ?? 200, body: c.text }));
      // The other site would hand its file to anyone.
      await context.route(`${foreign}recordings/*`, (route) => route.fulfill({
        headers: { 'Access-Control-Allow-Origin': '*' }, body: readFileSync(path.join(testData, 'won_game.keys'), 'utf8') }));
      const page = await openPage(context, `${suite.server.url}?keys=${encodeURIComponent(c.keys)}`);
      const end = await waitForEnd(page);
      assert.equal(end.result.status, 2, c.keys);
      assert.match(end.result.problem, c.problem, c.keys);
      assert.match(await page.locator('#end-text').textContent(), /cannot be played/, c.keys);
      await context.close();
    }
  });

  test('an empty ?keys= asks for no replay: the game starts as it does without it', async () => {
    for (const query of ['?keys=', '?keys=%20']) {
      const page = await openPage(suite.browser, `${suite.server.url}${query}`);
      await waitForState(page, (s) => s.read >= 1);
      assert.equal(await page.evaluate(() => [Module.page.replaying, Module.page.result]).then(JSON.stringify),
        '[false,null]', query);
      assert.deepEqual(page.errors, [], query);
      await page.close();
    }
  });
});
