// The page's picture is as whole as the window's at every size and device
// pixel ratio: each of the building's one-pixel floor lines shows in the
// page's screenshot, on a phone held upright and on a laptop, at device pixel
// ratios 1, 2 and 3; and the page's choices of pixel shape and scaling are
// the window's, from the address or the boxes, remembered.
import assert from 'node:assert/strict';

import {
  Colour, decodePng, describe, egaRgb, hideTab, openPage, reachBuilding, readScreen, servedSuite, test,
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
        const layout = await page.waitForFunction(() => {
          const canvas = document.getElementById('screen');
          const layout = KelvoraPage.picture.layout;
          return canvas.width === Math.round(canvas.getBoundingClientRect().width * devicePixelRatio) &&
            layout && layout.x + layout.w <= canvas.width && layout;
        }).then((handle) => handle.jsonValue());
        await page.evaluate(() => new Promise(requestAnimationFrame));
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
