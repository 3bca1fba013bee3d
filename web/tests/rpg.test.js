// The RPG family's module on the same page: for each editor's keys, the
// canvas at scale 1 equals `vkrun png` of the same keys and the files it
// saved equal the desktop's byte for byte; what was saved is there again
// after a reload.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch } = require('./browser.js');
const s = require('./support.js');

const items = ['al_item1.dat', 'al_item2.dat'];
const cases = [
  { program: 'itemtab', name: 'the first screen', keys: '' },
  { program: 'itemtab', name: 'paging on twice, a row down', keys: '{Down}{Down}2' },
  { program: 'itemtab', name: 'a name typed and saved', keys: '{Space}剣{Enter}s', files: items },
  { program: 'itemtab', name: 'a price typed, sorted by price, saved', keys: '6666{Space}9999{Enter}q2s', files: items },
  { program: 'itemtab', name: 'in English', keys: '{Down}', lang: 'en' },
  { program: 'chartab', name: 'the first screen', keys: '' },
  { program: 'chartab', name: 'the monsters, a page back and on', keys: '{Down}{Down}{Up}{Down}' },
  { program: 'chartab', name: 'a name and a range typed, saved', keys: '{Space}勇者{Enter}66{Space}7{Enter}s', files: ['chrpara.dat'] },
  { program: 'chartab', name: 'sorted by experience, saved', keys: 'q2s', files: ['chrpara.dat'] },
  { program: 'mapedit', name: 'the sample map', keys: '' },
  { program: 'mapedit', name: 'painting and saving', keys: '9 6 6 s{Enter}', files: ['map0.dat'] },
  { program: 'mapedit', name: 'a fill, a rectangle, undo', keys: '{Down}9-b66622bu' },
  { program: 'mapedit', name: 'a character placed and saved', keys: '2c{Enter}{Enter}s{Enter}', files: ['map0.dat'] },
  { program: 'mapedit', name: 'the chip sheet, the whole map', keys: 'k66 m' },
  { program: 'mapedit', name: 'in English', keys: '2', lang: 'en' },
];

let server, url, b;
test.before(async () => {
  ({ server, url } = await s.serve(s.webDir));
  b = await launch();
});
test.after(async () => {
  await b.close();
  server.close();
});

// The page at a first visit, `keys` typed, settled.
async function open(context, program, keys, lang = 'ja') {
  const page = await context.newPage();
  const errors = s.watchErrors(page);
  await page.goto(s.link(url, { program, seed: 1, keys, lang }));
  await s.settled(page);
  return { page, errors };
}

test('the canvas and the saved files equal the desktop\'s', async (t) => {
  for (const c of cases) {
    await t.test(`${c.program}: ${c.name}`, async () => {
      const lang = c.lang || 'ja';
      const want = s.vkrunPng(c.program, 1, c.keys, null, lang);
      const context = await b.browser.createIncognitoBrowserContext();
      try {
        const { page, errors } = await open(context, c.program, c.keys, lang);
        assert.strictEqual(await s.canvasAgainst(page, want.png), null, `keys ${c.keys}`);
        const files = c.files || [];
        const saved = files.map((f) => fs.readFileSync(path.join(want.dir, f)));
        if (files.length) {
          const laidOut = files.map((f) => fs.readFileSync(path.join(s.build, 'data', 'rpg', f)));
          assert.notDeepStrictEqual(saved, laidOut, 'the keys saved a change');
        }
        for (const [i, f] of files.entries()) assert.deepStrictEqual(await s.stored(page, f), saved[i], `${f} as stored`);
        assert.deepStrictEqual(errors, []);
      } finally {
        await context.close();
        fs.rmSync(want.dir, { recursive: true, force: true });
      }
    });
  }
});

