// The page as an installed app: its manifest and icons, and a game that
// starts without a network once the page has been visited; all of it
// within the page's 300 KB, compressed as a server sends it.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { decodePng, describe, pageDir, servedSuite, servePage, test, waitForState } from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The page's files as a server gives them, until `answer` says how it goes
// wrong: an error status (404, 502, 503), a captive portal's login page of
// its own for every address, no answer at all (silent), or no server (gone).
async function badServer(dir) {
  const types = { html: 'text/html', js: 'text/javascript', css: 'text/css', wasm: 'application/wasm', png: 'image/png',
    webmanifest: 'application/manifest+json' };
  const waiting = new Set();
  const server = createServer((request, response) => {
    const answer = state.answer;
    state.asked[answer] = (state.asked[answer] ?? 0) + 1;
    if (answer === 'gone') {
      request.socket.destroy();
      return;
    }
    if (answer === 'silent') {
      // Thirty seconds without a word, or until the server closes.
      waiting.add(response);
      const end = setTimeout(() => response.destroy(), 30000);
      response.on('close', () => {
        clearTimeout(end);
        waiting.delete(response);
      });
      return;
    }
    if (answer === 'portal') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><title>Sign in to the network</title><form>Accept the terms to go on</form>');
      return;
    }
    if (answer !== 'ok') {
      response.writeHead(Number(answer), { 'Content-Type': 'text/html' });
      response.end(`<h1>${answer}</h1>`);
      return;
    }
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    let body;
    try {
      body = readFileSync(path.join(dir, path.basename(name)));
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[name.split('.').pop()] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const state = {
    answer: 'ok',
    asked: {},
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      for (const response of waiting) response.destroy();
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
  return state;
}

describe('the page installed and offline', () => {
  const suite = servedSuite();

  test('the manifest names the game, opens it standalone and gives icons that load', async () => {
    const page = await suite.browser.newPage();
    await page.goto(suite.server.url);
    const href = await page.evaluate(() => document.querySelector('link[rel=manifest]')?.href);
    assert.ok(href, 'the page links its manifest');
    const manifest = await (await fetch(href)).json();
    assert.equal(manifest.name, 'KELVORA');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name that fits under an icon');
    assert.equal(manifest.display, 'standalone');
    // The page lays itself out for either orientation.
    assert.equal(manifest.orientation, 'any');
    assert.equal(new URL(manifest.start_url, href).href, suite.server.url);
    assert.equal(new URL(manifest.id, href).href, suite.server.url, 'an id of its own');
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    assert.ok(manifest.description.length > 40, 'a description');
    for (const purpose of ['any', 'maskable']) {
      const sizes = manifest.icons.filter((icon) => icon.purpose === purpose).map((icon) => icon.sizes);
      assert.deepEqual(sizes.sort(), ['192x192', '512x512'], `${purpose} icons`);
    }
    // The size the manifest says, from the PNG's header.
    const png = async (src) => {
      const response = await fetch(new URL(src, href));
      assert.equal(response.status, 200, src);
      assert.equal(response.headers.get('content-type'), 'image/png', src);
      const bytes = Buffer.from(await response.arrayBuffer());
      assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${src} is a PNG`);
      return bytes;
    };
    const sizeOf = (bytes) => `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
    for (const icon of manifest.icons) {
      assert.equal(icon.type, 'image/png');
      const bytes = await png(icon.src);
      assert.equal(sizeOf(bytes), icon.sizes, icon.src);
      if (icon.purpose === 'maskable') {
        // Drawn within the middle 80% circle a launcher may cut it to: the
        // corners, outside it, are the black background.
        const { rgb, width } = decodePng(bytes);
        for (const [x, y] of [[0, 0], [width - 1, 0], [0, width - 1], [width - 1, width - 1], [Math.round(width * 0.12), Math.round(width * 0.12)]])
          assert.deepEqual(rgb(x, y), [0, 0, 0], `${icon.src} at ${x}, ${y}`);
      }
    }
    const forms = manifest.screenshots.map((shot) => shot.form_factor).sort();
    assert.deepEqual(forms, ['narrow', 'wide'], 'screenshots for a phone and a wide screen');
    for (const shot of manifest.screenshots) {
      const [w, h] = shot.sizes.split('x').map(Number);
      assert.equal(sizeOf(await png(shot.src)), shot.sizes, shot.src);
      assert.equal(w > h, shot.form_factor === 'wide', `${shot.src} is ${shot.form_factor}`);
      assert.ok(shot.label, `${shot.src} has a label`);
    }
    // For iOS's home screen and the search engines.
    const apple = await page.evaluate(() => document.querySelector('link[rel=apple-touch-icon]')?.href);
    assert.equal(sizeOf(await png(apple)), '180x180', 'the apple-touch-icon');
    const description = await page.evaluate(() => document.querySelector('meta[name=description]')?.content);
    assert.ok(description?.length > 40, 'the page describes itself');
    await page.close();
  });

  test('once visited, the page starts the game with its server gone, as it last was', async () => {
    // A copy of the page on a server of its own, changed and then stopped.
    const dir = mkdtempSync(path.join(tmpdir(), 'kelvora-offline-'));
    cpSync(pageDir, dir, { recursive: true });
    const own = await servePage({ dir });
    // Stopped in the middle, and in any case at the end.
    try {
      const context = await suite.browser.newContext();
      const page = await context.newPage();
      await page.goto(`${own.url}?touch`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller);
      await waitForState(page, (state) => state.read >= 1);
      const unkept = await page.evaluate(async () => {
        const store = (await caches.keys()).find((name) => name.startsWith('kelvora-'));
        const kept = new Set((await (await caches.open(store)).keys()).map((r) => r.url));
        return performance.getEntriesByType('resource').map((e) => e.name)
          .filter((url) => url.startsWith(location.origin) && !kept.has(url));
      });
      assert.deepEqual(unkept, [], 'every file the page fetched is kept');

      const index = path.join(dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>KELVORA</title>', '<title>KELVORA 2</title>'));
      await page.reload();
      assert.equal(await page.title(), 'KELVORA 2', 'a changed page is the new page at once');

      await own.close();
      assert.ok(await fetch(own.url).then(() => false, () => true), 'the server is gone');
      await page.reload();
      await waitForState(page, (state) => state.read >= 1);
      assert.equal(await page.title(), 'KELVORA 2', 'offline, the page as it was last fetched');
      assert.equal(await page.evaluate(() => document.getElementById('screen').hidden), false, 'the title shows');
      assert.equal(await page.locator('#touch-pad').count(), 1, 'its touch controls too');
      await context.close();
    } finally {
      await own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a server that answers badly, or not at all, gets the kept copy started, never kept', async () => {
    const server = await badServer(pageDir);
    try {
      const context = await suite.browser.newContext();
      const page = await context.newPage();
      await page.goto(server.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller);
      await waitForState(page, (state) => state.read >= 1);
      const build = () => page.evaluate(() => document.querySelector('meta[name=kelvora-version]')?.content);
      const kept = await build();
      // Each answer in turn; the page starts from its kept copy each time, the
      // slow network's within the worker's few seconds.
      for (const answer of ['404', '502', '503', 'portal', 'silent', 'portal', 'gone']) {
        server.answer = answer;
        await page.reload({ timeout: 20000 });
        await waitForState(page, (state) => state.read >= 1);
        assert.equal(await build(), kept, `${answer}: the kept copy`);
        assert.equal(await page.title(), 'KELVORA', answer);
      }
      assert.ok(server.asked.portal > 0 && server.asked.silent > 0, 'the bad answers were asked for');
      await context.close();
    } finally {
      await server.close();
    }
  });

  test('after an offline start and a changed build, one reload runs the new page with its new scripts', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'kelvora-rebuilt-'));
    const source = mkdtempSync(path.join(tmpdir(), 'kelvora-source-'));
    cpSync(pageDir, dir, { recursive: true });
    let own = await servePage({ dir });
    const port = Number(new URL(own.url).port);
    try {
      const context = await suite.browser.newContext();
      const page = await context.newPage();
      await page.goto(own.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller);
      await waitForState(page, (state) => state.read >= 1);
      const first = await page.evaluate(() => document.querySelector('meta[name=kelvora-version]').content);

      // Offline: the kept build starts.
      await own.close();
      await page.reload();
      await waitForState(page, (state) => state.read >= 1);

      // A changed build, put together as the build puts it, served again.
      cpSync(path.join(root, 'web'), source, { recursive: true });
      const pageJs = path.join(source, 'page.js');
      writeFileSync(pageJs, `${readFileSync(pageJs, 'utf8')}\nwindow.kelvoraRebuilt = true;\n`);
      const index = path.join(source, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>KELVORA</title>', '<title>KELVORA rebuilt</title>'));
      const assembled = spawnSync('cmake', [`-DWEB_DIR=${source}`, `-DGAME_DIR=${dir}`, `-DIMAGES_DIR=${dir}`, `-DOUT=${dir}`,
        '-P', path.join(root, 'web/assemble.cmake')], { encoding: 'utf8' });
      assert.equal(assembled.status, 0, assembled.stderr);
      own = await servePage({ dir, port });

      await page.reload();
      await waitForState(page, (state) => state.read >= 1);
      const now = await page.evaluate(() => ({
        title: document.title,
        script: window.kelvoraRebuilt === true,
        build: document.querySelector('meta[name=kelvora-version]').content,
      }));
      assert.deepEqual(now, { title: 'KELVORA rebuilt', script: true, build: now.build }, 'the new page and its new script');
      assert.notEqual(now.build, first, 'a build of its own');
      await context.close();
    } finally {
      await own.close();
      rmSync(dir, { recursive: true, force: true });
      rmSync(source, { recursive: true, force: true });
    }
  });

  test('the page is under 300 KB as a server compresses it', () => {
    let total = 0;
    for (const file of readdirSync(pageDir)) total += gzipSync(readFileSync(path.join(pageDir, file)), { level: 9 }).length;
    assert.ok(total < 300 * 1024, `${total} bytes`);
  });
});
