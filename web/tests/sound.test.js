// The beeper in WebAudio: the tones the page schedules have the lengths of
// the desktop's (vkrun's trace of the same keys) within 0.5 ms; the keys
// come as real key presses (KeyboardEvent.code), the first starting the sound.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { launch } = require('./browser.js');
const s = require('./support.js');

const game = '6665888854444522225';  // after '1': three removals, each with its tones

// Tones of a vkrun trace: [hertz, milliseconds] from each sound to what follows it.
function traceTones(trace) {
  const tones = [];
  let open = null;
  for (const line of trace.split('\n')) {
    const [what, n] = line.split(' ');
    if (what === 'delay' && open) open[1] += Number(n);
    if (what === 'sound' || what === 'nosound' || what === 'beep') {
      if (open) tones.push(open);
      open = what === 'sound' && Number(n) > 0 ? [Number(n), 0] : null;
      if (what === 'beep') tones.push([2000, 100]);
    }
  }
  if (open) tones.push(open);
  return tones;
}

// Tones of the page's WebAudio schedule: each 'on' until the next change.
function scheduledTones(log) {
  const tones = [];
  for (let i = 0; i < log.length; i++) {
    if (log[i].kind !== 'on') continue;
    const next = log.slice(i + 1).find((e) => e.at >= log[i].at);
    if (next) tones.push([log[i].hz, (next.at - log[i].at) * 1000]);
  }
  return tones;
}

test('tone lengths from the WebAudio schedule are the event ring\'s within 0.5 ms', async () => {
  const want = traceTones(s.vkrunPng('vk_menu', 7, '1' + game).trace);
  assert.ok(want.length >= 6, `the trace has tones: ${JSON.stringify(want)}`);
  const b = await launch();
  try {
    const page = await b.browser.newPage();
    const errors = s.watchErrors(page);
    await page.goto(s.link(url(), { seed: 7, keys: '1' }));
    await s.settled(page);
    for (const k of game) {
      await page.keyboard.press(k === ' ' ? 'Space' : `Digit${k}`);
      await s.settled(page);
    }
    const log = await page.evaluate(() => window.vesk.audioLog);
    assert.ok(await page.evaluate(() => window.vesk.audioRunning()), 'the first key started the sound');
    const got = scheduledTones(log);
    assert.strictEqual(got.length, want.length, `tones ${JSON.stringify(got)} against ${JSON.stringify(want)}`);
    got.forEach(([hz, ms], i) => {
      assert.strictEqual(hz, want[i][0], `tone ${i}'s pitch`);
      assert.ok(Math.abs(ms - want[i][1]) <= 0.5, `tone ${i}: ${ms} ms scheduled, ${want[i][1]} ms in the ring`);
    });
    assert.deepStrictEqual(errors, []);
  } finally {
    await b.close();
  }
});

let served;
const url = () => served.url;
test.before(async () => { served = await s.serve(s.webDir); });
test.after(() => served.server.close());