test('what an editor saved is there after a reload, and the puzzle family\'s folder is its own', async () => {
  const desk = s.vkrunPng('mapedit', 1, '9 6 6 s{Enter}');
  const again = s.vkrunPng('mapedit', 1, '', desk.dir);
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const { page, errors } = await open(context, 'mapedit', '9 6 6 s{Enter}');
    await page.goto(s.link(url, { program: 'mapedit', seed: 1, keys: '' }));
    await s.settled(page);
    assert.strictEqual(await s.canvasAgainst(page, again.png), null, 'the map as saved, after a reload');
    assert.deepStrictEqual(await s.stored(page, 'map0.dat'), fs.readFileSync(path.join(desk.dir, 'map0.dat')));
    // The launcher's family keeps its own palette under the same name.
    await page.goto(s.link(url, { program: 'vk_menu', seed: 1, keys: '' }));
    await s.settled(page);
    assert.deepStrictEqual(await s.stored(page, 'palett.plt'), fs.readFileSync(path.join(s.build, 'data', 'palett.plt')));
    assert.strictEqual(await s.stored(page, 'map0.dat'), null);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(desk.dir, { recursive: true, force: true });
  }
});

test('the chooser speaks the link\'s language', async () => {
  const shots = {};
  for (const lang of ['ja', 'en']) {
    const context = await b.browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.goto(`${url}index.html?scale=1&clock=virtual&lang=${lang}`);
    await s.settled(page);
    shots[lang] = await page.evaluate(() => document.getElementById('screen').toDataURL());
    await context.close();
  }
  assert.notStrictEqual(shots.en, shots.ja);
});

test('a link without a program opens the chooser; its number opens that program, the link\'s language kept', async (t) => {
  for (const [key, program, lang] of [['1', 'vk_menu', 'ja'], ['2', 'itemtab', 'en'], ['3', 'chartab', 'ja'], ['{KP4}', 'mapedit', 'ja']]) {
    await t.test(`${key}: ${program}`, async () => {
      const want = s.vkrunPng(program, 1, '', null, lang);
      const context = await b.browser.createIncognitoBrowserContext();
      try {
        const page = await context.newPage();
        const errors = s.watchErrors(page);
        await page.goto(`${url}index.html?seed=1&scale=1&clock=virtual&lang=${lang}`);
        await s.settled(page);
        assert.strictEqual(await page.title(), 'chooser');
        await Promise.all([page.waitForNavigation(), page.evaluate((k) => window.vesk.type(k), key)]);
        await s.settled(page);
        assert.strictEqual(new URL(page.url()).searchParams.get('program'), program);
        assert.strictEqual(await s.canvasAgainst(page, want.png), null);
        assert.deepStrictEqual(errors, []);
      } finally {
        await context.close();
        fs.rmSync(want.dir, { recursive: true, force: true });
      }
    });
  }
});

// The map editor's mouse through puppeteer's, each step once the program
// rests (as vkrun waits before each): vkrun's lines and the page's moves.
const mouseCases = [
  { name: 'a click moves the cursor', vkrun: ['click 200 100'], page: [['click', 200, 100]] },
  { name: 'a drag paints, saved', vkrun: ['keys 9', 'drag 40 40 300 200', 'keys s{Enter}'], page: [['keys', '9'], ['drag', 40, 40, 300, 200], ['keys', 's{Enter}']], files: ['map0.dat'] },
  { name: 'a right click takes the chip as the pen', vkrun: ['click 120 60 right', 'keys 6 '], page: [['click', 120, 60, 'right'], ['keys', '6 ']] },
  { name: 'the wheel scrolls the view', vkrun: ['click 300 200', 'wheel -2', 'wheel 1 shift'], page: [['click', 300, 200], ['wheel', 0, 200], ['wheel', -100, 0]] },
];

