// What the page's tests share: the built page served on 127.0.0.1, the
// desktop's vkrun for the same seed and keys, and waits on the page's state
// against a deadline.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve } = require('../serve.js');

const build = process.env.VK_BUILD || path.resolve(__dirname, '..', '..', 'build');
const webDir = path.join(build, 'web');
if (!fs.existsSync(path.join(webDir, 'puzzle.wasm'))) throw new Error(`no page in ${webDir}: make web builds it (make test does)`);
const puzzleData = ['veskchip.c16', 'palett.plt', 'veskchip.dat', 'paleet.dat'];

// A fresh copy of the family's default data, as a first visit lays out.
function freshFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-web-'));
  for (const f of puzzleData) fs.copyFileSync(path.join(build, 'data', f), path.join(dir, f));
  return dir;
}

// vkrun's screen after `keys` from `seed` in a fresh folder (or `dir`): the PNG and the folder.
function vkrunPng(program, seed, keys, dir = freshFolder(), lang = 'ja') {
  const png = path.join(dir, 'screen.png');
  const script = (keys ? `keys ${keys}\n` : '') + `wait\npng ${png}\ntrace\n`;
  const trace = execFileSync(path.join(build, 'bin', 'vkrun'), ['--seed', String(seed), program],
    { cwd: dir, input: script, encoding: 'utf8', env: { ...process.env, LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: lang === 'en' ? 'en_US.UTF-8' : 'ja_JP.UTF-8' } });
  const shot = fs.readFileSync(png);
  fs.unlinkSync(png);
  return { png: shot, dir, trace };
}

// A stored file of the page's family, or null.
function stored(page, name) {
  return page.evaluate(async (n) => {
    const all = new Map(await window.vkStorage.all());
    return all.has(n) ? Array.from(all.get(n)) : null;
  }, name).then((b) => (b ? Buffer.from(b) : null));
}

// The page's address; `lang` null leaves the language to the browser's.
function link(base, { program = 'vk_menu', seed, keys = '', lang = 'ja' }) {
  const q = new URLSearchParams({ program, seed: String(seed), keys, scale: '1', clock: 'virtual' });
  if (lang !== null) q.set('lang', lang);
  return `${base}index.html?${q}`;
}

// Makes the page's browser speak `languages` (navigator.languages, the
// first also navigator.language) from its next load on.
function browserSpeaks(page, languages) {
  return page.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, 'languages', { get: () => l });
    Object.defineProperty(navigator, 'language', { get: () => l[0] });
  }, languages);
}

// Waits, up to `ms` on the monotonic clock, until `probe` (run in the page) is true.
async function until(page, probe, what, ms = 20000, arg = undefined) {
  const end = performance.now() + ms;
  for (;;) {
    if (await page.evaluate(probe, arg)) return;
    if (performance.now() > end) throw new Error(`the page did not come to: ${what} within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The page has typed its keys, its program waits (or ended) and the canvas shows it.
const settled = (page) => until(page, () => window.vesk && window.vesk.settled, 'its program resting, drawn');

// Where the canvas differs from a PNG, decoded by the browser itself: null
// when every pixel is equal, else the count and the first place.
function canvasAgainst(page, png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const img = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const off = new OffscreenCanvas(img.width, img.height);
    const o = off.getContext('2d');
    o.drawImage(img, 0, 0);
    const want = o.getImageData(0, 0, img.width, img.height).data;
    const c = document.getElementById('screen');
    if (c.width !== img.width || c.height !== img.height) return `canvas ${c.width}x${c.height}, PNG ${img.width}x${img.height}`;
    const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0, first = '';
    for (let i = 0; i < want.length; i += 4) {
      if (got[i] === want[i] && got[i + 1] === want[i + 1] && got[i + 2] === want[i + 2]) continue;
      if (!n) {
        const p = i / 4;
        first = `(${p % img.width}, ${Math.floor(p / img.width)}): canvas ${got.slice(i, i + 3).join(',')}, vkrun ${want.slice(i, i + 3).join(',')}`;
      }
      n++;
    }
    return n ? `${n} pixels differ, the first at ${first}` : null;
  }, png.toString('base64'));
}

// Collects the page's console errors and uncaught exceptions.
function watchErrors(page) {
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  return errors;
}

module.exports = { serve, webDir, build, puzzleData, freshFolder, vkrunPng, stored, link, browserSpeaks, until, settled, canvasAgainst, watchErrors };
