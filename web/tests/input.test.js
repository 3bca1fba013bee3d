// Japanese through the browser's composition into the line editor, drawn
// at the cursor while composed and typed once committed; a character
// Shift-JIS cannot hold refused with a beep; the on-screen keypad of a
// device without a keyboard; the picture's sharp scaling in a larger page.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { KnownDevices } = require('puppeteer-core');
const { launch } = require('./browser.js');
const s = require('./support.js');

const game = '16665888854444522225';
let served, b;
test.before(async () => {
  served = await s.serve(s.webDir);
  b = await launch();
});
test.after(async () => {
  await b.close();
  served.server.close();
});

async function open(keys, seed = 7, options = {}) {
  const context = await b.browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  if (options.device) await page.emulate(options.device);
  const errors = s.watchErrors(page);
  const q = new URLSearchParams({ program: 'vk_menu', seed: String(seed), keys, lang: 'ja', clock: 'virtual' });
  if (!options.scaled) q.set('scale', '1');
  await page.goto(`${served.url}index.html?${q}`);
  await s.settled(page);
  return { page, errors, context };
}

test('a name composed through the input method is drawn at the cursor, then typed into the score table', async () => {
  const prompt = s.vkrunPng('vk_menu', 7, `${game}c`);
  const named = s.vkrunPng('vk_menu', 7, `${game}cウェブ{Enter}`);
  const { page, errors, context } = await open(`${game}c`);
  assert.strictEqual(await s.canvasAgainst(page, prompt.png), null, 'the name prompt');
  const cdp = await page.target().createCDPSession();
  await page.focus('#input');
  await cdp.send('Input.imeSetComposition', { text: 'うぇぶ', selectionStart: 3, selectionEnd: 3 });
  await s.until(page, () => window.vesk.settled, 'the composition drawn');
  const composed = await s.canvasAgainst(page, prompt.png);
  assert.match(composed || '', /pixels differ, the first at \(\d+, 3[3-9]\d\)/, 'the word drawn at the prompt on row 22');
  await cdp.send('Input.insertText', { text: 'ウェブ' });
  await page.keyboard.press('Enter');
  await s.settled(page);
  assert.strictEqual(await s.canvasAgainst(page, named.png), null, 'the committed name in the table');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a character Shift-JIS cannot hold is refused with a beep', async () => {
  const prompt = s.vkrunPng('vk_menu', 7, `${game}c`);
  const { page, errors, context } = await open(`${game}c`);
  const beeps = () => page.evaluate(() => window.vesk.ringTones.filter((t) => t.kind === 3).length);
  const before = await beeps();
  await page.focus('#input');
  await page.keyboard.sendCharacter('😀');
  await s.until(page, () => window.vesk.ringTones.some((t) => t.kind === 3), 'the beep');
  assert.strictEqual(await beeps(), before + 1);
  await s.settled(page);
  assert.strictEqual(await s.canvasAgainst(page, prompt.png), null, 'nothing typed');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('without a keyboard an on-screen keypad types the running program\'s keys', async () => {
  const { page, errors, context } = await open('', 7, { device: KnownDevices['iPhone 13'] });
  await s.until(page, () => !document.getElementById('keypad').hidden, 'the keypad shown');
  assert.deepStrictEqual(await page.$$eval('#keypad button', (bs) => bs.map((x) => x.textContent)), ['1', '2', '3']);
  await page.tap('#keypad button');  // 1: the game
  await s.until(page, () => document.title === 'vesk' && window.vesk.settled, 'the game');
  const keys = await page.$$eval('#keypad button', (bs) => bs.map((x) => x.textContent));
  assert.ok(keys.includes('Space') && keys.includes('5') && keys.includes('c'), keys.join(' '));
  const { page: desk, errors: deskErrors, context: deskContext } = await open('');
  assert.strictEqual(await desk.$eval('#keypad', (k) => k.hidden), true, 'no keypad with a keyboard');
  assert.deepStrictEqual([...errors, ...deskErrors], []);
  await context.close();
  await deskContext.close();
});

test('in a larger page the picture is scaled sharply: the next whole scale up, then one smooth step, centred', async () => {
  const { page, errors, context } = await open('', 1, { scaled: true });
  for (const [w, h, want] of [[1000, 700, { cw: 1280, ch: 800, w: 1000, h: 625, x: 0, y: 37.5 }],
    [1280, 800, { cw: 1280, ch: 800, w: 1280, h: 800, x: 0, y: 0 }],
    [700, 1000, { cw: 1280, ch: 800, w: 700, h: 437.5, x: 0, y: 281.25 }]]) {
    await page.setViewport({ width: w, height: h });
    await s.until(page, (ww) => document.getElementById('screen').style.width === `${ww}px`, `the picture ${want.w} wide`, 5000, want.w);
    const got = await page.$eval('#screen', (c) => ({ cw: c.width, ch: c.height, w: parseFloat(c.style.width),
      h: parseFloat(c.style.height), x: parseFloat(c.style.left), y: parseFloat(c.style.top) }));
    for (const k of Object.keys(want)) assert.ok(Math.abs(got[k] - want[k]) <= 1, `${w}x${h}: ${k} ${got[k]}, not ${want[k]}`);
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('F12 downloads the screen as vkrun shows it; F9 mutes and unmutes, the title saying so', async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-f12-'));
  const want = s.vkrunPng('vk_menu', 7, `${game}`);
  const { page, errors, context } = await open(game);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  await page.focus('#input');
  await page.keyboard.press('F12');
  const end = performance.now() + 20000;
  let shot;
  while (!(shot = fs.readdirSync(dir).find((f) => /^vesk-.*\.png$/.test(f)))) {
    assert.ok(performance.now() < end, 'the screenshot downloaded');
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.strictEqual(await s.canvasAgainst(page, fs.readFileSync(path.join(dir, shot))), null, 'the canvas and the PNG');
  assert.strictEqual(await s.canvasAgainst(page, want.png), null, 'the canvas and vkrun');
  await page.keyboard.press('F9');
  await s.until(page, () => document.title === 'vesk - sound off (F9)', 'the title saying the sound is off');
  await page.keyboard.press('F9');
  await s.until(page, () => document.title === 'vesk - sound on (F9)', 'the title saying it is on again');
  assert.deepStrictEqual(errors, []);
  await context.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('on the real clock the game\'s board blinks by itself: its pauses end and give the page back', async () => {
  const context = await b.browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  const errors = s.watchErrors(page);
  await page.goto(`${served.url}index.html?program=vk_menu&seed=7&lang=ja`);
  await s.until(page, () => window.vesk && window.vesk.waits && window.vesk.draws > 0, 'the menu');
  await page.keyboard.press('Digit1');
  await s.until(page, () => document.title === 'vesk', 'the game');
  const drawn = await page.evaluate(() => window.vesk.draws);
  await s.until(page, (n) => window.vesk.draws >= n + 3, 'three blinks with no key', 20000, drawn);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