test('the map editor\'s mouse in the page is the desktop\'s, and the page stays still under it', async (t) => {
  const untouched = s.vkrunPng('mapedit', 1, '');
  fs.rmSync(untouched.dir, { recursive: true, force: true });
  for (const c of mouseCases) {
    await t.test(c.name, async () => {
      const want = s.vkrunPng('mapedit', 1, '', null, 'ja', c.vkrun);
      assert.notDeepStrictEqual(want.png, untouched.png, 'the mouse changed the desktop\'s screen');
      const context = await b.browser.createIncognitoBrowserContext();
      try {
        const { page, errors } = await open(context, 'mapedit', '');
        await page.evaluate(() => {
          window.defaultsKept = [];
          for (const kind of ['contextmenu', 'wheel']) document.addEventListener(kind, (e) => window.defaultsKept.push(!e.defaultPrevented));
        });
        for (const [what, ...args] of c.page) {
          if (what === 'keys') await page.evaluate((k) => window.vesk.type(k), args[0]);
          if (what === 'click') await page.mouse.click(args[0], args[1], { button: args[2] || 'left' });
          if (what === 'wheel') {
            await page.mouse.move(300, 200);
            await page.mouse.wheel({ deltaX: args[0], deltaY: args[1] });
          }
          if (what === 'drag') {
            await page.mouse.move(args[0], args[1]);
            await page.mouse.down();
            await s.settled(page);
            await page.mouse.move(args[2], args[3]);
            await s.settled(page);
            await page.mouse.up();
          }
          await s.settled(page);
        }
        assert.strictEqual(await s.canvasAgainst(page, want.png), null);
        for (const f of c.files || []) assert.deepStrictEqual(await s.stored(page, f), fs.readFileSync(path.join(want.dir, f)), f);
        assert.deepStrictEqual(await page.evaluate(() => [window.scrollX, window.scrollY, getSelection().toString()]), [0, 0, '']);
        const kept = await page.evaluate(() => window.defaultsKept);
        if (c.page.some((step) => step.includes('right') || step[0] === 'wheel')) assert.ok(kept.length > 0, 'the browser\'s own events came');
        assert.ok(!kept.some((k) => k), 'no context menu, no scrolling');
        assert.deepStrictEqual(errors, []);
      } finally {
        await context.close();
        fs.rmSync(want.dir, { recursive: true, force: true });
      }
    });
  }
});

// A name composed through the input method at an editor's prompt: drawn
// at the cursor while composed, then typed, saved as the desktop saves it.
const composed = [
  { program: 'itemtab', prompt: '{Down}2{Space}', reading: 'けん', name: '剣', files: items },
  { program: 'chartab', prompt: '2{Space}', reading: 'ゆうしゃ', name: '勇者', files: ['chrpara.dat'] },
];

test('a Japanese name composed in the browser goes into the editors\' tables and files', async (t) => {
  for (const c of composed) {
    await t.test(c.program, async () => {
      const prompt = s.vkrunPng(c.program, 1, c.prompt);
      const named = s.vkrunPng(c.program, 1, `${c.prompt}${c.name}{Enter}s`);
      const context = await b.browser.createIncognitoBrowserContext();
      try {
        const { page, errors } = await open(context, c.program, c.prompt);
        assert.strictEqual(await s.canvasAgainst(page, prompt.png), null, 'the prompt');
        const cdp = await page.target().createCDPSession();
        await page.focus('#input');
        await cdp.send('Input.imeSetComposition', { text: c.reading, selectionStart: c.reading.length, selectionEnd: c.reading.length });
        await s.until(page, () => window.vesk.settled, 'the composition drawn');
        assert.notStrictEqual(await s.canvasAgainst(page, prompt.png), null, 'the word drawn while composed');
        await cdp.send('Input.insertText', { text: c.name });
        await page.keyboard.press('Enter');
        await s.settled(page);
        await page.evaluate(() => window.vesk.type('s'));
        await s.settled(page);
        assert.strictEqual(await s.canvasAgainst(page, named.png), null, 'the name in the table, saved');
        for (const f of c.files) assert.deepStrictEqual(await s.stored(page, f), fs.readFileSync(path.join(named.dir, f)), f);
        assert.deepStrictEqual(errors, []);
      } finally {
        await context.close();
        for (const d of [prompt.dir, named.dir]) fs.rmSync(d, { recursive: true, force: true });
      }
    });
  }
});

// Two tabs of one editor, each with its own edit: the second saves, then
// the first; the first's save keeps the second's version beside as NAME~
// and says so, so neither edit is lost.
const turns = [
  { program: 'itemtab', mine: '{Space}剣{Enter}', theirs: '2{Space}槍{Enter}s', save: 's', file: 'al_item1.dat' },
  { program: 'chartab', mine: '{Space}勇者{Enter}', theirs: '2{Space}賢者{Enter}s', save: 's', file: 'chrpara.dat' },
  { program: 'mapedit', mine: '7 ', theirs: '29 s{Enter}', save: 's{Enter}', file: 'map0.dat' },
];

