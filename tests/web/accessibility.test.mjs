// The page as a screen reader has it (Chromium's accessibility tree through
// CDP): a live region says in words what the game shows and asks (the
// title, the game-end box's "try again? y/n" as the game writes it, PAUSED,
// the end of a replay); every button's name is its visible label; the
// picture shows a ring when the keyboard brings it there; the touch
// buttons' borders stand out from the black at 3:1 or more.
import assert from 'node:assert/strict';

import { describe, openPage, reachBuilding, servedSuite, test, waitForEnd } from './support.mjs';

// The live region's words as the accessibility tree gives them.
async function liveWords(cdp) {
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const live = nodes.filter((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite') &&
    n.role?.value === 'status' && !n.ignored);
  const words = (n) => n.name?.value ||
    (n.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(words).join(' ').trim();
  return live.map(words);
}

const waitForWords = async (page, cdp, pattern) => {
  // Bounded: the page says it within the frames after the game shows it.
  for (let i = 0; i < 200; ++i) {
    const said = await liveWords(cdp);
    if (said.some((w) => pattern.test(w))) return said;
    await page.evaluate(() => new Promise(requestAnimationFrame));
  }
  throw new Error(`the live regions never said ${pattern}: ${JSON.stringify(await liveWords(cdp))}`);
};

// sRGB relative luminance and the contrast of two colours.
const luminance = (rgb) => {
  const [r, g, b] = rgb.match(/\d+/g).slice(0, 3).map((c) => {
    const s = Number(c) / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

describe('the page to a screen reader', () => {
  const suite = servedSuite();

  test('the live region says the title, the prompt, a pause and a replay\'s end in words', async () => {
    const context = await suite.browser.newContext();
    const page = await openPage(context, suite.server.url);
    const cdp = await context.newCDPSession(page);
    await waitForWords(page, cdp, /^KELVORA, the title\. Any key starts the game/);
    // The line under the title says the keys, and goes with the title.
    const hint = page.locator('#hint');
    assert.equal(await hint.isVisible(), true);
    assert.match(await hint.textContent(), /^Any key starts; the arrow keys walk/);
    await reachBuilding(page);
    assert.equal(await hint.isVisible(), false, 'no hint in the game');
    await waitForWords(page, cdp, /the game is on/);
    await page.keyboard.press('Pause');
    await waitForWords(page, cdp, /^PAUSED$/);
    await page.keyboard.press('Space');
    await page.keyboard.press('Escape');
    await waitForWords(page, cdp, /^YOU LOSE!! try again\? y\/n$/);
    await context.close();

    const replay = await suite.browser.newContext();
    await replay.route(`${suite.server.url}recordings/*`, (route) => route.fulfill({ body: '1 SPACE\n2 SPACE\n+5 END\n' }));
    const replayed = await openPage(replay, `${suite.server.url}?keys=recordings/short.keys&flat-out`);
    await waitForEnd(replayed);
    await waitForWords(replayed, await replay.newCDPSession(replayed), /^The recording has ended\.$/);
    await replay.close();
  });

  test('every button is named by its label, on a phone\'s touch controls too', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const page = await openPage(context, suite.server.url);
    await page.waitForFunction(() => document.body.dataset.asked === 'any');
    const cdp = await context.newCDPSession(page);
    // Each moment's buttons as they show, the game's own asking stood in for.
    const wrong = [];
    let named = 0;
    for (const asked of ['any', 'play', 'riding', 'answer']) {
      await page.evaluate((asked) => {
        document.body.dataset.asked = asked;
        return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      }, asked);
      const shown = await page.evaluate(() => [...document.querySelectorAll('button')].map((b, i) => [i, b])
        .filter(([, b]) => b.checkVisibility({ visibilityProperty: true })).map(([i, b]) => [i, b.textContent.trim()]));
      for (const [i, label] of shown) {
        const { result } = await cdp.send('Runtime.evaluate', { expression: `document.querySelectorAll('button')[${i}]` });
        const { node } = await cdp.send('DOM.describeNode', { objectId: result.objectId });
        const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { backendNodeId: node.backendNodeId, fetchRelatives: false });
        const name = nodes[0].name?.value;
        ++named;
        if (name !== label) wrong.push(`${asked}: ${label} is named ${name}`);
      }
    }
    assert.ok(named >= 30, `${named} buttons named`);
    assert.deepEqual(wrong, []);

    // The borders stand out at 3:1, the labels at 4.5:1, on the black.
    const colours = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector('.touch-button.left'));
      return { border: s.borderTopColor, text: s.color, face: s.backgroundColor, page: getComputedStyle(document.body).backgroundColor };
    });
    assert.ok(contrast(colours.border, colours.page) >= 3, `border ${colours.border}: ${contrast(colours.border, colours.page)}`);
    assert.ok(contrast(colours.text, colours.face) >= 4.5, `label ${colours.text} on ${colours.face}`);
    await context.close();
  });

  test('the picture shows a ring when Tab brings the keyboard to it, none when the page gives it', async () => {
    const page = await openPage(suite.browser, suite.server.url);
    await page.waitForFunction(() => document.activeElement?.id === 'screen');
    const ring = () => page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle);
    assert.equal(await ring(), 'none', 'the game\'s own pixels at the start');
    // Tab through the controls and back round to the picture.
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    for (let i = 0; i < 20 && await page.evaluate(() => document.activeElement.id) !== 'screen'; ++i)
      await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.equal(await ring(), 'solid', 'a ring round the picture');
    await page.close();
  });
});
