// The page's touch controls: a d-pad, ESC, Pause, and the buttons of the
// moment (the seven floors while the player rides, y / n / ! at the end of a
// game, a tap anywhere on a screen that waits for a key, and its !), beside
// or below the picture and never over it. Shown on a touch screen (a coarse
// pointer) or with ?touch (the page's first lines decide, touch.css lays
// them out); gone at a keyboard's first key, letting go of what they held.
// What a button does is the game's table of controls
// (src/hosts/common/controls.h): a button only says which of its commands
// it is, and gives the keystroke it stands for. A press gives a short
// vibration where the device has one, unless the bar's box says not to.
'use strict';

(() => {
  if (!document.body.classList.contains('touch')) return;
  const kelvora = window.KelvoraPage;

  // The table's command numbers.
  const Command = { up: 1, down: 2, left: 3, right: 4, anyKey: 5, yes: 6, no: 7, credits: 8, giveUp: 9, floor1: 16 };

  const element = (tag, attributes, parent, text) => {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
    if (text) e.textContent = text;
    parent.appendChild(e);
    return e;
  };

  // The vibration on a press, by the bar's box (shown on a touch screen
  // only), which the page remembers.
  const bar = document.getElementById('bar');
  const vibrateKey = 'kelvora.vibrate';
  const vibrateBox = document.getElementById('vibrate');
  vibrateBox.disabled = false;
  try {
    vibrateBox.checked = localStorage.getItem(vibrateKey) !== 'off';
  } catch {
    vibrateBox.checked = true;
  }
  vibrateBox.addEventListener('change', () => {
    try {
      localStorage.setItem(vibrateKey, vibrateBox.checked ? 'on' : 'off');
    } catch {
      // Not remembered; the box holds for this page.
    }
  });
  const buzz = () => {
    if (vibrateBox.checked && navigator.vibrate) navigator.vibrate(12);
  };

  // Each button sends its command down and up; several fingers may hold
  // several buttons, and a button held by two fingers is let go by the last.
  let buttons = 0;
  const holders = [];  // each button's letting go of all its fingers
  const send = (id, command, down) => {
    if (!window.Module?.calledRun) return;
    Module._kelvora_touch(id, command, down ? 1 : 0);
    Module.page.wake();
  };
  const press = (button, down, up) => {
    const fingers = new Set();
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      button.setPointerCapture(e.pointerId);
      if (fingers.size === 0) {
        buzz();
        down();
      }
      fingers.add(e.pointerId);
      button.classList.add('held');
    });
    const letGo = () => {
      fingers.clear();
      button.classList.remove('held');
      up();
    };
    const lift = (e) => {
      if (fingers.delete(e.pointerId) && fingers.size === 0) letGo();
    };
    button.addEventListener('pointerup', lift);
    button.addEventListener('pointercancel', lift);
    holders.push(() => {
      if (fingers.size) letGo();
    });
  };
  const button = (parent, command, label, name, description) => {
    const attributes = { type: 'button', class: `touch-button ${name}` };
    if (description) attributes.title = description;
    const b = element('button', attributes, parent, label);
    const id = buttons++;
    press(b, () => send(id, command, true), () => send(id, command, false));
    return b;
  };

  const pad = element('div', { id: 'touch-pad' }, document.body);
  bar.before(pad);
  const arrows = element('div', { class: 'arrows' }, pad);
  button(arrows, Command.up, '\u25b2', 'up', 'up');
  button(arrows, Command.left, '\u25c0', 'left', 'left');
  button(arrows, Command.right, '\u25b6', 'right', 'right');
  button(arrows, Command.down, '\u25bc', 'down', 'down');
  const keys = element('div', { class: 'keys' }, pad);
  const giveUp = button(keys, Command.giveUp, 'ESC', 'give-up', 'give up the game');
  // The game's own Pause: PAUSED until the next press, of this or any button.
  const pause = element('button', { type: 'button', class: 'touch-button pause' }, keys, 'Pause');
  press(pause, () => {
    if (!kelvora.keys.resume()) kelvora.keys.pause();
    Module?.page?.wake();
  }, () => {});

  const context = element('div', { id: 'touch-context' }, document.body);
  bar.before(context);
  const floors = element('div', { class: 'floors' }, context);
  const floorButtons = [];
  for (let floor = 7; floor >= 1; --floor)
    floorButtons[floor] = button(floors, Command.floor1 + floor - 1, String(floor), `floor-${floor}`, `ride to floor ${floor}`);
  const answers = element('div', { class: 'answers' }, context);
  button(answers, Command.yes, 'y', 'yes', 'yes');
  button(answers, Command.no, 'n', 'no', 'no');
  button(answers, Command.credits, '!', 'credits', 'the credits');
  // A screen's key: anywhere; the instructions' "!" shows the credits.
  const any = element('div', { class: 'any' }, context);
  element('p', {}, any, 'Tap to go on');
  element('p', { class: 'touch-hint' }, any, '\u25c0 \u25b6 walk, \u25b2 \u25bc take a gem and call a car, a number rides');
  button(any, Command.credits, '!', 'show-credits', 'the credits');

  // On a screen that waits for a key, a tap anywhere but on the bar is it.
  const anyKey = buttons++;
  let tapping = null;
  document.addEventListener('pointerdown', (e) => {
    if (document.body.dataset.asked !== 'any' || bar.contains(e.target) || tapping !== null) return;
    e.preventDefault();
    tapping = e.pointerId;
    buzz();
    send(anyKey, Command.anyKey, true);
  });
  const tapEnds = (e) => {
    if (e.pointerId !== tapping) return;
    tapping = null;
    send(anyKey, Command.anyKey, false);
  };
  document.addEventListener('pointerup', tapEnds);
  document.addEventListener('pointercancel', tapEnds);
  holders.push(() => {
    if (tapping === null) return;
    tapping = null;
    send(anyKey, Command.anyKey, false);
  });

  // A double tap zooms nothing, a long press opens no menu.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  // What the game asks for decides which buttons show; a screen that does
  // not show yet asks for nothing.
  kelvora.said.watch((now) => {
    if (!document.body.classList.contains('touch')) return;
    if (document.body.dataset.asked !== now.asked) document.body.dataset.asked = now.asked;
    floorButtons.forEach((b, floor) => b.classList.toggle('car', now.asked === 'riding' && floor === now.carFloor));
    const esc = now.givingUp ? 'ESC again' : 'ESC';
    if (giveUp.textContent !== esc) giveUp.textContent = esc;
  });

  // A keyboard's first key: the player has one, the controls go, and what
  // a finger held is let go of (the key itself then reaches the game).
  window.addEventListener('keydown', () => {
    for (const letGo of holders) letGo();
    document.body.classList.remove('touch');
    delete document.body.dataset.asked;
    vibrateBox.disabled = true;
    pad.remove();
    context.remove();
  }, { capture: true, once: true });
})();
