// The page without a network: its files are kept as they were last
// fetched. Each of them is fetched anew while the network is there, so a
// page that changed is the new page at once; without one, the kept copy
// starts the game. Other requests (a recording to replay) are left alone.
'use strict';

const store = 'kelvora';
// The build puts in the page's files (src/CMakeLists.txt).
const files = [@KELVORA_KEPT_FILES@];
const kept = new Set(files.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // The page with its switches (?touch, ?keys=...) is the page.
  const key = request.mode === 'navigate' ? new URL('./', self.registration.scope).href : url.origin + url.pathname;
  if (request.method !== 'GET' || !kept.has(key)) return;
  event.respondWith((async () => {
    const cache = await caches.open(store);
    try {
      const response = await fetch(request, { cache: 'no-cache' });
      if (response.ok) await cache.put(key, response.clone());
      return response;
    } catch (error) {
      const copy = await cache.match(key);
      if (copy) return copy;
      throw error;
    }
  })());
});
