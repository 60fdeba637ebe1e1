// The page as an installed app: its manifest and icons, and a game that
// starts without a network once the page has been visited; all of it
// within the page's 300 KB, compressed as a server sends it.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { describe, pageDir, servedSuite, servePage, test, waitForState } from './support.mjs';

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
    assert.equal(manifest.orientation, 'any');
    assert.equal(new URL(manifest.start_url, href).href, suite.server.url);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    const sizes = manifest.icons.map((icon) => icon.sizes);
    assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), `icons of ${sizes}`);
    for (const icon of manifest.icons) {
      const response = await fetch(new URL(icon.src, href));
      assert.equal(response.status, 200, icon.src);
      assert.equal(icon.type, 'image/png');
      const png = Buffer.from(await response.arrayBuffer());
      assert.equal(png.toString('latin1', 1, 4), 'PNG', `${icon.src} is a PNG`);
      // The size the manifest says, from the PNG's header.
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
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

  test('the page is under 300 KB as a server compresses it', () => {
    let total = 0;
    for (const file of readdirSync(pageDir)) total += gzipSync(readFileSync(path.join(pageDir, file)), { level: 9 }).length;
    assert.ok(total < 300 * 1024, `${total} bytes`);
  });
});
