// The page's gamepads, through the browser's Gamepad API with its standard
// mapping, polled once a frame while there is one (once a second while
// there is none, and at once when the browser tells of one): a button's change and the left stick's position go to the
// game, which reads them by its table of controls
// (src/hosts/common/controls.h), the same as the window's pads.
'use strict';

(() => {
  if (!navigator.getGamepads) return;
  // The standard mapping's buttons the game reads: the four face buttons,
  // back and start, the d-pad.
  const used = [0, 1, 2, 3, 8, 9, 12, 13, 14, 15];
  const seen = new Map();  // pad index: {buttons, x, y}

  // The pads' changes since the last look, to the game.
  const look = (pads) => {
    let news = false;
    const present = new Set();
    for (const pad of pads) {
      present.add(pad.index);
      const before = seen.get(pad.index) ?? { buttons: [], x: 0, y: 0 };
      const now = { buttons: pad.buttons.map((b) => b.pressed), x: pad.axes[0] ?? 0, y: pad.axes[1] ?? 0 };
      for (const i of used) {
        if (!!now.buttons[i] === !!before.buttons[i]) continue;
        Module._kelvora_pad_button(pad.index, i, now.buttons[i] ? 1 : 0);
        news = true;
      }
      if (now.x !== before.x || now.y !== before.y) {
        Module._kelvora_pad_stick(pad.index, now.x, now.y);
        news = true;
      }
      seen.set(pad.index, now);
    }
    for (const index of seen.keys()) {
      if (present.has(index)) continue;
      Module._kelvora_pad_gone(index);
      seen.delete(index);
      news = true;
    }
    if (news) Module.page.wake();
  };

  let timer = 0, frame = 0;
  const poll = () => {
    clearTimeout(timer);
    cancelAnimationFrame(frame);
    const pads = [...navigator.getGamepads()].filter((p) => p?.connected && p.mapping === 'standard');
    if (window.Module?.calledRun && !Module.page.result) look(pads);
    if (pads.length) frame = requestAnimationFrame(poll);
    else timer = setTimeout(poll, 1000);
  };
  poll();
  window.addEventListener('gamepadconnected', poll);
})();
