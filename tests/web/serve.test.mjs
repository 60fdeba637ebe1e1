// scripts/web --serve: a port that is no port is refused before the page is
// built, a port in use is said in one line, and the address printed is the
// one the page is served on.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

test('the address printed is the one served', async () => {
  const server = await servePage({ asReadme: true });
  try {
    const response = await fetch(server.url);
    assert.equal(response.status, 200);
    assert.match(await response.text(), /<title>KELVORA<\/title>/);
  } finally {
    server.close();
  }
});

