// The page's recordings: the game records every run it plays in the page as
// the window records one (kelvora_recording in the module gives it, ended
// where the game stands while it runs). The button downloads it as .keys;
// the page keeps the last few in localStorage, each as it stood when the run
// ended or the page was left, and replays one picked from the list (by a
// click, or Enter: the list's arrow keys only move along it). Each run is
// kept under a name of its own, its start time and a random part, so that
// two tabs started in the same second keep two games; the list says when
// each started, in words.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const storeKey = 'kelvora.recordings';
  const kept = 5;
  // Characters; localStorage holds a few million in all. An hour of play
  // takes a few tens of thousands.
  const largest = 200000;
  const list = document.getElementById('kept');
  const note = document.getElementById('note');
  const started = new Date();
  const id = (crypto.randomUUID?.() ?? `${Math.random()}`.slice(2)).replace(/-/g, '').slice(0, 8);
  const fileName = `kelvora-${kelvora.capture.stamp(started)}-${id}.keys`;
  const name = () => fileName;
  const inWords = (when) => when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'medium' });
  let recording = false;  // this run is a game played here, not a replay

  const say = (text) => {
    if (note) note.textContent = text;
  };

  const stored = () => {
    try {
      const entries = JSON.parse(localStorage.getItem(storeKey));
      return Array.isArray(entries) ? entries.filter((e) => typeof e?.name === 'string' &&
        typeof e?.text === 'string') : [];
    } catch {
      return [];
    }
  };

  const showList = () => {
    if (!list) return;
    const entries = stored();
    list.replaceChildren(new Option(entries.length ? 'Replay a kept game' : 'No kept games', ''),
      ...entries.map((e, i) => {
        const when = new Date(e.started);
        const tag = /-([0-9a-f]{8})\.keys$/.exec(e.name)?.[1];
        const words = Number.isNaN(when.getTime()) ? e.name : `The game of ${inWords(when)}${tag ? ` (${tag})` : ''}`;
        const option = new Option(words, String(i));
        option.title = e.name;
        return option;
      }));
    list.disabled = entries.length === 0;
  };

  // The run's recording as it stands; empty before the game reached its
  // screen, and from a module that has stopped on an error.
  const current = () => {
    if (!recording || !window.Module?.calledRun) return '';
    try {
      return Module.UTF8ToString(Module._kelvora_recording());
    } catch {
      return '';
    }
  };

  // A recording worth keeping holds a key the player typed.
  const played = (text) => /^\d+ (?!WAIT |CHECK |END)\S/m.test(text);

  // This run's entry, newest first, in place of the one it had; the oldest
  // go when there are too many or storage is full. True when kept.
  const keep = () => {
    const text = current();
    if (!played(text)) return false;
    if (text.length > largest) {
      say(`This game's recording (${Math.round(text.length / 1000)} kB) is too large to keep in the page: ` +
        'download it instead.');
      return false;
    }
    const entries = [{ name: name(), started: started.toISOString(), text },
      ...stored().filter((e) => e.name !== name())].slice(0, kept);
    while (entries.length > 0) {
      try {
        localStorage.setItem(storeKey, JSON.stringify(entries));
        showList();
        return true;
      } catch {
        entries.pop();
      }
    }
    say('The page cannot keep recordings here (its storage is full or turned off): download it instead.');
    return false;
  };

  kelvora.recordings = {
    // The game starts; `replaying` a recording, it records nothing.
    begin(replaying) { recording = !replaying; },
    // The run has ended: its recording is whole.
    ended() { keep(); },
    keep,
  };

  document.getElementById('save-recording')?.addEventListener('click', () => {
    const text = current();
    if (!text) {
      say(recording ? 'Nothing recorded yet: the game records from its first screen on.'
        : 'A replay records nothing: its recording is the file it plays.');
      return;
    }
    kelvora.capture.download(new Blob([text], { type: 'text/plain' }), name());
    keep();
  });
  // A pick by the mouse or a finger comes as a change alone; the keyboard's
  // changes come after its keys, and only Enter replays.
  let keyed = false;
  const replayPicked = () => {
    const entry = stored()[Number(list.value)];
    if (list.value !== '' && entry) kelvora.replay(entry.name, entry.text);
  };
  list?.addEventListener('keydown', (e) => {
    keyed = e.key !== 'Enter';
    if (e.key === 'Enter') {
      e.preventDefault();
      replayPicked();
    }
  });
  list?.addEventListener('keyup', () => {
    keyed = false;
  });
  list?.addEventListener('change', () => {
    if (!keyed) replayPicked();
  });
  // Leaving the page mid-game loses nothing: the game so far is kept.
  window.addEventListener('pagehide', () => {
    if (!window.Module?.page?.result) keep();
  });
  showList();
})();