test('two tabs saving in turns lose nothing: the other tab\'s version is kept as NAME~', async (t) => {
  for (const c of turns) {
    await t.test(c.program, async () => {
      const desk = s.vkrunPng(c.program, 1, c.mine + c.save);
      const context = await b.browser.createIncognitoBrowserContext();
      try {
        const mine = await open(context, c.program, c.mine);
        const theirs = await open(context, c.program, c.theirs);
        const saved = await s.stored(theirs.page, c.file);
        assert.notDeepStrictEqual(saved, fs.readFileSync(path.join(s.build, 'data', 'rpg', c.file)), 'the other tab saved');
        await mine.page.bringToFront();  // a hidden tab draws nothing
        await mine.page.evaluate((k) => window.vesk.type(k), c.save);
        await s.settled(mine.page);
        assert.match(await mine.page.title(), new RegExp(`${c.file} changed elsewhere: that version kept as ${c.file}~`));
        assert.deepStrictEqual(await s.stored(mine.page, `${c.file}~`), saved, 'the other tab\'s version kept');
        assert.deepStrictEqual(await s.stored(mine.page, c.file), fs.readFileSync(path.join(desk.dir, c.file)), 'this tab\'s, as the desktop saves it');
        assert.deepStrictEqual([...mine.errors, ...theirs.errors], []);
      } finally {
        await context.close();
        fs.rmSync(desk.dir, { recursive: true, force: true });
      }
    });
  }
});

test('a reload in the middle of the item pair\'s save leaves the pair whole, old or new, and the next save writes both', async () => {
  const desk = s.vkrunPng('itemtab', 1, '{Space}剣{Enter}s');
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const saving = await open(context, 'itemtab', '{Space}剣{Enter}');
    const other = await open(context, 'itemtab', '');
    const before = await Promise.all(items.map((f) => s.stored(other.page, f)));
    // The other tab holds the files' lock: the save waits inside its turn, and the page goes then.
    await other.page.evaluate(() => new Promise((taken) => navigator.locks.request('vesk-files-rpg', () => {
      taken();
      return new Promise((r) => { window.letGo = r; });
    })));
    await saving.page.bringToFront();
    await saving.page.evaluate(() => window.vesk.type('s'));
    await s.until(saving.page, () => document.title.startsWith('waiting for another tab'), 'the save waiting');
    await saving.page.goto(s.link(url, { program: 'itemtab', seed: 1, keys: '' }), { waitUntil: 'commit' }).catch(() => {});
    await other.page.evaluate(() => window.letGo());
    await s.settled(saving.page);
    const after = await Promise.all(items.map((f) => s.stored(saving.page, f)));
    const saved = items.map((f) => fs.readFileSync(path.join(desk.dir, f)));
    assert.ok([before, saved].some((pair) => pair.every((bytes, i) => bytes.equals(after[i]))), 'both files of one save, never one of each');
    await saving.page.evaluate(() => window.vesk.type('{Space}剣{Enter}s'));
    await s.settled(saving.page);
    for (const f of items) assert.deepStrictEqual(await s.stored(saving.page, f), fs.readFileSync(path.join(desk.dir, f)), f);
    assert.deepStrictEqual(other.errors, []);
  } finally {
    await context.close();
    fs.rmSync(desk.dir, { recursive: true, force: true });
  }
});

