// The page's touch controls: a d-pad, ESC, and the buttons of the moment
// (the seven floors while the player rides, y / n / ! at the end of a game,
// a tap anywhere on a screen that waits for a key, and its !), beside or below the
// picture and never over it. Shown on a touch screen (a coarse pointer) or
// with ?touch; gone at a keyboard's first key. What a button does is the
// game's table of controls (src/hosts/common/controls.h): a button only
// says which of its commands it is, and gives the keystroke it stands for.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  if (!params.has('touch') && !matchMedia('(pointer: coarse)').matches) return;

  // The table's command numbers.
  const Command = { up: 1, down: 2, left: 3, right: 4, anyKey: 5, yes: 6, no: 7, credits: 8, giveUp: 9, floor1: 16 };
  // What the game asks for, as kelvora_controls() tells it.
  const asked = ['any', 'play', 'riding', 'answer'];

  const element = (tag, attributes, parent, text) => {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
    if (text) e.textContent = text;
    parent.appendChild(e);
    return e;
  };

  // Each button sends its command down and up; several fingers may hold
  // several buttons, and a button held by two fingers is let go by the last.
  let buttons = 0;
  const send = (id, command, down) => {
    if (!window.Module?.calledRun) return;
    Module._kelvora_touch(id, command, down ? 1 : 0);
    Module.page.wake();
  };
  const bind = (button, command) => {
    const id = buttons++;
    const fingers = new Set();
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      button.setPointerCapture(e.pointerId);
      if (fingers.size === 0) send(id, command, true);
      fingers.add(e.pointerId);
      button.classList.add('held');
    });
    const lift = (e) => {
      if (!fingers.delete(e.pointerId) || fingers.size) return;
      send(id, command, false);
      button.classList.remove('held');
    };
    button.addEventListener('pointerup', lift);
    button.addEventListener('pointercancel', lift);
  };
  const button = (parent, command, label, name) => {
    const b = element('button', { type: 'button', class: `touch-button ${name}`, 'aria-label': name }, parent, label);
    bind(b, command);
    return b;
  };

  const bar = document.getElementById('bar');
  const pad = element('div', { id: 'touch-pad' }, document.body);
  bar.before(pad);
  const arrows = element('div', { class: 'arrows' }, pad);
  button(arrows, Command.up, '\u25b2', 'up');
  button(arrows, Command.left, '\u25c0', 'left');
  button(arrows, Command.right, '\u25b6', 'right');
  button(arrows, Command.down, '\u25bc', 'down');
  const giveUp = button(pad, Command.giveUp, 'ESC', 'give-up');

  const context = element('div', { id: 'touch-context' }, document.body);
  bar.before(context);
  const floors = element('div', { class: 'floors' }, context);
  const floorButtons = [];
  for (let floor = 7; floor >= 1; --floor)
    floorButtons[floor] = button(floors, Command.floor1 + floor - 1, String(floor), `floor-${floor}`);
  const answers = element('div', { class: 'answers' }, context);
  button(answers, Command.yes, 'y', 'yes');
  button(answers, Command.no, 'n', 'no');
  button(answers, Command.credits, '!', 'credits');
  // A screen's key: anywhere; the instructions' "!" shows the credits.
  const any = element('div', { class: 'any' }, context);
  element('p', {}, any, 'Tap to go on');
  button(any, Command.credits, '!', 'show-credits');

  // On a screen that waits for a key, a tap anywhere but on the bar is it.
  const anyKey = buttons++;
  let tapping = null;
  document.addEventListener('pointerdown', (e) => {
    if (document.body.dataset.asked !== 'any' || bar.contains(e.target) || tapping !== null) return;
    e.preventDefault();
    tapping = e.pointerId;
    send(anyKey, Command.anyKey, true);
  });
  const tapEnds = (e) => {
    if (e.pointerId !== tapping) return;
    tapping = null;
    send(anyKey, Command.anyKey, false);
  };
  document.addEventListener('pointerup', tapEnds);
  document.addEventListener('pointercancel', tapEnds);

  // A double tap zooms nothing, a long press opens no menu.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  // What the game asks for decides which buttons show, once a frame.
  document.body.classList.add('touch');
  const follow = () => {
    if (!document.body.classList.contains('touch')) return;
    requestAnimationFrame(follow);
    const running = window.Module?.calledRun && !Module.page.result;
    const state = running ? Module._kelvora_controls() : 0;
    const now = Module?.page?.result ? 'over' : asked[state & 15];
    if (document.body.dataset.asked !== now) document.body.dataset.asked = now;
    const carFloor = (state >> 4) & 15;
    floorButtons.forEach((b, floor) => b.classList.toggle('car', now === 'riding' && floor === carFloor));
    giveUp.textContent = state & 256 ? 'ESC again' : 'ESC';
  };
  follow();

  // A keyboard's first key: the player has one, the controls go.
  window.addEventListener('keydown', () => {
    document.body.classList.remove('touch');
    pad.remove();
    context.remove();
  }, { capture: true, once: true });
})();
