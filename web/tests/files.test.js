// The player's files in the browser: kept across a reload and a browser
// restart as the desktop saves them, downloaded and uploaded byte for byte,
// an upload the loader refuses replacing nothing, two tabs taking turns,
// and unsaved edits held when the page is left.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch } = require('./browser.js');
const s = require('./support.js');

const game = '16665888854444522225';
const named = `${game}cweb太郎{Enter}`;  // a score table with a name, saved

let server, url;
test.before(async () => ({ server, url } = await s.serve(s.webDir)));
test.after(() => server.close());

async function open(browser, keys, seed = 7) {
  const page = await browser.newPage();
  const errors = s.watchErrors(page);
  await page.goto(s.link(url, { seed, keys }));
  await s.settled(page);
  return { page, errors };
}

test('the score table is kept across a reload and a browser restart, as the desktop saves it', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-profile-'));
  const desk = s.vkrunPng('vk_menu', 7, named);
  const again = s.vkrunPng('vk_menu', 7, '1c', desk.dir);  // the table as the next game shows it
  let b = await launch(profile);
  try {
    const { page, errors } = await open(b.browser, named);
    assert.deepStrictEqual(await s.stored(page, 'tokuten.dat'), fs.readFileSync(path.join(desk.dir, 'tokuten.dat')));
    await page.goto(s.link(url, { seed: 7, keys: '1c' }));
    await s.settled(page);
    assert.strictEqual(await s.canvasAgainst(page, again.png), null, 'after a reload');
    assert.deepStrictEqual(errors, []);
    await b.close();
    b = await launch(profile);
    const second = await open(b.browser, '1c');
    assert.strictEqual(await s.canvasAgainst(second.page, again.png), null, 'after a restart');
    assert.deepStrictEqual(second.errors, []);
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(desk.dir, { recursive: true, force: true });
  }
});