test('uploads are read by the family\'s loaders first: the item files only as a pair, a damaged file replacing nothing', async () => {
  const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'vesk-rpg-upload-'));
  const desk = s.vkrunPng('itemtab', 1, '{Space}剣{Enter}s');
  const map = s.vkrunPng('mapedit', 1, '9 6 s12{Enter}');  // saved as map12.dat
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const { page, errors } = await open(context, 'mapedit', '6');
    await page.click('#files summary');
    const input = await page.$('#upload');
    const send = async (files, outcome) => {
      await page.evaluate(() => { document.getElementById('file-message').textContent = ''; });
      await input.uploadFile(...files);
      await s.until(page, (o) => document.getElementById('file-message').textContent.startsWith(o), outcome, 20000, outcome);
      return page.$eval('#file-message', (m) => m.textContent);
    };
    // Refused: one item file alone, a roster line changed by hand, a map cut short.
    fs.copyFileSync(path.join(desk.dir, 'al_item1.dat'), path.join(dir, 'al_item1.dat'));
    let said = await send([path.join(dir, 'al_item1.dat')], 'Nothing');
    assert.match(said, /al_item1\.dat and al_item2\.dat go together/);
    const roster = fs.readFileSync(path.join(s.build, 'data', 'rpg', 'chrpara.dat'), 'latin1').split('\n');
    roster[3] = roster[3].replace(/ (\d+) /, (m, n) => ` ${Number(n) + 1} `);
    fs.writeFileSync(path.join(dir, 'chrpara.dat'), Buffer.from(roster.join('\n'), 'latin1'));
    fs.writeFileSync(path.join(dir, 'map3.dat'), fs.readFileSync(path.join(map.dir, 'map12.dat')).subarray(0, 4000));
    said = await send([path.join(dir, 'chrpara.dat'), path.join(dir, 'map3.dat')], 'Nothing');
    assert.match(said, /chrpara\.dat: the check number of line 4 does not fit/);
    assert.match(said, /map3\.dat: map3\.dat breaks off at マス/);
    assert.strictEqual(await s.stored(page, 'map3.dat'), null);
    assert.deepStrictEqual(await s.stored(page, 'chrpara.dat'), fs.readFileSync(path.join(s.build, 'data', 'rpg', 'chrpara.dat')));
    // The running editor's map is as it was: the check read the map into tables of its own.
    await page.evaluate(() => window.vesk.type('6'));
    await s.settled(page);
    assert.strictEqual(await s.canvasAgainst(page, s.vkrunPng('mapedit', 1, '66').png), null, 'the editor\'s map untouched');
    // Taken: the pair, a map under its own number, byte for byte.
    fs.copyFileSync(path.join(desk.dir, 'al_item2.dat'), path.join(dir, 'al_item2.dat'));
    fs.copyFileSync(path.join(map.dir, 'map12.dat'), path.join(dir, 'map12.dat'));
    said = await send(['al_item1.dat', 'al_item2.dat', 'map12.dat'].map((f) => path.join(dir, f)), 'Replaced');
    for (const f of ['al_item1.dat', 'al_item2.dat', 'map12.dat']) assert.deepStrictEqual(await s.stored(page, f), fs.readFileSync(path.join(dir, f)), f);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    for (const d of [dir, desk.dir, map.dir]) fs.rmSync(d, { recursive: true, force: true });
  }
});

