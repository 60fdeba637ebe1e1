// The page takes the recordings the desktop takes, byte for byte: a large
// one plays to the headless host's end, a NUL byte is read as the desktop
// reads it, and a file that is no script, or too large for the game or for
// the browser, is refused in words. So is a game module that fails.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { describe, headlessDigest, openPage, servedSuite, test, waitForEnd } from './support.mjs';

const dir = mkdtempSync(path.join(tmpdir(), 'kelvora-web-'));
const largest = 16 << 20;  // the script reader's limit

function fileOf(name, bytes) {
  const file = path.join(dir, name);
  writeFileSync(file, bytes);
  return file;
}

function onTheHeadlessHost(name, bytes) {
  return JSON.parse(execFileSync(headlessDigest, [fileOf(name, bytes)], { encoding: 'utf8' }));
}

// About 10 MB of key lines: through the title and the instructions, then a
// hundred keys before each read of play (the buffer takes 15, the rest are
// lost, as on a PC; "y" plays again after a capture), and an END at read
// 11698.
function manyKeys() {
  const keys = ['LEFT', 'RIGHT', 'UP', 'DOWN', '1', '4', '7', 'y', 'SPACE', '2'];
  const lines = ['1 SPACE', '2 SPACE'];
  let read = 3;
  for (let size = 0; size < 10e6; ++read) {
    for (let i = 0; i < 100; ++i) {
      const line = `${read} ${keys[(read * 7 + i) % keys.length]}`;
      lines.push(line);
      size += line.length + 1;
    }
  }
  lines.push(`${read} END`);
  return Buffer.from(lines.join('\n') + '\n');
}

describe('the page takes the recordings the desktop takes', () => {
  const suite = servedSuite();

  // The page given `bytes` as ?keys=recordings/NAME of its own site, or
  // picked from a file, flat out.
  async function replayed(how, name, bytes, init) {
    const context = await suite.browser.newContext();
    await context.route(`${suite.server.url}recordings/*`, (route) => route.fulfill({ body: bytes }));
    const page = await openPage(context, how === 'keys' ? `${suite.server.url}?keys=recordings/${name}&flat-out`
      : `${suite.server.url}?flat-out`, init);
    if (how === 'picked') await page.locator('#recording').setInputFiles(fileOf(name, bytes));
    const end = await waitForEnd(page, 120000);
    end.text = await page.locator('#end-text').textContent();
    end.errors = page.errors;
    await context.close();
    return end;
  }

  test('a 10 MB recording of key lines plays flat out to the headless host\'s end', async () => {
    const bytes = manyKeys();
    assert.ok(bytes.length > 10e6, `${bytes.length} bytes`);
    const headless = onTheHeadlessHost('many.keys', bytes);
    assert.equal(headless.status, 0);
    assert.equal(headless.digest.reads, 11698, 'the run went on to its END');
    for (const how of ['keys', 'picked']) {
      const page = await replayed(how, 'many.keys', bytes);
      assert.deepEqual(page.result, { status: 0, replayed: true, problem: '' }, how);
      assert.deepEqual(page.digest, headless.digest, how);
      assert.deepEqual(page.errors, [], how);
    }
  });

  test('a NUL byte in a comment is read past, as the desktop reads it', async () => {
    const bytes = Buffer.from('1 SPACE\n2 SPACE # a \0 in a comment\n+30 END\n', 'latin1');
    const headless = onTheHeadlessHost('nul.keys', bytes);
    assert.equal(headless.digest.ticks, 29);
    const page = await replayed('keys', 'nul.keys', bytes);
    assert.deepEqual(page.result, { status: 0, replayed: true, problem: '' });
    assert.deepEqual(page.digest, headless.digest);
  });

  test('what is not a script is refused with the desktop\'s words', async () => {
    const wasm = await (await fetch(new URL('kelvora.wasm', suite.server.url))).arrayBuffer();
    const cases = [
      { what: 'a NUL byte in a key', how: 'keys', name: 'nul.keys', bytes: Buffer.from('1 SPACE\n2 SP\0CE\n', 'latin1'),
        problem: "nul.keys:2: unknown key 'SP\\x00CE'" },
      { what: 'a binary file picked', how: 'picked', name: 'game.wasm', bytes: Buffer.from(wasm),
        problem: "game.wasm:1: '\\x00asm" },
      { what: 'a picked file beyond the limit', how: 'picked', name: 'huge.keys',
        bytes: Buffer.alloc(largest + 1, '\n'), problem: 'huge.keys: more than 16 MiB: this is not an input script' },
      { what: 'a file of the site beyond the limit', how: 'keys', name: 'huge.keys',
        bytes: Buffer.alloc(largest + 4096, '\n'), problem: 'huge.keys: more than 16 MiB: this is not an input script' },
    ];
    for (const c of cases) {
      const page = await replayed(c.how, c.name, c.bytes);
      assert.equal(page.result.status, 2, c.what);
      assert.ok(page.result.problem.startsWith(c.problem), `${c.what}: ${page.result.problem}`);
      assert.equal(page.text, `The recording cannot be played: ${page.result.problem}`, c.what);
      assert.deepEqual(page.errors, [], c.what);
    }
    // The game's own module, from its own site.
    const context = await suite.browser.newContext();
    const page = await openPage(context, `${suite.server.url}?keys=kelvora.wasm`);
    const end = await waitForEnd(page);
    assert.equal(end.result.status, 2);
    assert.match(end.result.problem, /^kelvora\.wasm:1: '\\x00asm.* is not a read number/);
    await context.close();
  });

  test('a recording the browser cannot keep is refused in the page\'s note, and the game goes on', async () => {
    const context = await suite.browser.newContext();
    const page = await openPage(context, suite.server.url, () => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException('the disk is full', 'QuotaExceededError');
      };
    });
    await page.waitForFunction(() => window.Module?.calledRun);
    await page.locator('#recording').setInputFiles(fileOf('kept.keys', '1 SPACE\n2 SPACE\n+40 END\n'));
    await page.waitForFunction(() => document.getElementById('note').textContent !== '');
    assert.equal(await page.locator('#note').textContent(),
      'kept.keys cannot be replayed: the browser cannot keep it (QuotaExceededError: the disk is full)');
    assert.equal(new URL(page.url()).search, '', 'the page did not start again');
    assert.equal(await page.evaluate(() => Module.page.result), null, 'the game goes on');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a game module that fails is shown on the page in words', async () => {
    const cases = [
      { what: 'its WebAssembly broken', file: 'kelvora.wasm', fulfil: { body: 'not WebAssembly' },
        text: /^The game stopped: .+/ },
      { what: 'its script missing', file: 'kelvora.js', fulfil: { status: 404, body: '' },
        text: /^The game stopped: kelvora\.js could not be loaded$/ },
    ];
    for (const c of cases) {
      const context = await suite.browser.newContext();
      // By the name the page asks for it, which changes with its content.
      await context.route(`${suite.server.url}${c.file}?v=*`, (route) => route.fulfill(c.fulfil));
      const page = await openPage(context, suite.server.url);
      const end = await waitForEnd(page);
      assert.equal(end.result.status, 1, c.what);
      assert.match(await page.locator('#end-text').textContent(), c.text, c.what);
      assert.equal(await page.locator('#end').isVisible(), true, c.what);
      await context.close();
    }
  });
});
