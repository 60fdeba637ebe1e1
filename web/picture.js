// The page's picture as the window draws its own: the 640 x 350 screen
// enlarged by whole numbers without smoothing, then resampled to the
// rectangle the window's layout gives, at the canvas's device pixels, so
// that no line of the screen is lost at any size. The layout is the
// window's own (kelvora_lay_out in the module); the choices are the window's
// --square-pixels and --integer-scaling, from the address (?square-pixels,
// ?integer-scaling, =0 for off) or the page's boxes, which remember them.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas reaches the screen without waiting for the
  // rest of the page's frame, which halves what a picture costs Chromium.
  const shown = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The screen itself, one canvas pixel per screen pixel, in the EGA colours.
  const screen = document.createElement('canvas');
  screen.width = 640;
  screen.height = 350;
  const screenPixels = screen.getContext('2d', { alpha: false });
  // The whole-number enlargement the picture is resampled from.
  const enlarged = document.createElement('canvas');
  const enlargedPixels = enlarged.getContext('2d', { alpha: false });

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

  let layout = null;  // {x, y, w, h, sx, sy} in device pixels, for the canvas's size now
  let drawn = false;  // the screen has had its first picture

  const layOut = () => {
    if (!window.Module?._kelvora_lay_out || canvas.width === 0 || canvas.height === 0) return null;
    const at = Module._kelvora_lay_out(canvas.width, canvas.height, choices.squarePixels ? 1 : 0,
      choices.integerScaling ? 1 : 0) >> 2;
    const [x, y, w, h, sx, sy] = Module.HEAP32.subarray(at, at + 6);
    return w > 0 && h > 0 ? { x, y, w, h, sx, sy } : null;
  };

  // Picture columns (or rows) that show enlarged columns from .. to: the
  // resampling mixes each with its neighbour, so one more either side.
  const shownSpan = (from, to, enlargedSize, shownSize, offset) => ({
    first: offset + Math.max(0, Math.floor((from - 1) * shownSize / enlargedSize) - 1),
    last: offset + Math.min(shownSize - 1, Math.ceil((to + 2) * shownSize / enlargedSize) + 1),
  });

  // Screen rectangle left, top, width x height changed: enlarged, and the
  // picture's pixels that show it resampled.
  const draw = (left, top, width, height) => {
    const { x, y, w, h, sx, sy } = layout;
    enlargedPixels.imageSmoothingEnabled = false;
    enlargedPixels.drawImage(screen, left, top, width, height, left * sx, top * sy, width * sx, height * sy);
    const across = shownSpan(left * sx, (left + width) * sx - 1, enlarged.width, w, x);
    const down = shownSpan(top * sy, (top + height) * sy - 1, enlarged.height, h, y);
    shown.save();
    shown.beginPath();
    shown.rect(across.first, down.first, across.last - across.first + 1, down.last - down.first + 1);
    shown.clip();
    // Integer scaling shows the enlargement as it is; smooth scaling mixes
    // two neighbours (bilinear), as the window's scaler does.
    shown.imageSmoothingEnabled = w !== enlarged.width || h !== enlarged.height;
    shown.imageSmoothingQuality = 'low';
    shown.drawImage(enlarged, x, y, w, h);
    shown.restore();
  };

  const redraw = () => {
    layout = layOut();
    if (!layout) return;
    // Marks over the picture (PAUSED) sit at its top edge.
    canvas.parentElement.style.setProperty('--picture-top', `${layout.y / devicePixelRatio}px`);
    enlarged.width = 640 * layout.sx;
    enlarged.height = 350 * layout.sy;
    shown.fillStyle = '#000';
    shown.fillRect(0, 0, canvas.width, canvas.height);
    if (drawn) draw(0, 0, 640, 350);
  };

  // The canvas takes the device pixels its box covers: exactly as the
  // browser snaps them where it says, else as the ratio gives them (an
  // emulated ratio leaves the device box at the real screen's).
  const devicePixels = (exact, css) => {
    const estimate = Math.round(css * devicePixelRatio);
    return exact !== undefined && Math.abs(exact - estimate) <= 1 ? exact : estimate;
  };
  new ResizeObserver(([entry]) => {
    const box = entry.devicePixelContentBoxSize?.[0];
    const width = devicePixels(box?.inlineSize, entry.contentRect.width);
    const height = devicePixels(box?.blockSize, entry.contentRect.height);
    if (width === canvas.width && height === canvas.height) return;
    canvas.width = width;
    canvas.height = height;
    redraw();
  }).observe(canvas, { box: 'device-pixel-content-box' });

  const boxes = [['square-pixels', 'squarePixels'], ['integer-scaling', 'integerScaling']];
  for (const [id, choice] of boxes) {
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
    screen,
    choices,
    // Where the picture is on the canvas, in device pixels, and its enlargement.
    get layout() { return layout; },
    // The host's changed rows of the screen (RGBA, 640 x 350).
    present(pixels, firstRow, rowCount, left, width) {
      screenPixels.putImageData(new ImageData(pixels, 640, 350), 0, 0, left, firstRow, width, rowCount);
      if (!layout) redraw();
      if (!layout) return;
      if (!drawn) {
        drawn = true;
        draw(0, 0, 640, 350);
        return;
      }
      draw(left, firstRow, width, rowCount);
    },
  };
})();