// vkchip of the desktop, in `dir`: its status and what it said.
function vkchip(dir, ...args) {
  try {
    execFileSync(path.join(s.build, 'bin', 'vkchip'), args, { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return { status: 0, said: '' };
  } catch (e) {
    return { status: e.status, said: e.stderr };
  }
}

// Waits until every name is a whole download in `dir`.
async function downloaded(dir, names) {
  const end = performance.now() + 20000;
  while (!names.every((n) => fs.existsSync(path.join(dir, n)))) {
    assert.ok(performance.now() < end, `downloads in ${dir}: ${fs.readdirSync(dir)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

test('a map goes out as vkchip draws it and writes it for Tiled, and a map of Tiled comes back as vkchip reads it', async () => {
  const desk = s.vkrunPng('mapedit', 1, '9 6 6 2c{Enter}{Enter}s{Enter}');  // painted, a character placed, saved
  const got = fs.mkdtempSync(path.join(require('os').tmpdir(), 'vesk-rpg-maps-'));
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const { page, errors } = await open(context, 'mapedit', '9 6 6 2c{Enter}{Enter}s{Enter}');
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: got, browserContextId: context.id });
    await page.click('#files summary');
    await s.until(page, () => document.querySelectorAll('#file-list button[data-map="map0.dat"]').length === 2, 'the map\'s two exports offered');
    const message = () => page.$eval('#file-message', (m) => m.textContent);
    for (const kind of ['map', 'tmx']) {
      await page.click(`#file-list button[data-map="map0.dat"][data-kind="${kind}"]`);
      await s.until(page, () => document.getElementById('file-message').textContent.startsWith('Made'), `the ${kind} export made`);
    }
    await downloaded(got, ['map0.png', 'map0-tiled.zip']);
    // The desktop's vkchip over the same saved files writes the same bytes.
    assert.strictEqual(vkchip(desk.dir, 'map', 'map0.dat', 'c_chip.c16', 'palett.plt', 'map0.png').status, 0);
    assert.strictEqual(vkchip(desk.dir, 'tmx', 'map0.dat', 'c_chip.c16', 'palett.plt', 'map0.tmx').status, 0);
    assert.deepStrictEqual(fs.readFileSync(path.join(got, 'map0.png')), fs.readFileSync(path.join(desk.dir, 'map0.png')), 'map0.png');
    const zipped = JSON.parse(execFileSync('python3', ['-c',
      'import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); z.testzip(); print(json.dumps({n: list(z.read(n)) for n in z.namelist()}))',
      path.join(got, 'map0-tiled.zip')], { encoding: 'utf8' }));
    assert.deepStrictEqual(Object.keys(zipped).sort(), ['map0-chips.png', 'map0.tmx']);
    for (const n of ['map0.tmx', 'map0-chips.png']) assert.deepStrictEqual(Buffer.from(zipped[n]), fs.readFileSync(path.join(desk.dir, n)), n);

    // Back: a TMX changed as Tiled would change it (a cell painted) becomes
    // the map the desktop's vkchip reads from it; a broken one replaces nothing.
    const tmx = fs.readFileSync(path.join(desk.dir, 'map0.tmx'), 'utf8');
    const changed = tmx.replace(/(<data encoding="csv">\n)(\d+)/, (m, head, first) => head + (Number(first) === 1 ? 2 : 1));
    assert.notStrictEqual(changed, tmx);
    fs.writeFileSync(path.join(got, 'map7.tmx'), changed);
    fs.writeFileSync(path.join(got, 'map8.tmx'), changed.replace('width="50" height="50" tilewidth', 'width="40" height="50" tilewidth'));
    assert.strictEqual(vkchip(got, 'tmx', 'map7.tmx', 'map7.dat').status, 0);
    const refusal = vkchip(got, 'tmx', 'map8.tmx', 'map8.dat');
    assert.notStrictEqual(refusal.status, 0);
    const input = await page.$('#upload');
    await page.evaluate(() => { document.getElementById('file-message').textContent = ''; });
    await input.uploadFile(path.join(got, 'map8.tmx'), path.join(got, 'map7.tmx'));
    await s.until(page, () => document.getElementById('file-message').textContent.startsWith('Nothing'), 'the broken map refused');
    const said = await message();
    const words = refusal.said.trim().replace(/^vkchip: /, '');
    assert.match(words, /^map8\.tmx: is a map of 40 x 50 tiles/);
    assert.ok(said.includes(` ${words}`), `${said} / ${refusal.said}`);
    assert.strictEqual(await s.stored(page, 'map7.dat'), null);
    await page.evaluate(() => { document.getElementById('file-message').textContent = ''; });
    await input.uploadFile(path.join(got, 'map7.tmx'));
    await s.until(page, () => document.getElementById('file-message').textContent.startsWith('Replaced'), 'the map taken');
    assert.strictEqual(await message(), 'Replaced: map7.dat.');
    assert.deepStrictEqual(await s.stored(page, 'map7.dat'), fs.readFileSync(path.join(got, 'map7.dat')));
    // A map and a TMX of the same number together: one of them, not both.
    fs.copyFileSync(path.join(desk.dir, 'map0.dat'), path.join(got, 'map7.dat'));
    await page.evaluate(() => { document.getElementById('file-message').textContent = ''; });
    await input.uploadFile(path.join(got, 'map7.dat'), path.join(got, 'map7.tmx'));
    await s.until(page, () => document.getElementById('file-message').textContent.startsWith('Nothing'), 'the two of one map refused');
    assert.match(await message(), /map7\.tmx: another of the files gives map7\.dat too/);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    for (const d of [got, desk.dir]) fs.rmSync(d, { recursive: true, force: true });
  }
});

test('a vkchip that cannot be fetched is said, and the next export fetches it again', async () => {
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const { page } = await open(context, 'mapedit', '');
    await page.setRequestInterception(true);
    let offline = true;
    page.on('request', (r) => (offline && r.url().endsWith('/vkchip.wasm') ? r.abort() : r.continue()));
    await page.click('#files summary');
    await s.until(page, () => document.querySelector('#file-list button[data-kind="map"]'), 'the export offered');
    const exported = async (outcome) => {
      await page.click('#file-list button[data-kind="map"]');
      await s.until(page, (o) => document.getElementById('file-message').textContent.startsWith(o), outcome, 20000, outcome);
      return page.$eval('#file-message', (m) => m.textContent);
    };
    assert.match(await exported('map0.png was not made'), /vkchip did not load/);
    offline = false;
    assert.strictEqual(await exported('Made'), 'Made map0.png.');
  } finally {
    await context.close();
  }
});
