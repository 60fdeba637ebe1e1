// The window's own keys in the page, which never reach the game: Pause
// (or the touch controls' Pause button) stands the game still until the
// next key, which goes no further; in a
// replay Space pauses it too and ESC ends it; F12 saves the screen; Tab
// leaves the canvas for the page's controls, and from the last of them comes
// back. While the game stands still the page marks it PAUSED over the
// picture (never in the game's screen).
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const canvas = document.getElementById('screen');
  const mark = document.getElementById('paused');
  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock']);
  let paused = false;
  const watchers = [];

  const setPaused = (p) => {
    if (p === paused) return;
    paused = p;
    if (mark) mark.hidden = !p;
    for (const watcher of watchers) watcher(p);
  };

  // The page's controls in the order Tab visits them.
  const controls = () => [...document.querySelectorAll('#bar button, #bar input, #bar select, #bar a')]
    .filter((c) => !c.disabled && c.offsetParent !== null);

  kelvora.keys = {
    get paused() { return paused; },
    // A keydown: true when it is the page's, not the game's. `playing`: the
    // game is on its screen; `replaying`: it plays a recording's keys.
    take(e, { playing, replaying }) {
      if (e.key === 'Tab') {
        const list = controls();
        if (document.activeElement === list[list.length - 1] && !e.shiftKey) {
          e.preventDefault();
          canvas.focus();
        }
        return true;
      }
      // Keys typed into the page's controls are theirs.
      if (document.activeElement !== canvas && document.activeElement !== document.body) return true;
      if (!playing) return false;
      // A paused screen can be saved too.
      if (e.key === 'F12') {
        e.preventDefault();
        if (!e.repeat) kelvora.capture?.save();
        return true;
      }
      if (paused) {
        // The key that ends a pause goes no further, as on a PC.
        if (!modifierKeys.has(e.key) && !e.repeat) setPaused(false);
        e.preventDefault();
        return true;
      }
      if (e.key === 'Pause' || (replaying && e.key === ' ')) {
        e.preventDefault();
        if (!e.repeat) setPaused(true);
        return true;
      }
      if (replaying && e.key === 'Escape') {
        e.preventDefault();
        window.Module.page.endWanted = true;
        return true;
      }
      return false;
    },
    // A pad's Start (web/gamepad.js, through the game's table of controls)
    // pauses as Pause does; resume() is the press that only ends a pause.
    pause() { setPaused(true); },
    resume() {
      if (!paused) return false;
      setPaused(false);
      return true;
    },
    // The game ended: nothing stands paused any more.
    ended() { setPaused(false); },
    // `watcher(paused)` is told of every pause and its end.
    watch(watcher) { watchers.push(watcher); },
  };
})();
