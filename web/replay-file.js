// The recording the page replays, as the bytes of its file, however it came:
// ?keys=URL of this site, or a file picked here and kept in the browser's
// database while the page starts again with it (a kept game of the page's
// list too). No more than a byte beyond the game's own limit on a script is
// ever read, so that the game refuses a longer one in the words the desktop
// uses, and a file the browser cannot keep is refused in the page's note.
'use strict';

const KelvoraReplayFile = (() => {
  const database = 'kelvora';
  const table = 'picked';
  const key = 'recording';
  let largest = null;  // the game's limit, once the game has asked for its recording

  // One request in a transaction of its own; its result once it is done.
  const request = (mode, ask) => new Promise((resolve, reject) => {
    const opening = indexedDB.open(database, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(table);
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      let asked;
      try {
        const transaction = db.transaction(table, mode);
        asked = ask(transaction.objectStore(table));
        transaction.oncomplete = () => {
          db.close();
          resolve(asked.result);
        };
        transaction.onabort = transaction.onerror = () => {
          db.close();
          reject(transaction.error ?? asked.error);
        };
      } catch (e) {
        db.close();
        reject(e);
      }
    };
  });

  // The bytes of a response, no more than `limit` of them.
  async function bytesOf(response, limit) {
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    while (size < limit) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(Math.min(size, limit));
    let at = 0;
    for (const chunk of chunks) {
      const part = chunk.subarray(0, bytes.length - at);
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // A recording of this site only, judged where the address leads in the
  // end: a redirect to another site is refused as that site's file.
  async function fromSite(keys) {
    let url, name;
    try {
      url = new URL(keys, location.href);
      name = decodeURIComponent(url.pathname.split('/').pop()) || keys;
    } catch {
      return { name: keys, problem: 'not found: that is not a well-formed address' };
    }
    if (url.origin !== location.origin) return { name: keys, problem: 'not a file of this site' };
    let response;
    try {
      // A same-origin request fails at a redirect that leaves the site.
      response = await fetch(url, { mode: 'same-origin' });
    } catch (e) {
      return { name, problem: `not a file of this site, or the network failed (${e.message})` };
    }
    if (new URL(response.url || url.href).origin !== location.origin) {
      response.body?.cancel().catch(() => {});
      return { name, problem: 'not a file of this site' };
    }
    if (response.status === 404) return { name, problem: 'not found on this site' };
    if (!response.ok) return { name, problem: `${response.status} ${response.statusText}` };
    return { name, bytes: await bytesOf(response, largest + 1) };
  }

  async function kept() {
    const recording = await request('readonly', (store) => store.get(key));
    await request('readwrite', (store) => store.delete(key));
    return recording ?? null;
  }

  const problemOf = (e) => (e && e.name ? `${e.name}: ${e.message}` : String(e));

  return {
    // What the page was asked to replay, for the game that reads at most
    // `limit` bytes of a script: {name, bytes}, {name, problem}, or null.
    async take(params, limit) {
      largest = limit;
      try {
        if (params.has('picked')) return await kept();
        // ?keys= with no file named asks for no replay.
        const keys = params.get('keys');
        return keys === null || keys.trim() === '' ? null : await fromSite(keys);
      } catch (e) {
        return { name: params.get('keys') ?? 'the picked recording', problem: problemOf(e) };
      }
    },

    // Keeps a file to replay for the page that starts again with it; false,
    // and the reason in the page's note, when the browser cannot keep it.
    async keep(file) {
      const notice = document.getElementById('note');
      notice.textContent = '';
      try {
        const bytes = new Uint8Array(await file.slice(0, largest === null ? file.size : largest + 1).arrayBuffer());
        await request('readwrite', (store) => store.put({ name: file.name, bytes }, key));
        return true;
      } catch (e) {
        notice.textContent = `${file.name} cannot be replayed: the browser cannot keep it (${problemOf(e)})`;
        return false;
      }
    },
  };
})();
