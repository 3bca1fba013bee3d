// The page is the window of a family of the suite: it runs its module, draws
// the screen when the program rests, types the keys, plays the beeper and
// keeps the player's files in the browser's storage. The programs run only
// between their sleeps; everything here runs while they sleep.
'use strict';

(() => {
  // The screens' language, 'en' or 'ja': the link's lang=, else the first of
  // the browser's languages that is English or Japanese, as a desktop reads
  // LANGUAGE; Japanese when none is. ("en-US" is English, as en_US is.)
  function screensLanguage(chosen) {
    const said = chosen ? [chosen] : navigator.languages?.length ? navigator.languages : [navigator.language];
    const first = said.find((l) => /^(en|ja)([-_.@]|$)/i.test(l || ''));
    return first && /^en/i.test(first) ? 'en' : 'ja';
  }
  const params = new URLSearchParams(location.search);
  const link = {
    program: params.get('program') || '',
    seed: params.has('seed') ? Number.parseInt(params.get('seed'), 10) : -1,
    keys: params.get('keys') || '',
    scale1: params.get('scale') === '1',
    virtual: params.get('clock') === 'virtual',
    lang: screensLanguage(params.get('lang')),
  };
  // The families, each one module of its programs with a folder of its own
  // in the browser's storage; a program named in the link picks its family.
  // Without one, the chooser (in the RPG family's module) offers them all.
  const families = {
    puzzle: { module: 'puzzle.js', factory: 'Puzzle', programs: ['vk_menu', 'vesk', 'vk_chp'] },
    rpg: { module: 'rpg.js', factory: 'Rpg', programs: ['chooser', 'itemtab', 'chartab', 'mapedit'], english: 'data/rpg/en',
      pairs: [['al_item1.dat', 'al_item2.dat']], maps: true },
  };
  if (!link.program) link.program = 'chooser';
  const family = Object.keys(families).find((f) => families[f].programs.includes(link.program)) || 'puzzle';
  // The chooser's exit status, 1-4, is the program the page opens next (web/chooser.cpp).
  const chosen = ['vk_menu', 'itemtab', 'chartab', 'mapedit'];
  const folder = '/' + family;
  const W = 640, H = 400;

  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const frame = new ImageData(W, H);
  const plain = document.createElement('canvas');  // the frame at 640x400, scaled onto the canvas
  plain.width = W;
  plain.height = H;
  const plainCtx = plain.getContext('2d', { alpha: false });

  // What the tests and the bench read: the program's state as the page sees it.
  const state = window.vesk = {
    ready: false, ended: null, keysLeft: 0, waits: false, drawn: -1, rested: 0, draws: 0,
    audioLog: [], ringTones: [], settled: false,
  };

  let M = null;  // the module
  let typedPending = false;  // keys typed that the program has not yet taken
  const settings = {
    whole: localStorage.getItem('vesk.whole') === '1',
    old: localStorage.getItem('vesk.old') === '1',
    muted: localStorage.getItem('vesk.muted') === '1',
  };

  // --- strings into the module ---------------------------------------------
  function call(fn, ...texts) {
    const ptrs = texts.map((text) => {
      const n = M.lengthBytesUTF8(text) + 1;
      const p = M._malloc(n);
      M.stringToUTF8(text, p, n);
      return p;
    });
    const r = fn(...ptrs);
    ptrs.forEach((p) => M._free(p));
    return r;
  }

  // --- the program's sleeps ----------------------------------------------
  let sleeper = null;
  function vkSleep(deadlineMs, keyEnds) {
    return new Promise((resolve) => {
      sleeper = { resolve, keyEnds, timer: 0 };
      if (deadlineMs > 0) sleeper.timer = setTimeout(wake, Math.max(0, deadlineMs - performance.now()));
      // Once the program's stack is put aside, the page looks at the screen.
      Promise.resolve().then(rest);
    });
  }
  function wake() {
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    const s = sleeper;
    sleeper = null;
    s.resolve();
  }
  function keyCame() {
    if (sleeper && sleeper.keyEnds) wake();
  }

  // --- the link's keys, typed as vkrun types them ---------------------------
  const linkKeys = [];
  function splitKeys(text) {
    const out = [];
    for (let i = 0; i < text.length;) {
      const m = /^\{[A-Za-z0-9\-/*+=,.]+\}/.exec(text.slice(i));
      const n = m ? m[0].length : String.fromCodePoint(text.codePointAt(i)).length;
      out.push(text.slice(i, i + n));
      i += n;
    }
    return out;
  }

  // More keys to type as the link's are (the tests' second turn).
  state.type = (keys) => {
    linkKeys.push(...splitKeys(keys));
    state.keysLeft = linkKeys.length;
    state.settled = false;
    typedPending = true;
    if (sleeper) rest();
  };

  // Called after each sleep began: the program rests, the page acts.
  function rest() {
    if (!M) return;
    const waits = M._vk_web_waits() !== 0;
    if (waits && linkKeys.length) {
      call(M._vk_web_keys, linkKeys.shift());
      state.keysLeft = linkKeys.length;
      keyCame();
      return;
    }
    state.waits = waits;
    if (waits) typedPending = false;  // it took every key typed and waits again
    state.rested = M._vk_web_rested();
    if (state.rested !== state.drawn) askDraw();
    hear();
    title();
    blink();
    settle();
  }

  // --- drawing -----------------------------------------------------------------
  let drawAsked = false, cursorLit = true, blinkTimer = 0;
  function askDraw() {
    if (drawAsked) return;
    drawAsked = true;
    state.settled = false;
    requestAnimationFrame(draw);
  }
  // Draws what changed since the last frame (all of it after a new layout).
  let wholeFrame = true;
  function draw() {
    drawAsked = false;
    state.drawn = M._vk_web_rested();
    const p = M._vk_web_frame(cursorLit ? 1 : 0, wholeFrame ? 1 : 0);
    wholeFrame = false;
    const a = M.HEAP32.subarray(M._vk_web_areas() >> 2);
    const kx = canvas.width / W, ky = canvas.height / H;
    for (let i = 0; i < a[0]; i++) {
      const [l, t, r, b] = a.subarray(1 + 4 * i, 5 + 4 * i);
      frame.data.set(M.HEAPU8.subarray(p + t * W * 4, p + b * W * 4), t * W * 4);
      if (link.scale1) {
        ctx.putImageData(frame, 0, 0, l, t, r - l, b - t);
      } else {
        plainCtx.putImageData(frame, 0, 0, l, t, r - l, b - t);
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(plain, l, t, r - l, b - t, l * kx, t * ky, (r - l) * kx, (b - t) * ky);
      }
    }
    state.draws++;
    state.drawnAt = performance.now();
    if (state.draws === 1) state.firstDrawAt = state.drawnAt;
    settle();
  }
  // The cursor blinks every 500 ms while it is shown, under the real clock only.
  function blink() {
    const shown = !link.virtual && M._vk_web_cursor_shown() !== 0;
    if (shown && !blinkTimer) {
      blinkTimer = setInterval(() => {
        cursorLit = !cursorLit;
        askDraw();
      }, 500);
    } else if (!shown && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
      cursorLit = true;
    }
  }
  // Settled: every key typed has been taken, the program waits (or has
  // ended) and the canvas shows where it rests.
  function settle() {
    state.settled = state.ready && !drawAsked && !typedPending && state.keysLeft === 0 &&
        state.drawn === state.rested && (state.waits || state.ended !== null);
  }

  // The picture fills the page as the window's: the next whole scale up,
  // then one smooth step to the exact size (or whole numbers only), centred.
  function layout() {
    if (link.scale1) {
      canvas.width = W;
      canvas.height = H;
      canvas.style.cssText = 'left:0;top:0;width:640px;height:400px';
      return;
    }
    const dpr = window.devicePixelRatio || 1;
    const area = document.getElementById('picture');
    const aw = Math.round(area.clientWidth * dpr), ah = Math.round(area.clientHeight * dpr);
    const r = M ? M.HEAP32.subarray(M._vk_web_place(aw, ah, settings.old ? 1 : 0, settings.whole ? 1 : 0) >> 2) : [0, 0, W, H];
    const kx = Math.max(1, Math.ceil(r[2] / W)), ky = Math.max(1, Math.ceil(r[3] / H));
    canvas.width = W * kx;
    canvas.height = H * ky;
    canvas.style.cssText = `left:${r[0] / dpr}px;top:${r[1] / dpr}px;width:${r[2] / dpr}px;height:${r[3] / dpr}px`;
    wholeFrame = true;  // a canvas given a new size is blank
    if (M) askDraw();
  }

  // --- the title -------------------------------------------------------------
  // The window's rule (the module's vk_web_title), with the page's own word
  // on top while a tab waits for the files.
  let waitNote = '', shownTitle = '', titleTimer = 0;
  function tabWaits(text) {
    waitNote = text;
    title();
    return () => {
      waitNote = '';
      title();
    };
  }
  function say(text) {
    if (M) call(M._vk_web_notice, text);
    title();
  }
  function title() {
    const t = waitNote || (M ? M.UTF8ToString(M._vk_web_title()) : 'vesk');
    // A notice that ends changes the title by itself.
    clearTimeout(titleTimer);
    const next = M ? M._vk_web_title_changes() : 0;
    if (next > 0) titleTimer = setTimeout(title, next + 1);
    if (t === shownTitle) return;
    shownTitle = document.title = t;
    if (M) keypad();
  }

  // --- the beeper ------------------------------------------------------------
  let audio = null, osc = null, gain = null, heard = 0, anchor = null;
  const latency = 0.05;  // seconds from an event to its sound
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    osc = audio.createOscillator();
    osc.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    osc.connect(gain).connect(audio.destination);
    osc.start();
    anchor = null;  // times from now on are the audio clock's
  }
  state.audioRunning = () => !!audio && audio.state === 'running';
  function schedule(kind, hz, at) {
    state.audioLog.push({ kind, hz, at });
    if (!audio) return;
    if (kind === 'on') {
      osc.frequency.setValueAtTime(hz, at);
      gain.gain.setValueAtTime(settings.muted ? 0 : 0.08, at);
    } else {
      gain.gain.setValueAtTime(0, at);
    }
  }
  // Tones and pauses from the screen's event ring, each at its own time
  // after one fixed latency, so steps of a few milliseconds keep their lengths.
  function hear() {
    const head = M._vk_web_event_head(), cap = M._vk_web_event_capacity();
    if (head - heard > cap) heard = head - cap;
    const base = M._vk_web_events() >> 2;
    for (; heard < head; heard++) {
      const i = base + (heard % cap) * 4;
      const ms = (M.HEAPU32[i] + M.HEAPU32[i + 1] * 4294967296) / 1e6;
      const kind = M.HEAPU32[i + 2], value = M.HEAPU32[i + 3];
      if (kind === 2) continue;  // a pause sounds nothing of its own
      const now = audio ? audio.currentTime : performance.now() / 1000;
      if (!anchor || anchor.audio + (ms - anchor.ms) / 1000 < now) anchor = { audio: now + latency, ms };
      const at = anchor.audio + (ms - anchor.ms) / 1000;
      state.ringTones.push({ kind, value, ms });
      if (kind === 0 && value > 0) schedule('on', value, at);
      else if (kind === 3) { schedule('on', 2000, at); schedule('off', 0, at + 0.1); }
      else schedule('off', 0, at);
    }
  }

  // --- keys --------------------------------------------------------------------
  const named = {
    ArrowUp: '{Up}', ArrowDown: '{Down}', ArrowLeft: '{Left}', ArrowRight: '{Right}', Enter: '{Enter}',
    NumpadEnter: '{Enter}', Escape: '{Esc}', Backspace: '{BS}', Tab: '{Tab}', Space: '{Space}',
    NumpadSubtract: '{KP-}', NumpadDivide: '{KP/}', NumpadMultiply: '{KP*}', NumpadAdd: '{KP+}',
    NumpadEqual: '{KP=}', NumpadComma: '{KP,}', NumpadDecimal: '{KP.}',
  };
  for (let d = 0; d <= 9; d++) named['Numpad' + d] = '{KP' + d + '}';

  function typeKey(name) {
    if (!M || state.ended !== null) return;
    state.settled = false;
    typedPending = true;  // until the program has taken it and rests again
    call(M._vk_web_keys, name);
    keyCame();
  }
  function typeText(text) {
    if (!M || state.ended !== null) return;
    if (call(M._vk_web_text, text) > 0) {
      state.settled = false;
      typedPending = true;
      keyCame();
    }
    hear();  // a refused character's beep
  }

  const input = document.getElementById('input');
  function onKey(e) {
    state.keyAt = performance.now();
    startAudio();
    if (e.isComposing || e.keyCode === 229) return;
    if (e.code === 'F11' || (e.code.endsWith('Enter') && e.altKey)) {
      e.preventDefault();
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(() => {});
      return;
    }
    if (e.code === 'F9') {
      e.preventDefault();
      settings.muted = !settings.muted;
      localStorage.setItem('vesk.muted', settings.muted ? '1' : '0');
      if (gain) gain.gain.cancelScheduledValues(audio.currentTime), gain.gain.setValueAtTime(0, audio.currentTime);
      say(settings.muted ? 'sound off (F9)' : 'sound on (F9)');
      return;
    }
    if (e.code === 'F12') {
      e.preventDefault();
      screenshot();
      return;
    }
    if (e.ctrlKey || e.metaKey) return;
    const k = named[e.code];
    if (k) {
      e.preventDefault();
      typeKey(k);
    } else if ([...e.key].length === 1) {
      e.preventDefault();
      typeText(e.key);
    }
  }
  input.addEventListener('keydown', onKey);
  // Keys typed while the focus is elsewhere on the page (not in its panel) go to the program too.
  document.addEventListener('keydown', (e) => {
    if (e.target !== input && !document.getElementById('files').contains(e.target)) onKey(e);
  });
  // The word being composed is drawn at the cursor in the screen's glyphs;
  // committed, it is typed, as the desktop's input method types it.
  function composing(text) {
    if (!M) return;
    const before = [...input.value.slice(0, input.selectionStart)].length;
    const marked = [...input.value.slice(input.selectionStart, input.selectionEnd)].length;
    call((p) => M._vk_web_compose(p, before, marked), text);
    askDraw();
  }
  input.addEventListener('compositionupdate', (e) => composing(e.data));
  input.addEventListener('compositionend', (e) => {
    composing('');
    if (e.data) typeText(e.data);
    input.value = '';
  });
  // Text that comes with no key of its own (an input method's commit
  // without composition events, a paste) is typed as it stands.
  input.addEventListener('input', (e) => {
    if (e.isComposing || !input.value) return;
    const text = input.value;
    input.value = '';
    typeText(text);
  });
  document.addEventListener('pointerdown', () => { startAudio(); input.focus({ preventScroll: true }); });

  // --- the mouse ---------------------------------------------------------------
  // As the window sends it: a press and a release of the left or right
  // button on the picture, a move with a button held (a drag, held to the
  // picture's edge), the wheel's notches (sideways as with Shift), each at
  // its pixel of the 640x400 screen through the page's scaling.
  const picture = document.getElementById('picture');
  const MOUSE = { press: 0, drag: 1, release: 2, wheel: 3 };
  const bit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  let held = 0, lastX = 0, lastY = 0, wheelRest = 0;
  function pixel(e, clamp) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * W) / r.width), y = Math.floor(((e.clientY - r.top) * H) / r.height);
    const inside = x >= 0 && x < W && y >= 0 && y < H;
    if (!inside && !clamp) return null;
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }
  const reads = () => M && state.ended === null && M._vk_web_wants_mouse() !== 0;
  function sendMouse(act, buttons, shift, [x, y], notches = 0) {
    if (!M._vk_web_mouse(act, buttons, shift ? 1 : 0, x, y, notches)) return;
    lastX = x;
    lastY = y;
    state.settled = false;
    typedPending = true;
    keyCame();
  }
  canvas.addEventListener('pointerdown', (e) => {
    const b = bit(e.button), at = pixel(e, false);
    if (!b || !at || e.pointerType === 'touch' || !reads()) return;
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    held |= b;
    sendMouse(MOUSE.press, b, e.shiftKey, at);
  });
  canvas.addEventListener('pointermove', (e) => {
    const over = pixel(e, false);
    if (over && !held) [lastX, lastY] = over;  // where the wheel turns
    if (!held || !reads()) return;
    const at = pixel(e, true);
    if (at[0] !== lastX || at[1] !== lastY) sendMouse(MOUSE.drag, held, e.shiftKey, at);
  });
  function release(e) {
    const b = bit(e.button);
    if (!(held & b)) return;  // pressed off the picture, or before the program read the mouse
    held &= ~b;
    if (reads()) sendMouse(MOUSE.release, b, e.shiftKey, pixel(e, true));
  }
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  // The wheel: a notch each 100 pixels of scrolling (a line or a page each a notch).
  picture.addEventListener('wheel', (e) => {
    if (!M || state.ended !== null) return;
    e.preventDefault();
    if (!reads()) return;
    const sideways = e.deltaY === 0 && e.deltaX !== 0;
    const delta = sideways ? e.deltaX : e.deltaY;
    wheelRest += e.deltaMode === 0 ? delta / 100 : Math.sign(delta);
    const notches = Math.trunc(wheelRest);
    if (!notches) return;
    wheelRest -= notches;
    // Away from the user counts positive (a sideways turn to the left, as the window's).
    sendMouse(MOUSE.wheel, 0, sideways || e.shiftKey, [lastX, lastY], -notches);
  }, { passive: false });
  picture.addEventListener('contextmenu', (e) => e.preventDefault());

  function screenshot() {
    const p = M._vk_web_frame(1, 1);
    frame.data.set(M.HEAPU8.subarray(p, p + W * H * 4));
    plainCtx.putImageData(frame, 0, 0);
    wholeFrame = true;  // the canvas shows the cursor's own phase again at the next frame
    plain.toBlob((blob) => {
      const a = document.createElement('a');
      const name = M.UTF8ToString(M._vk_web_program()) || 'vesk';
      a.href = URL.createObjectURL(blob);
      const t = new Date(), two = (n) => String(n).padStart(2, '0');
      const stamp = `${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}`;
      a.download = `${name}-${stamp}.png`;  // as the window names its screenshots
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
      say('saved ' + a.download);
    }, 'image/png');
  }

  // --- the on-screen keypad, for a device without a keyboard ---------------
  const padKeys = {
    chooser: ['1', '2', '3', '4'],
    vk_menu: ['1', '2', '3'],
    itemtab: ['8', '2', '4', '6', '{Space}', '{Enter}', '{BS}', '{Up}', '{Down}', 's', 'l', 'q', 'a'],
    chartab: ['8', '2', '4', '6', '{Space}', '{Enter}', '{BS}', '{Up}', '{Down}', 'k', 's', 'l', 'q', 'a'],
    mapedit: ['7', '8', '9', '4', '6', '2', '{Space}', '{Enter}', '{Esc}', '{BS}', '{Up}', '{Down}', 'g', '-', 'k', 'b',
      'v', 'p', 'm', 'c', 'x', 'w', 't', 'u', 'r', 's', 'l', 'n', 'y', 'a'],
    vesk: ['7', '8', '9', '4', '5', '6', '1', '2', '3', '{Space}', 'c', 'y', 'n', '{Enter}', '{BS}'],
    vk_chp: ['7', '8', '9', '4', '5', '6', '1', '2', '3', '0', '-', '/', '*', '{Space}', '{Enter}', '{BS}',
      'a', 'l', 's', 'h', 'n', 'r', 'c', 'b', 'p', '{Up}', '{Down}', '{Left}', '{Right}'],
  };
  const pad = document.getElementById('keypad');
  let padFor = '';
  function keypad() {
    if (!matchMedia('(pointer: coarse)').matches || matchMedia('(any-pointer: fine)').matches) return;
    const program = M.UTF8ToString(M._vk_web_program());
    if (program === padFor) return;
    padFor = program;
    pad.replaceChildren(...(padKeys[program] || []).map((k) => {
      const b = document.createElement('button');
      b.textContent = k.replace(/[{}]/g, '');
      b.addEventListener('click', (e) => { e.preventDefault(); startAudio(); typeKey(k); });
      return b;
    }));
    pad.hidden = false;
    document.body.classList.add('with-keypad');
    layout();
  }

  // --- the player's files ------------------------------------------------------
  const store = window.vkStorage = createStorage(family);

  // Downloads: each stored file, or all of them as one zip archive.
  const panel = document.getElementById('files');
  const message = document.getElementById('file-message');
  function offer(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes]));
    a.download = name;
    a.textContent = name;
    return a;
  }
  function download(a) {
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }
  async function listFiles() {
    const files = await store.all();
    document.getElementById('file-list').replaceChildren(...files.map(([name, bytes]) => {
      const li = document.createElement('li');
      li.append(offer(name, bytes), ` (${bytes.length} bytes)`);
      if (families[family].maps && mapName.test(name)) {
        for (const [kind, label] of [['map', 'picture (PNG)'], ['tmx', 'for Tiled (TMX)']]) {
          const b = document.createElement('button');
          b.textContent = label;
          b.dataset.map = name;
          b.dataset.kind = kind;
          b.addEventListener('click', () => exportMap(name, kind));
          li.append(' ', b);
        }
      }
      return li;
    }));
    return files;
  }

  // --- the maps as pictures and as maps of Tiled: vkchip, as on the desktop ---
  // Its module is fetched when first asked for; each command runs in an
  // instance of its own, as a new process would, on copies of the files.
  const mapName = /^map\d+\.dat$/;
  let vkchipLoaded = null;
  // Its status and what it said; a module that did not load says so, and the next use fetches it again.
  async function vkchip(args, files) {
    vkchipLoaded ||= script('vkchip.js');
    const said = [];
    let V;
    try {
      await vkchipLoaded;
      V = await window.Vkchip({ print: () => {}, printErr: (line) => said.push(line), locateFile: (f) => f });
    } catch (e) {
      vkchipLoaded = null;
      return { status: -1, said: [`vkchip did not load (${e.message || e})`] };
    }
    V.FS.mkdir('/work');
    V.FS.chdir('/work');
    for (const [name, bytes] of files) V.FS.writeFile(name, bytes);
    let status;
    try {
      status = V.callMain(args);
    } catch (e) {  // a fault in the module, as a process that crashed
      status = -1;
      said.push(`vkchip stopped (${e.message || e})`);
    }
    return { status, said: said.map((line) => line.replace(/^vkchip: /, '')), out: (name) => V.FS.readFile('/work/' + name) };
  }
  // The map as last saved, drawn with the stored chips and colours: a PNG,
  // or a zip of the TMX and its tileset beside it.
  async function exportMap(name, kind) {
    const stem = name.slice(0, -4), out = `${stem}.${kind === 'map' ? 'png' : 'tmx'}`;
    message.textContent = `Making ${out}…`;
    const files = new Map(await store.all());
    const inputs = [name, 'c_chip.c16', 'palett.plt'].filter((n) => files.has(n)).map((n) => [n, files.get(n)]);
    const r = await vkchip([kind, name, 'c_chip.c16', 'palett.plt', out], inputs);
    if (r.status !== 0) {
      message.textContent = `${out} was not made: ${r.said.join(' ')}`;
      return;
    }
    const a = kind === 'map' ? offer(out, r.out(out))
      : offer(`${stem}-tiled.zip`, zip([[out, r.out(out)], [`${stem}-chips.png`, r.out(`${stem}-chips.png`)]]));
    download(a);
    message.textContent = `Made ${a.download}.`;
  }
  panel.addEventListener('toggle', () => { if (panel.open) listFiles(); });
  // The two settings of the picture, kept for every visit.
  for (const [id, key] of [['whole', 'whole'], ['old', 'old']]) {
    const box = document.getElementById(id);
    box.checked = settings[key];
    box.addEventListener('change', () => {
      settings[key] = box.checked;
      localStorage.setItem('vesk.' + key, box.checked ? '1' : '0');
      layout();
    });
  }
  document.getElementById('download-all').addEventListener('click', async () => {
    download(offer(`vesk-${family}-files.zip`, zip(await store.all())));
  });

  // Uploads: every file is read by the family's own loader first; one it
  // refuses replaces nothing, and neither do the others sent with it.
  let checkErrors = null;
  document.getElementById('upload').addEventListener('change', async (e) => {
    const chosen = [...e.target.files];
    e.target.value = '';
    const files = [], refused = [];
    for (const f of chosen) {
      // Only a plain file name goes into the module's folders.
      if (!/^[A-Za-z0-9_~-][A-Za-z0-9._~-]*$/.test(f.name)) {
        refused.push(`${f.name}: not one of the files this family keeps`);
        continue;
      }
      let name = f.name, bytes = new Uint8Array(await f.arrayBuffer());
      // A map of Tiled comes in as the map it names, read as vkchip reads it.
      if (families[family].maps && /^map\d+\.tmx$/.test(f.name)) {
        name = f.name.replace(/tmx$/, 'dat');
        const r = await vkchip(['tmx', f.name, name], [[f.name, bytes]]);
        if (r.status !== 0) {
          const said = r.said.join('; ');
          refused.push(said.startsWith(f.name + ':') ? said : `${f.name}: ${said}`);  // vkchip names the file itself
          continue;
        }
        bytes = r.out(name);
      }
      if (files.some(([n]) => n === name)) {
        refused.push(`${f.name}: another of the files gives ${name} too; upload one of them`);
        continue;
      }
      const dir = '/check-' + files.length;
      if (!M.FS.analyzePath(dir).exists) M.FS.mkdir(dir);
      M.FS.writeFile(dir + '/' + name, bytes);
      checkErrors = [];
      const why = M.UTF8ToString(call(M._vk_web_check, name, dir));
      const said = checkErrors;
      checkErrors = null;
      M.FS.unlink(dir + '/' + name);
      if (why) refused.push(`${f.name}: ${[why, ...said].join('; ')}`);
      else files.push([name, bytes]);
    }
    // Files saved together are uploaded together, and stored in one transaction.
    for (const pair of families[family].pairs || []) {
      const sent = pair.filter((n) => chosen.some((f) => f.name === n));
      if (sent.length && sent.length < pair.length) refused.push(`${pair.join(' and ')} go together: upload both.`);
    }
    if (refused.length) {
      message.textContent = 'Nothing was replaced. ' + refused.join(' ');
      return;
    }
    const ok = await store.replace(files, M, folder, tabWaits);
    message.textContent = ok ? `Replaced: ${files.map(([n]) => n).join(', ')}.` : 'The browser would not store the files.';
    listFiles();
  });

  // --- start ---------------------------------------------------------------------
  function script(src) {
    return new Promise((loaded, failed) => {
      const tag = document.createElement('script');
      tag.src = src;
      tag.onload = loaded;
      tag.onerror = () => failed(new Error(`${src} did not load`));
      document.head.append(tag);
    });
  }
  async function start() {
    // The folder's files and the family's module's script, both at once.
    // A family whose defaults hold names has a set in English too, laid out
    // on a first visit in English as the desktop lays out its data folder.
    const defaults = (link.lang === 'en' && families[family].english) || `data/${family}`;
    const [files] = await Promise.all([store.layOut(defaults), script(families[family].module)]);
    M = await window[families[family].factory]({
      vkSleep,
      vkStorageTurn: (names) => store.turn(names, M, folder, tabWaits),
      vkStorageDone: () => store.done(),
      vkStorageKeep: (names) => store.keep(names, M, folder),
      print: (s) => console.log(s),
      printErr: (s) => { if (checkErrors) checkErrors.push(s); else console.warn(s); },
      locateFile: (f) => f,
    });
    // English screens: the catalogue where the programs look for it, beside them.
    if (link.lang === 'en') {
      const r = await fetch('data/locale/en/vesk.mo');
      if (r.ok) {
        for (const d of ['/share', '/share/locale', '/share/locale/en', '/share/locale/en/LC_MESSAGES']) M.FS.mkdir(d);
        M.FS.writeFile('/share/locale/en/LC_MESSAGES/vesk.mo', new Uint8Array(await r.arrayBuffer()));
      }
    }
    M.FS.mkdir(folder);
    for (const [name, bytes] of files) M.FS.writeFile(folder + '/' + name, bytes);
    linkKeys.push(...splitKeys(link.keys));
    state.keysLeft = linkKeys.length;
    layout();
    window.addEventListener('resize', layout);
    input.focus({ preventScroll: true });
    state.ready = true;
    const status = await M.ccall('vk_web_run', 'number', ['string', 'number', 'number', 'string', 'string'],
      [link.program, link.seed, link.virtual ? 1 : 0, folder, link.lang], { async: true });
    state.ended = status;
    if (link.program === 'chooser' && chosen[status - 1]) {
      params.set('program', chosen[status - 1]);
      params.delete('keys');  // the chooser's keys were its own
      location.search = params.toString();
      return;
    }
    state.rested = M._vk_web_rested();
    askDraw();
    title();
    settle();
  }

  // A zip archive of stored files (no compression): what "download all" gives.
  function zip(files) {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      return c >>> 0;
    });
    const crc32 = (b) => {
      let c = 0xFFFFFFFF;
      for (const x of b) c = crcTable[(c ^ x) & 0xFF] ^ (c >>> 8);
      return (c ^ 0xFFFFFFFF) >>> 0;
    };
    const parts = [], central = [];
    let offset = 0;
    for (const [name, bytes] of files) {
      const n = new TextEncoder().encode(name), crc = crc32(bytes);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true); local.setUint16(4, 10, true); local.setUint16(8, 0, true);
      local.setUint32(14, crc, true); local.setUint32(18, bytes.length, true); local.setUint32(22, bytes.length, true);
      local.setUint16(26, n.length, true);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true); entry.setUint16(4, 20, true); entry.setUint16(6, 10, true);
      entry.setUint32(16, crc, true); entry.setUint32(20, bytes.length, true); entry.setUint32(24, bytes.length, true);
      entry.setUint16(28, n.length, true); entry.setUint32(42, offset, true);
      parts.push(local, n, bytes);
      central.push(entry, n);
      offset += 30 + n.length + bytes.length;
    }
    const size = central.reduce((a, p) => a + p.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true); end.setUint16(8, files.length, true); end.setUint16(10, files.length, true);
    end.setUint32(12, size, true); end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end]);
  }

  window.addEventListener('beforeunload', (e) => {
    if (M && M._vk_web_unsaved()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  if (link.scale1) document.body.classList.add('scale1');
  start().catch((e) => {
    console.error('vesk: the page could not start: ' + e);
  });
})();
