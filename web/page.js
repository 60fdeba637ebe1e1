// The page around the game: the canvas, the keyboard, the timers the game
// sleeps on, the pause of a hidden tab, and the recording to replay
// (?keys=URL of this site, or a file picked here: replay-file.js). The game
// itself is kelvora.js and kelvora.wasm, by the names the page's preload
// links give them; its host calls Module.page. The picture, the page's own
// keys, the screenshot, the recordings, full screen and what the page says
// of the game are KelvoraPage's (picture.js, page-keys.js, capture.js,
// recordings.js, full-screen.js, said.js).
'use strict';

(() => {
  const kelvora = window.KelvoraPage;
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const params = new URLSearchParams(location.search);
  let running = false;

  // The game sleeps on wait(); a key or the tab's coming and going ends the
  // sleep early, so that a prompt answers at once and a pause starts at once.
  let sleeper = null;
  const wake = () => {
    const s = sleeper;
    sleeper = null;
    if (s) s();
  };
  // A zero-delay turn of the event loop: setTimeout(0) is held to 4 ms.
  const turns = new MessageChannel();
  const turnsWaiting = [];
  turns.port1.onmessage = () => turnsWaiting.shift()();

  const page = {
    replaying: false,  // the game plays a recording's keys
    // The recording to replay, for a game that reads at most `largest` bytes;
    // the game asks for it as it starts.
    async recording(largest) {
      const taken = await KelvoraReplayFile.take(params, largest);
      page.replaying = !!taken && !taken.problem;
      kelvora.recordings.begin(page.replaying);
      return taken;
    },
    flatOut: params.has('flat-out'),  // for the tests: no sleeping, as the headless host
    result: null,  // how the run ended
    idle: false,  // the game waits for news only (a key at a prompt, the tab shown again)
    wake,  // the page's other controls have news for the game (touch.js, gamepad.js)
    endWanted: false,  // the player ended the replay

    show(shown) {
      canvas.hidden = !shown;
      if (shown) canvas.focus();
      kelvora.said.follow();
      kelvora.fullScreen.hold();
    },
    present: kelvora.picture.present,
    hidden() { return document.hidden || kelvora.keys.paused; },
    wait(ms) {
      // What the game asks now, looked at once the game has slept.
      queueMicrotask(kelvora.said.follow);
      return new Promise((resolve) => {
        if (ms === 0) {
          turnsWaiting.push(resolve);
          turns.port2.postMessage(0);
          return;
        }
        const timer = ms > 0 ? setTimeout(wake, ms) : 0;
        page.idle = ms < 0;
        sleeper = () => {
          clearTimeout(timer);
          page.idle = false;
          resolve();
        };
      });
    },
    ended(status, replayed, problem) {
      kelvora.keys.ended();
      kelvora.recordings.ended();
      if (status !== 0 && !problem) problem = lastWord;
      showEnd({ status, replayed: !!replayed, problem },
        problem && !replayed ? `The recording cannot be played: ${problem}`
        : problem ? `The replay stopped: ${problem}`
        : replayed ? 'The recording has ended.'
        : 'Thank you for playing KELVORA.');
    },
  };

  // The game's module itself failed (it could not be loaded, ran out of
  // memory, or stopped on an error): the page says so rather than go blank.
  const failed = (what) => {
    if (page.result) return;
    kelvora.keys.ended();
    kelvora.recordings.ended();
    showEnd({ status: 1, replayed: false, problem: what }, `The game stopped: ${what}`);
  };

  function showEnd(result, text) {
    running = false;
    page.result = result;
    kelvora.said.ended(text);
    kelvora.fullScreen.hold();
    canvas.hidden = true;
    document.getElementById('end-text').textContent = text;
    const again = document.getElementById('again');
    again.href = location.pathname;
    document.getElementById('end').hidden = false;
    again.focus();
  }

  const modifiers = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
    (e.getModifierState('AltGraph') ? 16 : 0) | (e.getModifierState('NumLock') ? 32 : 0);

  // The module's own calls. (ccall would answer with a promise while the game
  // sleeps, taking the call for one that started to sleep itself.)
  const withStrings = (strings, call) => {
    const stack = Module.stackSave();
    try {
      return call(...strings.map((s) => {
        const size = s.length * 4 + 1;
        const at = Module.stackAlloc(size);
        Module.stringToUTF8(s, at, size);
        return at;
      }));
    } finally {
      Module.stackRestore(stack);
    }
  };

  window.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      kelvora.fullScreen.toggle();
      return;
    }
    if (kelvora.keys.take(e, { playing: running && !canvas.hidden, replaying: page.replaying })) {
      wake();
      return;
    }
    if (!running || !Module.calledRun) return;
    const gameKey = withStrings([e.code, e.key],
      (code, key) => Module._kelvora_key_down(code, key, modifiers(e), e.repeat ? 1 : 0));
    if (gameKey) e.preventDefault();
    wake();
  });
  window.addEventListener('keyup', (e) => {
    if (running && Module.calledRun) withStrings([e.code], (code) => Module._kelvora_key_up(code));
  });
  const released = () => {
    if (running && Module.calledRun) Module._kelvora_keys_released();
  };
  let tabbing = false;
  window.addEventListener('keydown', (e) => {
    tabbing = e.key === 'Tab';
  }, { capture: true });
  canvas.addEventListener('focus', () => canvas.classList.toggle('keyed', tabbing));
  canvas.addEventListener('blur', () => canvas.classList.remove('keyed'));
  window.addEventListener('blur', released);
  canvas.addEventListener('blur', released);
  document.addEventListener('visibilitychange', wake);
  // The touch controls' Pause and a pad's Start pause the game from outside
  // its sleep: it is woken to stand still at once.
  kelvora.keys.watch(wake);
  stage.addEventListener('click', () => canvas.focus());
  document.getElementById('fullscreen').addEventListener('click', kelvora.fullScreen.toggle);
  // The game cannot be started over inside a page: the page starts again
  // with the recording.
  const replay = (file) => KelvoraReplayFile.keep(file).then((kept) => {
    if (kept) location.search = params.has('flat-out') ? '?picked&flat-out' : '?picked';
  });
  kelvora.replay = (name, text) => replay(new File([text], name));
  document.getElementById('recording').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (file) replay(file);
  });

  // What the game says on its standard error ("kelvora: ...") is its last
  // word on a run that ended badly.
  let lastWord = '';
  window.Module = {
    page,
    print: (t) => console.log(t),
    printErr: (t) => {
      console.error(t);
      lastWord = t.replace(/^kelvora: /, '');
    },
    onAbort: (what) => failed(String(what ?? 'its module was aborted')),
    // The game's WebAssembly by the name the page gives it.
    locateFile: (file) => (file === 'kelvora.wasm' ? document.getElementById('game-wasm').href : file),
  };
  // A browser loads no WebAssembly from a file on disk.
  if (location.protocol === 'file:') {
    document.getElementById('end-text').textContent = 'KELVORA must be served to play in a browser: ' +
      'run scripts/web --serve in its folder and open http://127.0.0.1:8000/ (opened from disk, ' +
      'the browser refuses to load the game).';
    document.getElementById('again').hidden = true;
    document.getElementById('end').hidden = false;
    return;
  }
  running = true;
  const game = document.createElement('script');
  game.src = document.getElementById('game-script').href;
  game.onerror = () => failed('kelvora.js could not be loaded');
  document.body.appendChild(game);
})();
