// The page without a network, or with a bad one: one build of the page is
// kept whole, as it was fetched when this worker was installed, and the
// page starts from it whenever the network does not give a good answer.
// The page itself (its address, with any switches: ?touch, ?keys=...) is
// asked of the network first, so that a page that changed is the new page
// at once; its scripts have names that change with their content and come
// from the kept copy, or from the network when the page is of a newer build
// (which brings its own worker, which keeps that build whole in its turn).
// An answer is good when it is a success, of this site, not redirected,
// of the type its file has (a captive portal's page in place of a script
// is not), and the page's own (it names its build), and when it comes
// within a few seconds. Other requests (a recording to replay) are left
// alone.
'use strict';

const version = '@KELVORA_VERSION@';
const store = `kelvora-${version}`;
const files = [
  @KELVORA_KEPT_FILES@,
];
const scope = self.registration.scope;
const kept = new Set(files.map((f) => new URL(f, scope).href));
const page = new URL('./', scope).href;
// Long enough for a slow phone network, short enough that a network that
// does not answer starts the kept copy soon.
const patienceMs = 4000;

const types = { '': 'text/html', html: 'text/html', js: 'javascript', css: 'text/css', wasm: 'application/wasm',
  png: 'image/png', webmanifest: 'json' };
const typeOf = (url) => {
  const name = new URL(url).pathname.split('/').pop();
  return types[name.includes('.') ? name.split('.').pop() : ''];
};

// The network's answer for `url`, or null when it is not a good one.
async function fetchGood(url) {
  const abort = new AbortController();
  const late = setTimeout(() => abort.abort(), patienceMs);
  try {
    const response = await fetch(url, { cache: 'no-cache', signal: abort.signal, credentials: 'same-origin' });
    const type = response.headers.get('Content-Type') ?? '';
    if (!response.ok || response.type !== 'basic' || response.redirected || !type.includes(typeOf(url))) return null;
    // The whole body within the time too: a network that stalls in the
    // middle gives no half file. Kept as it is, decoded.
    const headers = { 'Content-Type': type };
    if (url !== page) return new Response(await response.arrayBuffer(), { headers });
    const text = await response.text();
    const build = /<meta name="kelvora-version" content="([0-9a-f]+)">/.exec(text);
    if (!build) return null;
    const good = new Response(text, { headers });
    good.build = build[1];
    return good;
  } catch {
    return null;
  } finally {
    clearTimeout(late);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const answers = await Promise.all(files.map((f) => fetchGood(new URL(f, scope).href)));
    const missing = files.filter((f, i) => !answers[i]);
    // A build half fetched is not kept: the one before stays.
    if (missing.length) throw new Error(`the page's files could not be fetched: ${missing.join(', ')}`);
    if (answers[0].build !== version) throw new Error(`the server has another build of the page than ${version}`);
    const cache = await caches.open(store);
    await Promise.all(files.map((f, i) => cache.put(new URL(f, scope).href, answers[i])));
    await self.skipWaiting();
  })());
});
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) if (name !== store && name.startsWith('kelvora')) await caches.delete(name);
  await self.clients.claim();
})()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const navigation = request.mode === 'navigate' && [page, `${page}index.html`].includes(url.origin + url.pathname);
  const key = navigation ? page : request.url;
  if (!kept.has(key) && !(url.origin === self.location.origin && url.searchParams.has('v'))) return;
  event.respondWith((async () => {
    const cache = await caches.open(store);
    const versioned = url.searchParams.has('v');
    if (versioned) {
      const copy = await cache.match(key);
      if (copy) return copy;
    }
    const fresh = await fetchGood(key);
    if (fresh) {
      // The page of this build is kept as it now is; a newer build's is not.
      if (kept.has(key) && (!navigation || fresh.build === version)) await cache.put(key, fresh.clone());
      return fresh;
    }
    const copy = await cache.match(key);
    if (copy) return copy;
    // Nothing kept: the network's own answer, whatever it is.
    return fetch(request);
  })());
});
