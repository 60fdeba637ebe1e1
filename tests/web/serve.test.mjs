// scripts/web --serve: a port that is no port is refused before the page is
// built, a port in use is said in one line, and the address printed is the
// one the page is served on, compressed as the browser accepts it and with
// the cache lifetimes of a host.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { servePage, test } from './support.mjs';

const script = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/web');
const run = (args) => spawnSync(script, args, { encoding: 'utf8' });

test('a port that is not a port is refused at once, with nothing built', () => {
  for (const port of ['junk', '-1', '99999', '65536', '8000x', '']) {
    const r = run(['--serve', '--port', port]);
    assert.equal(r.status, 2, port);
    assert.equal(r.stdout, '', `${port}: nothing built`);
    assert.equal(r.stderr,
      `scripts/web: --port takes a number from 1 to 65535 (or 0, any free port), not '${port}'\n`, port);
  }
  assert.equal(run(['--serve', '--port']).stderr, 'usage: scripts/web [--serve [--port N]]\n');
});

test('a port in use is said in one line, before the build', async () => {
  const taken = createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  const { port } = taken.address();
  const r = run(['--serve', '--port', String(port)]);
  taken.close();
  assert.equal(r.status, 1);
  assert.equal(r.stdout, '', 'nothing built');
  assert.equal(r.stderr, `scripts/web: cannot serve on 127.0.0.1:${port}: Address already in use\n`);
});

// A request as a browser makes it, the answer's headers and its bytes as
// they came (fetch would undo the compression).
const get = (url, headers = {}) => new Promise((resolve, reject) => {
  http.get(url, { headers }, (response) => {
    const chunks = [];
    response.on('data', (chunk) => chunks.push(chunk));
    response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
  }).on('error', reject);
});

test('the address printed is the one served, compressed and with its cache lifetimes', async () => {
  const server = await servePage({ asReadme: true });
  try {
    const response = await fetch(server.url);
    assert.equal(response.status, 200);
    const text = await response.text();
    assert.match(text, /<title>KELVORA<\/title>/);

    // Compressed when the browser takes it, as it is when it does not.
    const plain = await get(server.url);
    const zipped = await get(server.url, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(zipped.headers['content-encoding'], 'gzip');
    assert.equal(zipped.headers.vary, 'Accept-Encoding');
    assert.deepEqual(gunzipSync(zipped.body), plain.body);
    const refused = await get(server.url, { 'Accept-Encoding': 'gzip;q=0, identity' });
    assert.equal(refused.headers['content-encoding'], undefined, 'gzip;q=0 is a refusal');

    // The page and its worker are asked for anew, each time; a file by the
    // name its content gives it is kept for good; the same file by another
    // hash is not.
    const versioned = [...text.matchAll(/(?:src|href)="([\w.-]+\?v=[0-9a-f]+)"/g)].map((m) => m[1]);
    assert.ok(versioned.some((v) => v.startsWith('kelvora.wasm?v=')), 'the game by its content');
    assert.ok(versioned.length >= 10, `the page's files by their content: ${versioned}`);
    const cases = [
      ['', 'no-cache'], ['index.html', 'no-cache'], ['sw.js', 'no-cache'], ['manifest.webmanifest', 'no-cache'],
      ...versioned.map((v) => [v, 'public, max-age=31536000, immutable']),
      [versioned[0].replace(/v=[0-9a-f]+/, 'v=0123456789ab'), 'no-cache'],
    ];
    for (const [file, lifetime] of cases) {
      const answer = await get(new URL(file, server.url), { 'Accept-Encoding': 'gzip' });
      assert.equal(answer.status, 200, file);
      assert.equal(answer.headers['cache-control'], lifetime, file);
    }
    const wasm = await get(new URL(versioned.find((v) => v.startsWith('kelvora.wasm')), server.url), { 'Accept-Encoding': 'gzip' });
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.equal(wasm.headers['content-encoding'], 'gzip');
    assert.ok(wasm.body.length < gunzipSync(wasm.body).length * 0.6, 'the game is sent compressed');
    // Asked for anew, an unchanged file is not sent again.
    const again = await get(server.url, { 'If-None-Match': plain.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    assert.equal((await get(new URL('no-such-file', server.url))).status, 404);
    assert.equal((await get(new URL('../../etc/passwd', server.url))).status, 404);
  } finally {
    server.close();
  }
});

