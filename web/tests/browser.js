// Headless Chromium from Debian, driven by puppeteer-core: the page's tests
// and the bench start it the same way, each with a fresh profile.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

function chromiumPath() {
  if (process.env.VK_CHROMIUM) return process.env.VK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch (e) { /* the next name */ }
  }
  throw new Error('no chromium on PATH (set VK_CHROMIUM to one)');
}

// A browser on a profile folder of its own (`profile` to keep one across a
// restart); close() ends it and removes a profile it made.
async function launch(profile) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${dir}`, '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: 'new', pipe: true });
  return {
    browser,
    profile: dir,
    async close(keep) {
      await browser.close();
      if (!profile && !keep) fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

module.exports = { launch };
