// make bench, the page's part: its size, the first screen after navigation,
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

async function main() {
  const page_files = ['index.html', 'page.css', 'storage.js', 'puzzle.js', 'puzzle.wasm', 'page.js',
    ...s.puzzleData.map((f) => `data/puzzle/${f}`), 'data/puzzle/files.txt'];
  let bytes = 0, gz = 0;
  for (const f of page_files) {
    const b = fs.readFileSync(path.join(s.webDir, f));
    bytes += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  console.log(`web page size: ${(bytes / 1e6).toFixed(2)} MB, ${(gz / 1e3).toFixed(0)} kB gzipped (targets 1 MB, 450 kB)`);

  const { server, url } = await s.serve(s.webDir);
  const b = await launch();
  try {
    const firsts = [];
    for (let i = 0; i < 7; i++) {
      const context = await b.browser.createIncognitoBrowserContext();
      const page = await context.newPage();
      await page.goto(`${url}index.html?program=vk_menu&lang=ja`);
      await s.until(page, () => window.vesk && window.vesk.draws > 0, 'the first screen');
      firsts.push(await page.evaluate(() => window.vesk.firstDrawAt));
      await context.close();
    }
    console.log(`web first screen after navigation: median ${median(firsts).toFixed(0)} ms of ${firsts.length} (target 300 ms)`);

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
