// The page at scale 1 shows what `vkrun png` shows for the same seed and
// keys, pixel for pixel: the launcher, the game and the chip editor run in
// the one module, both entered twice, on the headless driver's clock; in
// English or Japanese as the link or else the browser's languages say.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { launch } = require('./browser.js');
const s = require('./support.js');

const game = '16665888854444522225';  // seed 7: three removals, 9 points
const cases = [
  { name: 'the menu', seed: 1, keys: '' },
  { name: 'a game with removals', seed: 7, keys: game },
  { name: 'giving up, a name at the score table', seed: 7, keys: `${game}cweb太郎{Enter}` },
  { name: 'a second game, another piece set, the keypad', seed: 7, keys: `${game}cweb太郎{Enter}y9{KP5}` },
  { name: 'the game ended, the menu again', seed: 7, keys: `${game}cweb太郎{Enter}ycn` },
  { name: 'the game entered twice, its tables fresh', seed: 3, keys: '19e1' },
  { name: 'the chip editor painting', seed: 1, keys: '2 66 22 9 ' },
  { name: 'a fill', seed: 1, keys: '2 666 222 99-' },
  { name: 'the palette editor, its save', seed: 1, keys: '2p6624se' },
  { name: 'a chip saved', seed: 1, keys: '2 6 66 s', files: ['veskchip.dat'], title: /^vk_chp - saved veskchip\.dat/ },
  { name: 'the chip editor entered twice, its tables fresh', seed: 1, keys: '2 69 sa2' },
  { name: 'in English: the menu', seed: 7, keys: '', lang: 'en' },
  { name: 'in English: the game', seed: 7, keys: '16665', lang: 'en' },
  // No lang= in the link: the browser's languages choose, lang= over them.
  { name: 'an English browser: English', seed: 7, keys: '1', lang: null, browser: ['en-US', 'ja'], shows: 'en' },
  { name: 'a French browser that reads Japanese: Japanese', seed: 7, keys: '1', lang: null, browser: ['fr-FR', 'ja-JP', 'en'], shows: 'ja' },
  { name: 'lang=ja in an English browser: Japanese', seed: 7, keys: '1', lang: 'ja', browser: ['en-GB'] },
];

test('the canvas equals vkrun png', async (t) => {
  const { server, url } = await s.serve(s.webDir);
  const b = await launch();
  t.after(async () => {
    await b.close();
    server.close();
  });
  for (const c of cases) {
    await t.test(c.name, async () => {
      const want = s.vkrunPng('vk_menu', c.seed, c.keys, undefined, c.shows || c.lang);
      const context = await b.browser.createIncognitoBrowserContext();  // a first visit each
      const page = await context.newPage();
      if (c.browser) await s.browserSpeaks(page, c.browser);
      const errors = s.watchErrors(page);
      await page.goto(s.link(url, { seed: c.seed, keys: c.keys, lang: c.lang }));
      await s.settled(page);
      assert.strictEqual(await s.canvasAgainst(page, want.png), null, `keys ${c.keys}`);
      if (c.title) assert.match(await page.title(), c.title, 'the title, by the window\'s rule');
      for (const f of c.files || []) {
        assert.deepStrictEqual(await s.stored(page, f), fs.readFileSync(path.join(want.dir, f)), `${f} as stored`);
      }
      assert.deepStrictEqual(errors, []);
      await context.close();
      fs.rmSync(want.dir, { recursive: true, force: true });
    });
  }
});
