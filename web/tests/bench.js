// make bench, the page's part: its size and the first screen after
// navigation for each family, the map editor's first export,
// the main thread's busy time while the menu and the game's board wait, and
// key to changed canvas. Measured in headless Chromium on 127.0.0.1.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { launch } = require('./browser.js');
const s = require('./support.js');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function busyShare(page, seconds) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = await task(), w0 = performance.now();
  await sleep(seconds * 1000);
  const t1 = await task(), w1 = performance.now();
  await cdp.detach();
  return (100 * (t1 - t0)) / ((w1 - w0) / 1000);
}

// What a first visit of a family's page fetches: bytes and gzipped bytes.
function pageSize(family, data) {
  const files = ['index.html', 'page.css', 'storage.js', 'page.js', `${family}.js`, `${family}.wasm`,
    ...data.map((f) => `data/${family}/${f}`), `data/${family}/files.txt`];
  let bytes = 0, gz = 0;
  for (const f of files) {
    const b = fs.readFileSync(path.join(s.webDir, f));
    bytes += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  return `${(bytes / 1e3).toFixed(0)} kB, ${(gz / 1e3).toFixed(0)} kB gzipped (targets 1000 kB, 450 kB)`;
}

// The module a page fetches only when a map is first exported or a TMX uploaded.
function vkchipSize() {
  const [bytes, gz] = ['vkchip.js', 'vkchip.wasm'].map((f) => fs.readFileSync(path.join(s.webDir, f)))
    .reduce(([n, g], b) => [n + b.length, g + zlib.gzipSync(b, { level: 9 }).length], [0, 0]);
  return `${(bytes / 1e3).toFixed(0)} kB, ${(gz / 1e3).toFixed(0)} kB gzipped`;
}

// The median time from a click on the map's "picture (PNG)" to the picture
// made, each the first in its visit (vkchip's module fetched and compiled).
async function firstExport(b, url) {
  const times = [];
  for (let i = 0; i < 7; i++) {
    const context = await b.browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.goto(`${url}index.html?program=mapedit&lang=ja`);
    await s.until(page, () => window.vesk && window.vesk.waits, 'the map editor');
    await page.click('#files summary');
    await s.until(page, () => document.querySelector('#file-list button[data-kind="map"]'), 'the export offered');
    times.push(await page.evaluate(() => new Promise((done) => {
      const m = document.getElementById('file-message');
      const t0 = performance.now();
      new MutationObserver(() => { if (m.textContent.startsWith('Made')) done(performance.now() - t0); })
        .observe(m, { childList: true, characterData: true, subtree: true });
      document.querySelector('#file-list button[data-kind="map"]').click();
    })));
    await context.close();
  }
  return `median ${median(times).toFixed(0)} ms of ${times.length}`;
}

// The median time from navigation to the first drawn screen of `program`, each a first visit.
async function firstScreen(b, url, program) {
  const firsts = [];
  for (let i = 0; i < 7; i++) {
    const context = await b.browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.goto(`${url}index.html?program=${program}&lang=ja`);
    await s.until(page, () => window.vesk && window.vesk.draws > 0, 'the first screen');
    firsts.push(await page.evaluate(() => window.vesk.firstDrawAt));
    await context.close();
  }
  return `median ${median(firsts).toFixed(0)} ms of ${firsts.length} (target 300 ms)`;
}

async function main() {
  console.log(`web page size: ${pageSize('puzzle', s.puzzleData)}`);
  console.log(`web page size, the RPG family: ${pageSize('rpg', s.rpgData)}`);
  console.log(`web vkchip module, fetched at a map's first export or TMX upload: ${vkchipSize()}`);

  const { server, url } = await s.serve(s.webDir);
  const b = await launch();
  try {
    console.log(`web first screen after navigation: ${await firstScreen(b, url, 'vk_menu')}`);
    for (const program of ['itemtab', 'chartab', 'mapedit']) {
      console.log(`web first screen after navigation, ${program}: ${await firstScreen(b, url, program)}`);
    }
    console.log(`web a map's first picture, click to made: ${await firstExport(b, url)}`);

    const page = await b.browser.newPage();
    await page.goto(`${url}index.html?program=vk_menu&seed=7&lang=ja`);
    await s.until(page, () => window.vesk && window.vesk.draws > 0 && window.vesk.waits, 'the menu');
    await sleep(500);
    console.log(`web busy at idle, menu: ${(await busyShare(page, 5)).toFixed(2)} % of the main thread (target 0.5 %)`);
    await page.keyboard.press('Digit1');
    await s.until(page, () => document.title === 'vesk', 'the game');
    await sleep(1000);
    console.log(`web busy at idle, the game's board: ${(await busyShare(page, 5)).toFixed(2)} % (target 1 %)`);

    const lags = [];
    for (let i = 0; i < 21; i++) {
      const drawn = await page.evaluate(() => window.vesk.draws);
      await page.keyboard.press(i % 2 ? 'Digit4' : 'Digit6');
      await s.until(page, (n) => window.vesk.draws > n, 'the moved cursor drawn', 5000, drawn);
      lags.push(await page.evaluate(() => window.vesk.drawnAt - window.vesk.keyAt));
      await sleep(150);
    }
    console.log(`web key to changed canvas: median ${median(lags).toFixed(1)} ms of ${lags.length} (target 2 ms plus a frame)`);
  } finally {
    await b.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`bench web: ${e.message}`);
  process.exit(1);
});
