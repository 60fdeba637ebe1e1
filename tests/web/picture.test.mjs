// The page's picture is as whole as the window's at every size and device
// pixel ratio: each of the building's one-pixel floor lines shows in the
// page's screenshot, on a phone held upright and on a laptop, at device pixel
// ratios 1, 2 and 3; and the page's choices of pixel shape and scaling are
// the window's, from the address or the boxes, remembered.
import assert from 'node:assert/strict';

import {
  Colour, decodePng, describe, egaRgb, hideTab, openPage, pressUntil, reachBuilding, readScreen, servedSuite, test,
} from './support.mjs';

// Floor f's line is the last row of its band of 50 (scene/geometry.h); the
// roof is the first row of the top floor's band.
const floorLines = [0, ...Array.from({ length: 7 }, (_, f) => 50 * f + 49)];
const sizes = [{ width: 390, height: 844 }, { width: 1280, height: 720 }];
const lightGrey = 0xaa;

// Columns of the screen where row `row` is a lone light grey line: black
// three rows above and below it.
function loneLineColumns(screen, row) {
  const columns = [];
  for (let x = 0; x < 640; ++x) {
    if (screen.at(x, row) !== Colour.lightGrey) continue;
    let alone = true;
    for (let d = 1; d <= 3; ++d) {
      if (row - d >= 0 && screen.at(x, row - d) !== Colour.black) alone = false;
      if (row + d < 350 && screen.at(x, row + d) !== Colour.black) alone = false;
    }
    if (alone) columns.push(x);
  }
  return columns;
}

// How much of the line's light grey the screenshot shows around screen row
// `row` at screen column x: the brightest of the picture rows that can show
// it, as a fraction of the line's own brightness.
function lineShown(shot, layout, x, row) {
  const { x: left, y: top, w, h, sx, sy } = layout;
  const column = left + Math.floor((x + 0.5) * sx * w / (640 * sx));
  const first = top + Math.max(0, Math.floor((row - 1) * sy * h / (350 * sy)));
  const last = top + Math.min(h - 1, Math.ceil((row + 2) * sy * h / (350 * sy)));
  let brightest = 0;
  for (let y = first; y <= last; ++y) brightest = Math.max(brightest, ...shot.rgb(column, y));
  return brightest / lightGrey;
}