test('a download and an upload give the files back byte for byte; a damaged upload replaces nothing', async () => {
  const b = await launch();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-downloads-'));
  try {
    const { page, errors } = await open(b.browser, named);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await page.click('#files summary');
    await s.until(page, () => document.querySelectorAll('#file-list a').length === 5, 'the list of five files');
    await page.$$eval('#file-list a', (links) => links.forEach((a) => a.click()));
    await page.click('#download-all');
    const names = ['paleet.dat', 'palett.plt', 'tokuten.dat', 'veskchip.c16', 'veskchip.dat'];
    const zipName = 'vesk-puzzle-files.zip';
    const end = performance.now() + 20000;
    while (![...names, zipName].every((n) => fs.existsSync(path.join(dir, n)))) {
      assert.ok(performance.now() < end, `downloads in ${dir}: ${fs.readdirSync(dir)}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    for (const n of names) assert.deepStrictEqual(fs.readFileSync(path.join(dir, n)), await s.stored(page, n), n);
    // The archive holds the same bytes, as Python's zipfile reads it.
    const listed = JSON.parse(execFileSync('python3', ['-c',
      'import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); z.testzip(); print(json.dumps({n: list(z.read(n)) for n in z.namelist()}))',
      path.join(dir, zipName)], { encoding: 'utf8' }));
    for (const n of names) assert.deepStrictEqual(Buffer.from(listed[n]), fs.readFileSync(path.join(dir, n)), `${n} in the archive`);

    // Into a browser that never saw them: uploaded, then stored as they were.
    const context = await b.browser.createIncognitoBrowserContext();
    const other = await context.newPage();
    const otherErrors = s.watchErrors(other);
    await other.goto(s.link(url, { seed: 1, keys: '' }));
    await s.settled(other);
    await other.click('#files summary');
    const input = await other.$('#upload');
    await input.uploadFile(...names.map((n) => path.join(dir, n)));
    await s.until(other, () => document.getElementById('file-message').textContent.startsWith('Replaced'), 'the upload');
    for (const n of names) assert.deepStrictEqual(await s.stored(other, n), fs.readFileSync(path.join(dir, n)), `${n} uploaded`);

    // A palette of one colour and a score table with a damaged line, sent
    // with a good file: the loaders' messages, and nothing replaced.
    fs.writeFileSync(path.join(dir, 'palett.plt'), '15 15 15\r\n');
    fs.writeFileSync(path.join(dir, 'tokuten.dat'), '12 web\r\nxx\r\n');
    await input.uploadFile(...['palett.plt', 'tokuten.dat', 'veskchip.dat'].map((n) => path.join(dir, n)));
    await s.until(other, () => document.getElementById('file-message').textContent.startsWith('Nothing'), 'the refusal');
    const said = await other.$eval('#file-message', (m) => m.textContent);
    assert.match(said, /palett\.plt: palett\.plt holds 1 of the 16 colours/);
    assert.match(said, /tokuten\.dat: tokuten\.dat has damaged lines; .*tokuten\.dat, line 2/);
    assert.deepStrictEqual(await s.stored(other, 'palett.plt'), await s.stored(page, 'palett.plt'));
    assert.deepStrictEqual(await s.stored(other, 'tokuten.dat'), await s.stored(page, 'tokuten.dat'));
    assert.deepStrictEqual([...errors, ...otherErrors], []);
  } finally {
    await b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('two tabs take turns: a save waits for the other tab and says so, and keeps the version another tab saved', async () => {
  const b = await launch();
  try {
    const a = await open(b.browser, '2 6', 1);  // the chip editor, the bank loaded, a dot painted
    const other = await open(b.browser, '2 66 s', 1);  // another tab saves the bank meanwhile
    const theirs = await s.stored(other.page, 'veskchip.dat');
    // The other tab holds the files' lock; this tab's save waits for it.
    await other.page.evaluate(() => {
      window.held = new Promise((r) => { window.letGo = r; });
      return new Promise((taken) => navigator.locks.request('vesk-files-puzzle', () => { taken(); return window.held; }));
    });
    await a.page.bringToFront();  // a hidden tab draws nothing
    await a.page.evaluate(() => window.vesk.type('s'));
    await s.until(a.page, () => document.title.startsWith('waiting for another tab'), 'the title saying it waits');
    assert.deepStrictEqual(await s.stored(a.page, 'veskchip.dat'), theirs, 'nothing saved while the other tab holds the lock');
    await other.page.evaluate(() => window.letGo());
    await s.settled(a.page);
    await s.until(a.page, () => window.vkStorage.all().then((f) => f.some(([n]) => n === 'veskchip.dat~')), 'the kept version');
    assert.deepStrictEqual(await s.stored(a.page, 'veskchip.dat~'), theirs, "the other tab's version kept beside");
    assert.notDeepStrictEqual(await s.stored(a.page, 'veskchip.dat'), theirs);
    assert.deepStrictEqual([...a.errors, ...other.errors], []);
  } finally {
    await b.close();
  }
});

test('leaving the page with unsaved edits asks first, and not once they have gone with their program', async () => {
  const b = await launch();
  try {
    const { page, errors } = await open(b.browser, '2', 1);
    await page.keyboard.press('Space');  // a real key: paints, and the page has been used
    await s.until(page, () => document.title.startsWith('* '), 'the title marking unsaved edits');
    const asked = new Promise((resolve) => page.once('dialog', async (d) => {
      resolve(d.type());
      await d.dismiss();
    }));
    await page.goto('about:blank').catch(() => {});
    assert.strictEqual(await asked, 'beforeunload');
    // Quit without saving (the quit key held once, then again): the launcher
    // holds no edits of its own.
    await page.evaluate(() => window.vesk.type('aa'));
    await s.until(page, () => document.title === 'vk_menu' && window.vesk.settled, 'the launcher again, unmarked');
    let askedAgain = false;
    page.once('dialog', async (d) => {
      askedAgain = true;
      await d.dismiss();
    });
    await page.goto('about:blank');
    assert.strictEqual(askedAgain, false, 'no question once the editor has gone');
  } finally {
    await b.close();
  }
});
