// The page's picture as the window draws its own: the window's scaler, in
// the module (kelvora_picture_size and _draw), draws the screen into the
// canvas's device pixels, enlarged by whole numbers and then resampled, 4:3
// or in square pixels, or in whole multiples alone, so that no line of the
// screen is lost at any size. The choices are the window's --square-pixels
// and --integer-scaling, from the address (?square-pixels, ?integer-scaling,
// =0 for off) or the page's boxes, which remember them.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas reaches the screen without waiting for the
  // rest of the page's frame, which halves what a picture costs Chromium.
  const shown = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The screen itself, one canvas pixel per screen pixel, in the EGA colours:
  // the screenshot's and the tests'.
  const screen = document.createElement('canvas');
  screen.width = 640;
  screen.height = 350;
  const screenPixels = screen.getContext('2d', { alpha: false });

  const storeKey = 'kelvora.picture';
  const choices = { squarePixels: false, integerScaling: false };
  try {
    Object.assign(choices, JSON.parse(localStorage.getItem(storeKey)) ?? {});
  } catch {
    // Storage refused or spoilt: the choices as they come.
  }
  // The address wins over what the page remembers, as the command line over
  // the window's settings file.
  const params = new URLSearchParams(location.search);
  for (const [name, choice] of [['square-pixels', 'squarePixels'], ['integer-scaling', 'integerScaling']])
    if (params.has(name)) choices[choice] = !['0', 'false', 'no', 'off'].includes(params.get(name));

  let layout = null;  // {x, y, w, h, sx, sy, at} in device pixels, for the canvas's size now
  let drawn = false;  // the screen has had its first picture

  // The module's rectangle x, y, w, h of the canvas, onto the canvas.
  const put = (rect) => {
    const [x, y, w, h] = Module.HEAP32.subarray(rect >> 2, (rect >> 2) + 4);
    if (w <= 0 || h <= 0) return;
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, layout.at, canvas.width * canvas.height * 4);
    shown.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0, x, y, w, h);
  };

  const redraw = () => {
    layout = null;
    if (!window.Module?._kelvora_picture_size || canvas.width === 0 || canvas.height === 0) return;
    const at = Module._kelvora_picture_size(canvas.width, canvas.height, choices.squarePixels ? 1 : 0,
      choices.integerScaling ? 1 : 0) >> 2;
    const [x, y, w, h, sx, sy, pixels] = Module.HEAP32.subarray(at, at + 7);
    if (w <= 0 || h <= 0) return;
    layout = { x, y, w, h, sx, sy, at: pixels };
    // Marks over the picture (PAUSED) sit at its top edge.
    canvas.parentElement.style.setProperty('--picture-top', `${y / devicePixelRatio}px`);
    if (drawn) put(Module._kelvora_picture_draw(0, 0, 0, 0));
  };

  // The canvas takes the device pixels its box covers: as the ratio gives
  // them where the box is on whole device pixels (placed so), else exactly
  // as the browser snaps them where it says (an emulated ratio leaves the
  // device box at the real screen's).
  const devicePixels = (exact, css) => {
    const estimate = Math.round(css * devicePixelRatio);
    if (Math.abs(css * devicePixelRatio - estimate) < 0.01) return estimate;
    return exact !== undefined && Math.abs(exact - estimate) <= 1 ? exact : estimate;
  };
  // The canvas on whole device pixels and whole CSS pixels at once (a
  // browser may snap a box to either): at 2.625 device pixels to the CSS
  // pixel the canvas's edges are on every 8th CSS pixel (21 device pixels),
  // at 2.75 on every 4th, at a whole ratio on each. Where the stage's box
  // begins or ends between two of them (a grid's fraction), the canvas
  // begins at the next and ends at the last, so that the browser shows its
  // pixels unresampled.
  const stage = canvas.parentElement;
  const step = (ratio) => {
    for (let css = 1; css <= 16; ++css) if (Math.abs(css * ratio - Math.round(css * ratio)) < 1e-6) return css;
    return 1;
  };
  const place = () => {
    const r = stage.getBoundingClientRect();
    const unit = step(devicePixelRatio);
    const near = 0.01;  // layout's own rounding, not a pixel's part
    const left = Math.ceil(r.left / unit - near) * unit, top = Math.ceil(r.top / unit - near) * unit;
    const right = Math.floor(r.right / unit + near) * unit, bottom = Math.floor(r.bottom / unit + near) * unit;
    const at = (n) => `${n}px`;
    Object.assign(canvas.style, {
      inset: 'auto', left: at(left - r.left), top: at(top - r.top),
      width: at(Math.max(0, right - left)), height: at(Math.max(0, bottom - top)),
    });
  };
  const placing = new ResizeObserver(place);
  placing.observe(stage);
  placing.observe(document.body);
  addEventListener('resize', place);
  document.addEventListener('fullscreenchange', place);

  new ResizeObserver(([entry]) => {
    const box = entry.devicePixelContentBoxSize?.[0];
    const width = devicePixels(box?.inlineSize, entry.contentRect.width);
    const height = devicePixels(box?.blockSize, entry.contentRect.height);
    if (width === canvas.width && height === canvas.height) return;
    canvas.width = width;
    canvas.height = height;
    redraw();
  }).observe(canvas, { box: 'device-pixel-content-box' });

  for (const [id, choice] of [['square-pixels', 'squarePixels'], ['integer-scaling', 'integerScaling']]) {
    const box = document.getElementById(id);
    if (!box) continue;
    box.checked = choices[choice];
    box.addEventListener('change', () => {
      choices[choice] = box.checked;
      try {
        localStorage.setItem(storeKey, JSON.stringify(choices));
      } catch {
        // Not remembered; the picture changes all the same.
      }
      redraw();
    });
  }

  kelvora.picture = {
    place,
    screen,
    choices,
    // Where the picture is on the canvas, in device pixels, and its enlargement.
    get layout() { return layout && { x: layout.x, y: layout.y, w: layout.w, h: layout.h, sx: layout.sx, sy: layout.sy }; },
    // The host's changed rectangle of the screen (its RGBA pixels, 640 x 350).
    present(pixels, firstRow, rowCount, left, width) {
      screenPixels.putImageData(new ImageData(pixels, 640, 350), 0, 0, left, firstRow, width, rowCount);
      if (!layout) redraw();
      if (!layout) return;
      put(drawn ? Module._kelvora_picture_draw(left, firstRow, width, rowCount) : Module._kelvora_picture_draw(0, 0, 0, 0));
      drawn = true;
    },
  };
})();