describe('the page shows every floor line at every size', () => {
  const suite = servedSuite();

  for (const deviceScaleFactor of [1, 2, 3]) {
    test(`at device pixel ratio ${deviceScaleFactor}`, async () => {
      const page = await openPage(suite.browser, suite.server.url, null, { viewport: sizes[0], deviceScaleFactor });
      await reachBuilding(page);
      // The game stands still while the pictures are compared.
      await hideTab(page, true);
      await page.waitForFunction(() => Module.page.idle);
      const screen = await readScreen(page);
      for (const size of sizes) {
        await page.setViewportSize(size);
        const layout = await page.waitForFunction((width) => {
          const canvas = document.getElementById('screen');
          const box = canvas.getBoundingClientRect();
          const layout = KelvoraPage.picture.layout;
          // The canvas placed for this size, filling the stage from its top
          // left corner, and its picture drawn.
          const stage = canvas.parentElement.getBoundingClientRect();
          return innerWidth === width && box.left === 0 && box.top === 0 && box.right <= innerWidth &&
            box.bottom <= innerHeight && box.right > stage.right - 1 && box.bottom > stage.bottom - 1 &&
            canvas.width === Math.round(box.width * devicePixelRatio) &&
            layout && layout.x + layout.w <= canvas.width && layout.y + layout.h <= canvas.height && layout;
        }, size.width).then((handle) => handle.jsonValue());
        // Shown: the frame that draws the canvas anew, and the one that presents it.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const shot = decodePng(await page.screenshot({ scale: 'device' }));
        const name = `${size.width} x ${size.height} at ${deviceScaleFactor}`;
        assert.ok(Math.abs(layout.w / layout.h - 4 / 3) < 0.01, `${name}: the picture is 4:3`);
        for (const row of floorLines) {
          const columns = loneLineColumns(screen, row);
          assert.ok(columns.length >= 100, `${name}: the line at row ${row} is on the screen`);
          const faint = columns.filter((x) => lineShown(shot, layout, x, row) < 0.4);
          assert.deepEqual(faint, [], `${name}: the line at row ${row} shows at every column`);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test("the window's choices: square pixels and integer scaling, from the address or the boxes, remembered",
    async () => {
      const context = await suite.browser.newContext({ viewport: sizes[1], deviceScaleFactor: 2 });
      const page = await openPage(context, suite.server.url);
      await reachBuilding(page);
      // The picture's size and enlargement (where it sits depends on the bar's lines).
      const layout = () => page.evaluate(() => {
        const { w, h, sx, sy } = KelvoraPage.picture.layout;
        return { w, h, sx, sy };
      });
      const smooth = await layout();
      assert.ok(Math.abs(smooth.w / smooth.h - 4 / 3) < 0.01, '4:3 by default');
      assert.notEqual(smooth.w, 640 * smooth.sx, 'resampled, not whole multiples');

      await page.check('#square-pixels');
      await page.check('#integer-scaling');
      const sharp = await layout();
      const at = await page.evaluate(() => KelvoraPage.picture.layout);
      // Whole multiples of the screen, each pixel as near square as they go.
      assert.deepEqual([sharp.w, sharp.h], [640 * sharp.sx, 350 * sharp.sy]);
      assert.equal(sharp.sx, sharp.sy);
      assert.ok(sharp.sx >= 2, `enlarged ${sharp.sx} times`);
      // Sharp: the enlargement's blocks, with nothing mixed between them.
      await hideTab(page, true);
      await page.waitForFunction(() => Module.page.idle);
      await page.evaluate(() => new Promise(requestAnimationFrame));
      const shot = decodePng(await page.screenshot({ scale: 'device' }));
      const screen = await readScreen(page);
      await hideTab(page, false);
      const mixed = [];
      for (let y = at.y; y < at.y + at.h; y += 3) {
        for (let x = at.x; x < at.x + at.w; ++x) {
          const [r, g, b] = shot.rgb(x, y);
          if (!egaRgb.includes(r << 16 | g << 8 | b)) mixed.push([x, y]);
        }
      }
      assert.deepEqual(mixed.slice(0, 5), [], 'every pixel of the picture is one of the sixteen colours');
      for (let y = 0; y < 350; y += 7) {
        for (let x = 0; x < 640; x += 5) {
          const [r, g, b] = shot.rgb(at.x + x * at.sx + (at.sx >> 1), at.y + y * at.sy + (at.sy >> 1));
          assert.equal(egaRgb.indexOf(r << 16 | g << 8 | b), screen.at(x, y), `screen pixel ${x}, ${y}`);
        }
      }

      // Remembered over a reload; the address wins over what is remembered.
      await page.reload();
      await reachBuilding(page);
      assert.deepEqual(await layout(), sharp);
      assert.equal(await page.isChecked('#square-pixels'), true);
      await page.goto(`${suite.server.url}?square-pixels=0&integer-scaling=0`);
      await reachBuilding(page);
      const smoothAgain = await layout();
      assert.ok(Math.abs(smoothAgain.w / smoothAgain.h - 4 / 3) < 0.01, '4:3 again');
      assert.notEqual(smoothAgain.w, 640 * smoothAgain.sx, 'resampled, not whole multiples');
      assert.equal(await page.isChecked('#integer-scaling'), false);
      await page.goto(`${suite.server.url}?square-pixels`);
      await reachBuilding(page);
      const square = await layout();
      assert.ok(Math.abs(square.w / square.h - 640 / 350) < 0.01, `square pixels: ${square.w} x ${square.h}`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
});

// The one-pixel lines of the building, each as a run of 20 or more pixels
// of one colour with black two pixels either side of it across the run:
// {colour, across: 'row' | 'column', at, from, to}.
function loneLines(screen) {
  const lines = [];
  const lone = (x, y, dx, dy) => {
    const c = screen.at(x, y);
    if (c === Colour.black) return -1;
    for (const d of [1, 2]) {
      for (const s of [-1, 1]) {
        const [nx, ny] = [x + s * d * dx, y + s * d * dy];
        if (nx >= 0 && nx < 640 && ny >= 0 && ny < 350 && screen.at(nx, ny) !== Colour.black) return -1;
      }
    }
    return c;
  };
  for (const [across, size, length, dx, dy] of [['row', 350, 640, 0, 1], ['column', 640, 350, 1, 0]]) {
    for (let at = 0; at < size; ++at) {
      let from = 0, colour = -1;
      for (let i = 0; i <= length; ++i) {
        const [x, y] = across === 'row' ? [i, at] : [at, i];
        const c = i < length ? lone(x, y, dx, dy) : -1;
        if (c === colour) continue;
        if (colour >= 0 && i - from >= 20) lines.push({ colour, across, at, from, to: i - 1 });
        colour = c;
        from = i;
      }
    }
  }
  return lines;
}

// Whether the screenshot shows `line` at its full colour in some device
// pixel across it, at its middle and near each end.
function reached(shot, canvasAt, layout, line) {
  const { x: left, y: top, w, h } = layout;
  const [r, g, b] = [egaRgb[line.colour] >> 16, (egaRgb[line.colour] >> 8) & 0xff, egaRgb[line.colour] & 0xff];
  const misses = [];
  for (const along of [line.from + 3, (line.from + line.to) >> 1, line.to - 3]) {
    let best = false;
    // The device pixels across the line, from just before its screen
    // pixel's first edge to just after its last.
    for (let d = -1; d <= Math.ceil(line.across === 'row' ? h / 350 : w / 640) && !best; ++d) {
      const [x, y] = line.across === 'row'
        ? [left + Math.floor((along + 0.5) * w / 640), top + Math.floor(line.at * h / 350) + d]
        : [left + Math.floor(line.at * w / 640) + d, top + Math.floor((along + 0.5) * h / 350)];
      const [pr, pg, pb] = shot.rgb(canvasAt.x + x, canvasAt.y + y);
      best = Math.abs(pr - r) <= 2 && Math.abs(pg - g) <= 2 && Math.abs(pb - b) <= 2;
    }
    if (!best) misses.push(along);
  }
  return misses;
}

describe('the picture on whole device pixels at every ratio', () => {
  const suite = servedSuite();

  // A phone at the ratios phones have, with its touch controls; at 1 and 2
  // a monitor, upright and on its side, large enough that the picture has
  // the screen's pixels (a picture smaller than the screen cannot show every
  // line whole).
  const cases = [
    { ratio: 1, sizes: [{ width: 1920, height: 1366 }, { width: 1366, height: 1920 }] },
    { ratio: 2, sizes: [{ width: 1280, height: 800 }, { width: 800, height: 1280 }] },
    ...[2.625, 2.75, 3].map((ratio) => ({ ratio, phone: true,
      sizes: [{ width: 412, height: 915 }, { width: 915, height: 412 }] })),
  ];
  for (const { ratio, sizes: shapes, phone } of cases) {
    test(`at device pixel ratio ${ratio}, upright and on its side${phone ? ', with the touch controls' : ''}`, async () => {
      const context = await suite.browser.newContext({ viewport: shapes[0], deviceScaleFactor: ratio,
        hasTouch: !!phone, isMobile: !!phone });
      const page = await openPage(context, `${suite.server.url}${phone ? '?touch' : ''}`);
      if (phone) {
        const tap = async () => {
          const box = await page.locator('#screen').boundingBox();
          await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        };
        await page.waitForFunction(() => document.body.dataset.asked === 'any');
        await pressUntil(page, tap, (s) => s.game === 1 && s.tick >= 1);
      } else {
        await reachBuilding(page);
      }
      await hideTab(page, true);
      await page.waitForFunction(() => Module.page.idle);
      const screen = await readScreen(page);
      const lines = loneLines(screen);
      assert.ok(lines.filter((l) => l.across === 'row').length >= 8 && lines.filter((l) => l.across === 'column').length >= 8,
        `the building's lines: ${lines.length}`);
      for (const size of shapes) {
        await page.setViewportSize(size);
        const name = `${size.width} x ${size.height} at ${ratio}`;
        const { layout, canvasAt } = await page.waitForFunction(([width]) => {
          const canvas = document.getElementById('screen');
          const box = canvas.getBoundingClientRect();
          const layout = KelvoraPage.picture.layout;
          const whole = (n) => Math.abs(n * devicePixelRatio - Math.round(n * devicePixelRatio)) < 1e-6;
          // Placed (bounded by the wait): on whole device pixels, the canvas's own.
          // The picture of the canvas as it is now: it fills it across or down.
          const fits = layout && layout.x + layout.w <= canvas.width && layout.y + layout.h <= canvas.height &&
            (layout.w + 2 * layout.x >= canvas.width - 1 || layout.h + 2 * layout.y >= canvas.height - 1);
          // Placed in the stage as it is now: within a step of the device
          // pixels' (8 CSS pixels at most) of its edges.
          const stage = canvas.parentElement.getBoundingClientRect();
          const within = box.left >= stage.left && box.left < stage.left + 8 && box.right <= stage.right &&
            box.right > stage.right - 8 && box.top >= stage.top && box.top < stage.top + 8 &&
            box.bottom <= stage.bottom && box.bottom > stage.bottom - 8;
          return innerWidth === width && within &&
            canvas.width === Math.round(box.width * devicePixelRatio) && fits &&
            whole(box.left) && whole(box.top) && whole(box.width) && whole(box.height) &&
            { layout, canvasAt: { x: Math.round(box.left * devicePixelRatio), y: Math.round(box.top * devicePixelRatio) } };
        }, [size.width]).then((handle) => handle.jsonValue());
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const shot = decodePng(await page.screenshot({ scale: 'device' }));
        const faint = lines.map((line) => ({ line, misses: reached(shot, canvasAt, layout, line) }))
          .filter((l) => l.misses.length);
        assert.deepEqual(faint.slice(0, 5).map(({ line, misses }) => `${line.across} ${line.at} at ${misses}`), [],
          `${name}: of ${lines.length} lines, these never reach their colour`);
      }
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});
