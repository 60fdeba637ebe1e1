// What the game shows and asks, as the page follows it: the screen on the
// body (data-screen: the hint under the title, the touch controls), and in
// words for a screen reader (a live region): the title, the instructions'
// prompt, the game-end box's "try again? y/n" as the game writes it, PAUSED,
// and how the run ended. The page looks each time the game sleeps, so that
// nothing runs for it while the game waits.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const region = document.getElementById('said');
  const canvas = document.getElementById('screen');
  // kelvora_controls()'s screens, by number, and what the page says of them.
  const screens = ['', 'title', 'instructions', 'building', 'won', 'lost', 'farewell'];
  const asked = ['any', 'play', 'riding', 'answer'];
  const words = {
    title: 'KELVORA, the title. Any key starts the game; on a touch screen, a tap.',
    instructions: 'The instructions. Press any key now to continue.',
    building: 'The building: the game is on.',
    won: 'YOU WIN!!! try again? y/n',
    lost: 'YOU LOSE!! try again? y/n',
    farewell: 'What people are saying about KELVORA. Press any key to end.',
  };
  const watchers = [];
  let seen = null;  // kelvora_controls() and whether the screen shows, as last told
  let now = { asked: '', screen: '', carFloor: 0, givingUp: false };

  const say = (text) => {
    if (region && region.textContent !== text) region.textContent = text;
  };
  const tell = () => {
    if (document.body.dataset.screen !== now.screen) document.body.dataset.screen = now.screen;
    if (!kelvora.keys?.paused) say(words[now.screen] ?? '');
    for (const watcher of watchers) watcher(now);
  };

  // What the game asks while its screen shows; nothing before (a tap then
  // would be a tap on nothing).
  const follow = () => {
    if (!window.Module?.calledRun || Module.page?.result) return;
    const controls = Module._kelvora_controls();
    const shown = !canvas.hidden;
    if (seen && seen.controls === controls && seen.shown === shown) return;
    seen = { controls, shown };
    now = shown ? {
      asked: asked[controls & 15] ?? '',
      carFloor: (controls >> 4) & 15,
      givingUp: (controls & 256) !== 0,
      screen: screens[(controls >> 12) & 15] ?? '',
    } : { asked: '', screen: '', carFloor: 0, givingUp: false };
    tell();
  };

  kelvora.keys?.watch((paused) => say(paused ? 'PAUSED' : words[now.screen] ?? ''));

  kelvora.said = {
    follow,
    // The run has ended, as `text` says.
    ended(text) {
      now = { asked: 'over', screen: '', carFloor: 0, givingUp: false };
      tell();
      say(text);
    },
    // `watcher(now)` is told of every change: {asked, screen, carFloor, givingUp}.
    watch(watcher) {
      watchers.push(watcher);
      watcher(now);
    },
    get now() { return now; },
  };
})();
